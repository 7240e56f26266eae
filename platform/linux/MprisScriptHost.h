// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/ScriptHost.h"

#include <QDBusError>

namespace brevito {

class MprisPlayerChoice;
class Workspace;

// Runs the scripts this program sends by what they mean: the player status
// script is answered from the chosen media player's MPRIS interface on the
// session bus, the Teams reopen script opens Teams through the workspace. Any
// other script fails.
class MprisScriptHost : public ScriptHost {
public:
    static constexpr int defaultCallTimeoutMs = 4000;

    MprisScriptHost(const MprisPlayerChoice &players, Workspace &workspace, int callTimeoutMs = defaultCallTimeoutMs);

    ScriptResult run(const QString &script) override;

    // A failed bus call as the script error it stands for.
    static ScriptResult fromBusError(const QDBusError &error);

private:
    ScriptResult playerStatus();
    // The status script's one-line answer from the properties a player sent.
    static QString statusLine(const QVariant &properties);
    ScriptResult reopenTeams();

    const MprisPlayerChoice &m_players;
    Workspace &m_workspace;
    int m_callTimeoutMs;
};

} // namespace brevito
