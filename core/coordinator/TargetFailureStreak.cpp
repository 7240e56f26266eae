// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/TargetFailureStreak.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Turns each failed target call into a state, a decision on pausing and an optional log line. Two
// counts persist between calls, one for selectors not found and one for transient failures; the
// other kinds change neither. Neither count resets the other, so only ended() starts both afresh,
// and it has to be called once a target call has worked.
TargetFailureStreak::Response shown(const AppState &state) { return {state, false, std::nullopt}; }

} // namespace

TargetFailureStreak::Response TargetFailureStreak::add(const TargetFailure &failure, const QString &errorText)
{
    using Kind = TargetFailure::Kind;
    switch (failure.kind) {
    case Kind::accessibilityTreeUnavailable:
        return shown(AppState::of(AppState::Kind::teamsAccessibilityTreeUnavailable));
    case Kind::accessibilityPermissionMissing:
        return shown(AppState::of(AppState::Kind::teamsAccessibilityPermissionMissing));
    case Kind::teamsNotRunning: return shown(AppState::of(AppState::Kind::teamsNotRunning));
    case Kind::teamsSignedOut: return shown(AppState::of(AppState::Kind::teamsSignedOut));
    case Kind::accountNeedsAttention:
        return {AppState::microsoftAccountNeedsAttention(failure.detail), false,
                u"Teams update failed: %1"_s.arg(errorText)};
    case Kind::elementNotFound: {
        // The count includes this failure: with a limit of 4, misses 1 to 3 show recovering and
        // the fourth asks for a pause. It is not kept per selector, so misses of different
        // selectors add up.
        const int count = ++m_selectorFailures;
        if (count < selectorFailuresBeforePausing)
            return {AppState::of(AppState::Kind::recovering), false,
                    u"selector '%1' not found (%2 in a row); retrying"_s.arg(failure.detail).arg(count)};
        return {AppState::teamsSelectorsChanged(u"Could not find '"_s % failure.detail % u"'."_s), true,
                u"selector '%1' missing %2 times in a row; pausing automatic updates"_s.arg(failure.detail).arg(count)};
    }
    case Kind::transient: break;
    }
    // Only transient failures get here, since the other cases return inside the switch; failures()
    // therefore leaves out missing selectors.
    ++m_failures;
    const AppState givenUp = failure.ofTheAccount ? AppState::microsoftGraphUnreachable(failure.detail)
                                                  : AppState::of(AppState::Kind::teamsAccessibilityTreeUnavailable);
    // With a limit of 3, failures 1 and 2 show recovering and the third shows the given-up state.
    // Syncing is not paused even then.
    return {m_failures < failuresBeforeGivingUp ? AppState::of(AppState::Kind::recovering) : givenUp, false,
            u"Teams update failed: %1"_s.arg(errorText)};
}

void TargetFailureStreak::ended()
{
    m_failures = 0;
    m_selectorFailures = 0;
}

} // namespace brevito
