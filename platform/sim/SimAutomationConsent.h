// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AutomationConsent.h"
#include "platform/sim/SimDesktop.h"

namespace brevito {

// The automation consent of the simulated desktop.
class SimAutomationConsent : public AutomationConsent {
public:
    explicit SimAutomationConsent(SimDesktop &desktop) : m_desktop(desktop) { }

    int determinePermission(const QString &bundleIdentifier, bool askUserIfNeeded) override
    {
        return m_desktop.determineAutomationPermission(bundleIdentifier, askUserIfNeeded);
    }

private:
    SimDesktop &m_desktop;
};

} // namespace brevito
