// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/TeamsFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace brevito {

// The coordinator over the simulated Teams, a scripted source and in-memory
// settings, on the virtual clock.
struct CoordinatorFixture : TeamsFixture {
    AppSettings settings{sim.defaults};
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>(sim.clock);
    std::unique_ptr<PresenceCoordinator> coordinator;
    // Every state the coordinator passed through, in order.
    QList<AppState> states;

    explicit CoordinatorFixture(SimTeamsOptions options = {.ordinaryElements = 60}, bool inBrowser = false)
        : TeamsFixture(options, inBrowser)
    { }

    PresenceCoordinator &create()
    {
        coordinator = std::make_unique<PresenceCoordinator>(target, sim.platform(), source, settings,
                                                            RestoreStateStore(sim.defaults));
        QObject::connect(coordinator.get(), &PresenceCoordinator::stateChanged,
                         [this](const AppState &state) { states.append(state); });
        return *coordinator;
    }

    // Runs the event loop until the condition holds; false after a few seconds of real time.
    static bool runUntil(const std::function<bool()> &condition, int realMilliseconds = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > realMilliseconds)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Switches off and waits for the status to be given back.
    bool disable()
    {
        coordinator->setEnabled(false);
        return runUntil([this] { return !coordinator->isBusy(); }) && !coordinator->isEnabled();
    }

    // Switches syncing off, if on, and waits until the coordinator is idle.
    static bool switchOff(PresenceCoordinator &coordinator)
    {
        if (coordinator.isEnabled())
            coordinator.setEnabled(false);
        return runUntil([&coordinator] { return !coordinator.isBusy(); });
    }

    bool reached(const AppState &state)
    {
        return runUntil([&] { return states.contains(state); });
    }

    double now() const { return secondsBetween(VirtualClock::defaultStart(), sim.clock.now()); }

    ~CoordinatorFixture()
    {
        if (coordinator && coordinator->isEnabled())
            disable();
        runUntil([this] { return !coordinator || !coordinator->isBusy(); });
        coordinator.reset();
    }
};

} // namespace brevito
