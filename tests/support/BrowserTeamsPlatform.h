// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/BrowserTeams.h"
#include "platform/linux/ContextMenuPaster.h"
#include "platform/linux/NoTeamsAutomation.h"
#include "platform/linux/ProcProcessTable.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/TeamsInBrowserWorkspace.h"
#include "platform/sim/SimPlatform.h"

#include <QCoreApplication>
#include <future>

namespace brevito {

// The ports as the Linux desktop composes them for Teams in a browser, over a
// given accessibility bus; the ports the browser does not concern come from
// the simulated desktop.
struct BrowserTeamsPlatform {
    BasicSimPlatform<SystemClock> rest;
    AtspiAccessibility &accessibility;
    BrowserTeams browserTeams{accessibility};
    TeamsInBrowserWorkspace workspace{rest.workspace, browserTeams};
    NoKeyEvents keys;
    ProcProcessTable processes;
    ContextMenuPaster paster{accessibility, rest.clock};

    explicit BrowserTeamsPlatform(AtspiAccessibility &atspi) : accessibility(atspi) { }

    Platform platform()
    {
        return {rest.clock,   rest.defaults, rest.log,         accessibility,   keys,   workspace, processes,
                rest.scripts, rest.consent,  rest.secureItems, rest.loginItems, &paster};
    }

    // Runs the work off the main thread, as the Teams target works, while the
    // main thread's event loop serves the clipboard it lends; false when it
    // has not ended within the time given, or failed.
    static bool offTheMainThread(const std::function<void()> &work, int milliseconds = 60000)
    {
        std::future<void> done = std::async(std::launch::async, work);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        try {
            done.get();
        } catch (const std::exception &error) {
            qWarning("the work failed: %s", error.what());
            return false;
        }
        return true;
    }
};

} // namespace brevito
