// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AutomationConsent.h"

namespace brevito {

class MprisPlayerChoice;
class Workspace;

// Linux asks no consent before one program drives another: an application
// may be automated whenever it runs. The player counts as running while one
// is on the session bus.
class MprisAutomationConsent : public AutomationConsent {
public:
    MprisAutomationConsent(const MprisPlayerChoice &players, Workspace &workspace)
        : m_players(players), m_workspace(workspace)
    { }

    int determinePermission(const QString &bundleIdentifier, bool askUserIfNeeded) override;

private:
    const MprisPlayerChoice &m_players;
    Workspace &m_workspace;
};

} // namespace brevito
