// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/coordinator/AppState.h"
#include "core/presence/StatusTargetKind.h"

#include <QString>
#include <optional>

namespace brevito {

// What the tray and the window show of the coordinator's state. Where the Teams
// app is the target but this desktop cannot drive it, its troubles never pass:
// they are shown as the standing fact they are, not as a warning without end.
struct StateShown {
    AppState::Severity severity;
    QString title;
    std::optional<QString> detail;

    // `detail` is the state's own, shown unless the state is out of reach.
    static StateShown of(const AppState &state, const std::optional<QString> &detail, StatusTargetKind target);
};

// The Teams app is the target, and this desktop cannot drive it.
bool teamsAppOutOfReach(StatusTargetKind target);

} // namespace brevito
