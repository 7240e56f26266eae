// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/PresenceSourceError.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSpotify.h"
#include "tests/support/LogCapture.h"

#include <QCoro/QCoroTask>
#include <variant>

namespace brevito {

// The simulated Spotify, running and allowed to be automated, with a short
// queue, and the local source over it.
struct SpotifyFixture {
    LogCapture log;
    SimPlatform sim;
    SimSpotify spotify{sim.desktop, sim.scripts};
    SpotifyLocalSource source{sim.platform()};

    SpotifyFixture()
    {
        spotify.setQueue({{QStringLiteral("Dreams"), QStringLiteral("Fleetwood Mac"), QStringLiteral("Rumours"),
                           QStringLiteral("spotify:track:0ofHAoxe9vBkTCp2UQIavz"), 257},
                          {QStringLiteral("The Chain"), QStringLiteral("Fleetwood Mac"), QStringLiteral("Rumours"),
                           QStringLiteral("spotify:track:5e9TFTbltYBg2xThimr0rU"), 270}});
        spotify.launch();
        sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), 0);
    }

    // Nothing, until a read has ended.
    using Outcome = std::variant<std::monostate, LocalPlaybackReading, PresenceSourceError>;

    // One read, run to its end.
    Outcome read() { return QCoro::waitFor(readOnce(source)); }

    static QCoro::Task<Outcome> readOnce(SpotifyLocalSource &source)
    {
        try {
            auto reading = source.read();
            co_return Outcome(co_await reading);
        } catch (const PresenceSourceError &error) {
            co_return Outcome(error);
        }
    }
};

} // namespace brevito
