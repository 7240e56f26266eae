// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/KeyEventPoster.h"

namespace brevito {

// No key reaches Teams on this desktop: it runs in a browser, which takes keys
// only in front. Text reaches it as a paste instead.
class NoKeyEvents : public KeyEventPoster {
public:
    std::shared_ptr<KeyEventSource> createPrivateSource() override { return nullptr; }
    void postToProcess(const KeyEventSource &, qint32, const KeyEvent &) override { }
};

} // namespace brevito
