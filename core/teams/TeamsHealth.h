// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

namespace brevito {

// Whether Teams can be automated now, and if not, why; checked in this order.
enum class TeamsHealth { permissionMissing, notRunning, noWindow, minimized, treeUnavailable, signedOut, healthy };

inline bool canAutomate(TeamsHealth health) { return health == TeamsHealth::healthy; }
inline bool isUserBusy(TeamsHealth health) { return health == TeamsHealth::signedOut; }

} // namespace brevito
