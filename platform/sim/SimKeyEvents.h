// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/KeyEventPoster.h"

namespace brevito {

class SimDesktop;

// Key events of the simulated desktop: delivered to the one process they are
// posted to, whatever is frontmost.
class SimKeyEvents : public KeyEventPoster {
public:
    explicit SimKeyEvents(SimDesktop &desktop) : m_desktop(desktop) { }

    // When false, no event source can be created.
    void setSourcesAvailable(bool available) { m_sourcesAvailable = available; }

    std::shared_ptr<KeyEventSource> createPrivateSource() override;
    void postToProcess(const KeyEventSource &source, qint32 pid, const KeyEvent &event) override;

private:
    SimDesktop &m_desktop;
    bool m_sourcesAvailable = true;
};

} // namespace brevito
