// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/SelectorSelfTestReport.h"

#include <QString>
#include <optional>

namespace brevito {

struct RunningApplication;

// What a status target that drives the Teams desktop app offers besides the
// status: the app's process and how the user is using it, the clean-up of a
// flyout an earlier run left open, and the selector self-test. A coordinator
// asks a target for it and does without when the target has none.
class TeamsAppTarget {
public:
    virtual ~TeamsAppTarget() = default;

    virtual bool isTeams(const RunningApplication &application) const = 0;
    virtual bool isTeamsRunning() = 0;
    virtual std::optional<qint32> teamsPID() = 0;
    virtual std::optional<QString> installedTeamsVersion() = 0;
    // Teams quit or launched: what was known of its windows is stale.
    virtual void handleTeamsRestart() = 0;

    // The gate before Teams is touched: the user signing in, Teams
    // minimized, or the user working in it.
    virtual bool isShowingSignIn() = 0;
    virtual bool isMinimized() = 0;
    virtual bool isFrontmost() = 0;

    // Returns at once when Teams is busy.
    virtual void closeAbandonedFlyout() = 0;
    // Nothing when Teams is in use; fails with PresenceTargetError::notReady
    // when Teams was too busy to answer.
    virtual std::optional<SelectorSelfTestReport> runSelfTestIfIdle() = 0;
};

} // namespace brevito
