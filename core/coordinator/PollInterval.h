// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/coordinator/AppState.h"

namespace brevito {

// Seconds to wait after a tick that left `state`: the poll interval while
// things work, longer waits for states that need the user or Teams, the
// rate-limit deadline, and an exponential back-off (capped at 300 s) while
// Teams is recovering.
double pollIntervalAfter(const AppState &state, int consecutiveFailures, double pollInterval, TimePoint now);

} // namespace brevito
