// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Platform.h"
#include "core/teams/AXSelector.h"
#include "core/teams/TeamsHealth.h"

#include <future>
#include <list>
#include <memory>
#include <mutex>

namespace brevito {

class AXObserver;
class TeamsObserverThread;

// Decides whether Teams can be automated now and, if not, tries to make it
// so without getting in the user's way: reopens a closed window, restores a
// minimised one without activating Teams, dismisses a stale status flyout,
// and switches on Teams' web-view tree, which the accessibility observer
// (on its own thread) then keeps alive.
class TeamsAccessibility {
public:
    // The selector whose presence means the tree is usable.
    TeamsAccessibility(const Platform &platform, AXSelector profileSelector);
    ~TeamsAccessibility();
    TeamsAccessibility(const TeamsAccessibility &) = delete;
    TeamsAccessibility &operator=(const TeamsAccessibility &) = delete;

    TeamsHealth health();
    // Returns once Teams is healthy; fails with TeamsAccessibilityError.
    void ensureHealthy(double timeout);
    bool isShowingSignIn();
    bool isMinimized();
    bool isTreeMaterialized();
    void materializeTree();
    void teardownObserver();
    void handleTeamsRestart();
    // Raises the first window that is not minimised, without activating Teams (recovery only).
    void raiseForRecovery();

    std::optional<qint32> observedPID() const;

    static bool hasAccessibilityPermission(AccessibilityApi &api);
    static bool requestAccessibilityPermission(AccessibilityApi &api);
    static void openAccessibilitySettings(Workspace &workspace);

    const Platform &platform() const { return m_platform; }
    const AXSelector &profileSelector() const { return m_profileSelector; }

    // Teams' application element for its current pid, if it runs.
    std::optional<AXElement> teamsApplication() const;

    struct ProfileButton {
        AXElement element;
        // Whether it says that its menu is open or opening; absent when it does not say.
        std::optional<bool> menuExpanded;
    };
    // The profile button in Teams as it is now: the one found before while it
    // still passes the selector (one call), else the nearest one.
    std::optional<ProfileButton> profileButton() const;
    // Whether the profile selector is found in Teams as it is now.
    bool isProfileFound() const;

    // Where no key reaches Teams (a browser in the background), the button
    // that opened the menu closes it: pressed while `menuShown` sees the menu
    // (what busy replies hide is judged here), a few times, as a press can meet
    // a menu that just closed by itself and open it again. True once it is gone.
    bool closeMenuWithProfileButton(const std::function<bool()> &menuShown);

private:
    QList<AXElement> windows(const AXElement &application) const;
    // Teams' windows; none without permission or without Teams.
    QList<AXElement> trustedTeamsWindows() const;
    bool allMinimized(const QList<AXElement> &windows) const;
    void reopen();
    void restore();
    bool dismissStaleFlyout();
    void runEnabler(qint32 pid);
    // An observer taken off the session, ended by end().
    struct RetiredObserver {
        std::unique_ptr<TeamsObserverThread> thread;
        std::unique_ptr<AXObserver> observer;
        void end();
    };
    RetiredObserver takeObserver();
    void ensureObserver(qint32 pid);
    void touchWebViewHelpers();
    bool waitForProfile(double timeout);

    Platform m_platform;
    AXSelector m_profileSelector;

    mutable std::mutex m_observerLock;
    std::unique_ptr<AXObserver> m_observer;
    std::optional<qint32> m_observedPID;
    std::unique_ptr<TeamsObserverThread> m_observerThread;

    mutable std::mutex m_profileButtonLock;
    mutable std::optional<AXElement> m_profileButton;
    // Observers being ended off the caller's thread; the session waits for them when it goes.
    std::list<std::future<void>> m_retiring;
};

} // namespace brevito
