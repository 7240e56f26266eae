// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/DemoDesktop.h"

#include "core/spotify/SpotifyLocalSource.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Sets up a simulated desktop that is already running when the constructor returns: in-memory
// settings first, then Teams with a status of its own, then Spotify playing three tracks. Both
// simulated apps are built on sim, so sim has to stay declared before them. The short timings come
// from the struct's constants, which timingsText also reports.
DemoDesktop::DemoDesktop()
{
    // A demo keeps its settings in memory, never in the user's preferences.
    sim.defaults.setString(u"sourceKind"_s, u"spotifyLocal"_s);
    sim.defaults.setBool(u"syncEnabled"_s, true);
    sim.defaults.setBool(u"hasCompletedOnboarding"_s, true);
    sim.defaults.setDouble(u"debounceSeconds"_s, debounceSeconds);
    sim.defaults.setDouble(u"pauseGraceSeconds"_s, pauseGraceSeconds);
    sim.defaults.setDouble(u"pollIntervalSeconds"_s, pollIntervalSeconds);
    sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), 0);

    teams.attachScripts(sim.scripts);
    teams.setStatusMessage(u"Focusing \u2014 back at 3"_s);
    teams.launch();
    // Three tracks of 20 seconds make a one-minute list, and each outlasts the 2-second debounce.
    spotify.setQueue({
        {u"Dreams"_s, u"Fleetwood Mac"_s, u"Rumours"_s, u"spotify:track:0ofHAoxe9vBkTCp2UQIavz"_s, trackSeconds},
        {u"Clair de lune"_s, u"Claude Debussy, Isao Tomita"_s, u"Snowflakes Are Dancing"_s,
         u"spotify:track:3r8R6EN7hTGVvIXwWbq4ki"_s, trackSeconds},
        {u"Hoppípolla"_s, u"Sigur Rós"_s, u"Takk..."_s, u"spotify:track:6eTGxxQxiTFE6LfZHC33Wm"_s, trackSeconds},
    });
    spotify.launch();
    spotify.play();
}

QString DemoDesktop::timingsText()
{
    // The text is built from the same constants, so it reads 1, 2 and 15 seconds and follows any
    // change to them.
    return u"Demo timings: reads every %1 s, a new track shows after %2 s, your own status comes back %3 s "
           u"after playback pauses."_s.arg(pollIntervalSeconds)
               .arg(debounceSeconds)
               .arg(pauseGraceSeconds);
}

} // namespace brevito
