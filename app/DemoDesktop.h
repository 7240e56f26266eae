// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/SystemClock.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSpotify.h"
#include "platform/sim/SimTeams.h"

namespace brevito {

// The simulated desktop at real speed for the demo: a simulated Teams, and a
// simulated Spotify playing a short playlist, with shorter timings so that
// nothing bores (they are shown in the Simulated Teams window).
struct DemoDesktop {
    static constexpr double debounceSeconds = 2;
    static constexpr double pauseGraceSeconds = 15;
    static constexpr double pollIntervalSeconds = 1;
    // Each track plays this long before the next one starts.
    static constexpr double trackSeconds = 20;

    BasicSimPlatform<SystemClock> sim;
    SimTeams teams{sim.desktop, {.ordinaryElements = 200}};
    SimSpotify spotify{sim.desktop, sim.scripts};

    DemoDesktop();
    Platform platform() { return sim.platform(); }
    static QString timingsText();
};

} // namespace brevito
