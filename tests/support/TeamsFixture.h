// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/teams/AXActivator.h"
#include "core/teams/TeamsAXTarget.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsSelectors.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimTeams.h"
#include "tests/support/LogCapture.h"

namespace brevito {

// A running simulated Teams with the session and the status target over it,
// on the virtual clock, with every log line captured. In a browser, Teams is
// driven as the Linux desktop drives it: no key reaches it, text goes in as a paste.
struct TeamsFixture {
    LogCapture log;
    SimPlatform sim;
    SimTeams teams;
    TeamsAccessibility accessibility;
    TeamsAXTarget target;

    explicit TeamsFixture(SimTeamsOptions options = {}, bool inBrowser = false)
        : teams(sim.desktop, options), accessibility(platform(sim, inBrowser), TeamsSelectors::profileButton()),
          target(accessibility)
    {
        teams.setInBrowser(inBrowser);
        teams.attachScripts(sim.scripts);
        teams.launch();
        AXActivator::resetNoOpCount();
    }

    double secondsSince(TimePoint start) const { return secondsBetween(start, sim.clock.now()); }

private:
    static Platform platform(SimPlatform &sim, bool inBrowser)
    {
        Platform platform = sim.platform();
        if (inBrowser) {
            sim.keys.setSourcesAvailable(false);
            platform.paster = &sim.paster;
        }
        return platform;
    }
};

} // namespace brevito
