// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/PollInterval.h"

#include <algorithm>
#include <cmath>

namespace brevito {

// Turns the state a tick ended in into the seconds until the next tick: a fixed wait, a multiple
// of p, a deadline or a back-off. Only the back-off looks at consecutiveFailures, and only the
// rate limit looks at now.
double pollIntervalAfter(const AppState &state, int consecutiveFailures, double p, TimePoint now)
{
    using Kind = AppState::Kind;
    switch (state.kind()) {
    case Kind::spotifyPermissionMissing:
    case Kind::teamsSelectorsChanged:
    case Kind::spotifyDisconnected:
    case Kind::spotifyAuthExpired:
    case Kind::spotifyAutomationDenied:
    case Kind::teamsAccessibilityPermissionMissing:
    case Kind::microsoftAccountNeedsAttention: return 30;
    // The extra second puts the next tick past the deadline; a deadline already gone by falls back
    // to p.
    case Kind::spotifyRateLimited: return std::max(p, secondsBetween(now, state.until()) + 1);
    case Kind::disabled:
    case Kind::noPlayback: return 3 * p;
    case Kind::teamsNotRunning: return 15;
    case Kind::teamsSignedOut: return 20;
    case Kind::teamsMinimized: return 10;
    case Kind::teamsAccessibilityTreeUnavailable:
    case Kind::microsoftGraphUnreachable:
    case Kind::recovering: {
        if (consecutiveFailures < 2)
            return p;
        // With p = 5, failure counts of 2, 3 and 4 give 10, 20 and 40 s. The exponent stops at 10.
        const double backOff = p * std::pow(2.0, std::min(consecutiveFailures, 11) - 1);
        return backOff > 300 ? 300 : backOff;
    }
    case Kind::spotifyUnreachable:
    case Kind::manualOverrideDetected:
    case Kind::ready:
    case Kind::syncing: return p;
    }
    return p;
}

} // namespace brevito
