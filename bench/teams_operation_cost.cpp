// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Prints what one status write, read and clear cost on simulated Teams pages
// of three sizes, the first write finding everything afresh: round trips into Teams (and the elements that searches
// visited among them), key events, and the simulated time they take, since
// every call into Teams costs some.
#include "core/teams/AXActivator.h"
#include "core/teams/TeamsAXTarget.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsSelectors.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimTeams.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

void measure(SimPlatform &sim, SimTeams &teams, const char *operation, const std::function<void()> &body)
{
    teams.resetCounters();
    const TimePoint start = sim.clock.now();
    body();
    const auto &c = teams.counters();
    std::printf("%-24s %6d calls %6d visited elements %4d key events %7.2f s\n", operation, c.calls(), c.elementVisits,
                c.keyEvents, secondsBetween(start, sim.clock.now()));
}

bool measurePage(int ordinaryElements)
{
    SimPlatform sim;
    SimTeams teams(sim.desktop, {.ordinaryElements = ordinaryElements});
    teams.launch();
    teams.setStatusMessage(u"Out for lunch"_s);
    TeamsAccessibility accessibility(sim.platform(), TeamsSelectors::profileButton());
    TeamsAXTarget target(accessibility);
    AXActivator::resetNoOpCount();

    const QString status = u"\u266A Go Your Own Way by Fleetwood Mac, 1977"_s;
    std::printf("simulated Teams with %d ordinary elements\n", ordinaryElements);
    measure(sim, teams, "write (40 characters)", [&] { target.apply(status); });
    measure(sim, teams, "read", [&] { target.readCurrentStatus(); });
    measure(sim, teams, "clear", [&] { target.clearStatus(); });
    return !teams.statusMessage();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool cleared = measurePage(600) && measurePage(3000) && measurePage(20000);
    return cleared ? 0 : 1;
}
