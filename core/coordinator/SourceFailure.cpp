// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/SourceFailure.h"

#include "core/presence/PresenceSourceError.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Translates an error from the playback source into the state to show and a flag that says whether
// it adds to the run of consecutive failures. Errors that go through the unreachable lambda count;
// rate limiting, missing permissions and the states built by showing do not. The caller passes in
// the current time, which only the rate-limit case uses.
SourceFailure SourceFailure::from(const PresenceSourceError &error, TimePoint now)
{
    using Kind = PresenceSourceError::Kind;
    const auto unreachable = [](const QString &what) {
        return SourceFailure{AppState::spotifyUnreachable(what), true};
    };
    const auto showing = [](AppState::Kind kind) { return SourceFailure{AppState::of(kind), false}; };
    switch (error.kind()) {
    case Kind::permissionsMissing: return {AppState::spotifyPermissionMissing(error.text()), false};
    // The relative delay becomes a fixed point in time: a retryAfter of 30 gives the moment 30
    // seconds after now.
    case Kind::rateLimited: return {AppState::spotifyRateLimited(addSeconds(now, error.retryAfter())), false};
    case Kind::network: return unreachable(error.text());
    case Kind::serviceError:
        // The service's own message wins; without one, status 503 reads "Spotify returned HTTP
        // 503".
        return unreachable(error.message() ? *error.message() : u"Spotify returned HTTP %1"_s.arg(error.status()));
    // The free text is filled in last, so a percent sign and digit inside it are not taken for a
    // placeholder.
    case Kind::appleEventFailure: return unreachable(u"Apple Event error %1: %2"_s.arg(error.code()).arg(error.text()));
    case Kind::timedOut:
        // Fractions are cut off, not rounded: 2.9 seconds is shown as 2s.
        return unreachable(
            u"Spotify did not answer within %1s"_s.arg(static_cast<qint64>(std::trunc(error.seconds()))));
    case Kind::parseFailure: return unreachable(u"unreadable answer from Spotify: "_s % error.text());
    case Kind::notAuthorized: return showing(AppState::Kind::spotifyDisconnected);
    case Kind::authorizationExpired: return showing(AppState::Kind::spotifyAuthExpired);
    case Kind::appNotRunning: return showing(AppState::Kind::noPlayback);
    case Kind::automationPermissionDenied: return showing(AppState::Kind::spotifyAutomationDenied);
    }
    // Each case above returns, so a new Kind needs its own case; getting here is undefined
    // behaviour in a release build.
    Q_UNREACHABLE();
    return showing(AppState::Kind::spotifyUnreachable);
}

} // namespace brevito
