// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/coordinator/AppState.h"

namespace brevito {

class PresenceSourceError;

// What a failed source read means for the user: the state to show, and
// whether it counts as one more consecutive failure (transient errors do).
struct SourceFailure {
    AppState state;
    bool countsAsFailure = false;

    static SourceFailure from(const PresenceSourceError &error, TimePoint now);
};

} // namespace brevito
