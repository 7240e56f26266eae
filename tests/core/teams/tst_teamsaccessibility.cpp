// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsAccessibilityError.h"
#include "core/teams/TeamsUI.h"
#include "tests/support/TeamsFixture.h"
#include "tests/support/TeamsLockHolder.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <thread>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Window = SimTeams::Window;

// Test data columns keep their values in QVariant, so the enum has to be declared to the meta-type
// system before health_data uses it.
Q_DECLARE_METATYPE(brevito::TeamsHealth)

namespace {

// Returns the error of an ensureHealthy call that is expected to fail, so a test can compare its
// kind, attempts and elapsed time. A call that succeeds ends the whole test program through
// qFatal, because the QTest macros return without a value and do not fit a function that returns
// one. Other exception types pass through.
TeamsAccessibilityError ensureHealthyError(TeamsFixture &f, double timeout)
{
    try {
        f.accessibility.ensureHealthy(timeout);
    } catch (const TeamsAccessibilityError &error) {
        return error;
    }
    qFatal("ensureHealthy did not fail");
}

} // namespace

// Checks how the health of a simulated Teams is judged and how ensureHealthy repairs it. Most
// tests build a TeamsFixture, put Teams into a bad state, call ensureHealthy and then compare the
// health, the log and the list of activations, since a repair must not bring Teams to the front.
// Timeouts such as 90 s pass on the virtual clock. Observer threads are real, so tests that wait
// for them to end use qWaitFor. Several tests compare the complete log, so a reworded or added
// message breaks them.
class TeamsAccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void health_data()
    {
        QTest::addColumn<QList<Window>>("windows");
        QTest::addColumn<bool>("hiddenTree");
        QTest::addColumn<TeamsHealth>("health");
        const Window chat{u"Chat | Microsoft Teams"_s, false};
        const Window minimized{u"Chat | Microsoft Teams"_s, true};
        QTest::newRow("healthy") << QList<Window>{chat} << false << TeamsHealth::healthy;
        QTest::newRow("no window") << QList<Window>{} << false << TeamsHealth::noWindow;
        QTest::newRow("all minimized") << QList<Window>{minimized, minimized} << false << TeamsHealth::minimized;
        // Minimized is reported when no window is left open, so one normal window is enough to get
        // past that check.
        QTest::newRow("one normal window among minimized ones goes on to the next checks")
            << QList<Window>{minimized, chat} << false << TeamsHealth::healthy;
        // Sign-in is told from a window title, here in capitals, and one such window decides the
        // result even beside a usable one.
        QTest::newRow("sign-in title wins over a usable tree")
            << QList<Window>{chat, Window{u"SIGN IN"_s, false}} << false << TeamsHealth::signedOut;
        QTest::newRow("hidden web tree") << QList<Window>{chat} << true << TeamsHealth::treeUnavailable;
    }

    void health()
    {
        QFETCH(QList<Window>, windows);
        QFETCH(bool, hiddenTree);
        TeamsFixture f;
        f.teams.setWindows(windows);
        f.teams.setTreeHiddenUntilEnabled(hiddenTree);
        QTEST(f.accessibility.health(), "health");
        // isMinimized has to agree with health in each row, including the mixed one where one of
        // two windows is minimized.
        QCOMPARE(f.accessibility.isMinimized(), f.accessibility.health() == TeamsHealth::minimized);
    }

    void healthWithoutPermissionOrTeams()
    {
        TeamsFixture f;
        // Teams is running and healthy here, yet the missing permission is what gets reported, and
        // the sign-in question is answered with no.
        f.sim.desktop.setTrusted(false);
        QCOMPARE(f.accessibility.health(), TeamsHealth::permissionMissing);
        QVERIFY(!f.accessibility.isShowingSignIn());
        // Trust returns before Teams quits, so the next result can only come from the missing
        // process.
        f.sim.desktop.setTrusted(true);
        f.teams.quit();
        QCOMPARE(f.accessibility.health(), TeamsHealth::notRunning);
        QCOMPARE(ensureHealthyError(f, 90), TeamsAccessibilityError::notRunning());
    }

    void enablerBringsBackAHiddenTree()
    {
        TeamsFixture f;
        f.teams.setTreeHiddenUntilEnabled(true);
        f.accessibility.ensureHealthy(90);
        const qint32 pid = *f.teams.pid();
        QCOMPARE(f.accessibility.health(), TeamsHealth::healthy);
        QCOMPARE(f.accessibility.observedPID(), pid);
        // One observer must exist, on its own named thread. The list of notifications is compared
        // in order, so adding or moving one means changing this test.
        const auto observers = f.sim.desktop.observers();
        QCOMPARE(observers.size(), 1);
        QCOMPARE(observers.first().threadName, u"io.brevito.Brevito.axobserver"_s);
        QCOMPARE(
            observers.first().notifications,
            (QStringList{u"AXFocusedUIElementChanged"_s, u"AXValueChanged"_s, u"AXWindowCreated"_s,
                         u"AXApplicationActivated"_s, u"AXMainWindowChanged"_s, u"AXCreated"_s, u"AXLayoutChanged"_s}));
        // The enabler runs in attempt 1, and the success is counted as attempt 2. The observer is
        // set up in between.
        QCOMPARE(f.log.texts(u"accessibility"_s),
                 (QStringList{u"Teams WebView accessibility tree unavailable; running enabler (attempt 1)"_s,
                              u"AXObserver established on Teams pid %1"_s.arg(pid),
                              u"Teams accessibility recovered after 2 attempt(s)"_s}));
    }

    void minimizedWindowIsRestoredWithoutActivation()
    {
        TeamsFixture f;
        f.teams.setAllMinimized(true);
        f.accessibility.ensureHealthy(90);
        QCOMPARE(f.teams.windows().first().minimized, false);
        // The window comes back through one raise, with no activation recorded for it.
        QCOMPARE(f.teams.raiseCount(), 1);
        QVERIFY(f.sim.desktop.activations().isEmpty());
        QCOMPARE(f.log.texts(u"accessibility"_s),
                 (QStringList{u"Teams window is minimized; restoring without activation"_s,
                              u"raising the Teams window (recovery only)"_s,
                              u"Teams accessibility recovered after 2 attempt(s)"_s}));
    }

    void closedWindowIsReopened_data()
    {
        QTest::addColumn<bool>("workspaceHelps");
        // An empty value means the script verb works. A number is the error it fails with.
        QTest::addColumn<std::optional<int>>("scriptError");
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("through the workspace")
            << true << std::optional<int>() << true << u"Teams accessibility recovered after 2 attempt(s)"_s;
        QTest::newRow("through the script verb")
            << false << std::optional<int>() << true << u"Teams accessibility recovered after 2 attempt(s)"_s;
        QTest::newRow("neither") << false << std::optional<int>(-1743) << false
                                 << u"Teams accessibility could not be established after 2 attempts"_s;
    }

    // Closes all windows and lets ensureHealthy bring one back, first through the workspace and
    // then through the script verb. The row decides which of the two works.
    void closedWindowIsReopened()
    {
        QFETCH(bool, workspaceHelps);
        QFETCH(std::optional<int>, scriptError);
        QFETCH(bool, reopened);
        TeamsFixture f;
        f.teams.setWindows({});
        f.teams.setWorkspaceReopenIgnored(!workspaceHelps);
        f.teams.setReopenScriptError(scriptError);
        // Waiting for a report that never comes takes virtual time only.
        f.sim.desktop.setOpenCompletionsWithheld(!workspaceHelps);
        QElapsedTimer realTime;
        realTime.start();
        const TimePoint start = f.sim.clock.now();
        // The row that cannot recover gets 30 s instead of 90, which keeps it within the 60 s
        // limit checked at the end.
        if (reopened)
            f.accessibility.ensureHealthy(90);
        else
            QCOMPARE(ensureHealthyError(f, 30).kind(), TeamsAccessibilityError::Kind::treeUnavailable);
        QCOMPARE(f.accessibility.health() == TeamsHealth::healthy, reopened);
        // The workspace is asked first in each row, even where the request will not help.
        QCOMPARE(f.sim.desktop.openRequests().first(),
                 (SimDesktop::OpenRequest{QUrl(u"file:///Applications/Microsoft%20Teams.app/"_s), false, false}));
        QVERIFY(f.sim.desktop.activations().isEmpty());
        // The script verb is a fallback: it must not run when the workspace reopened the window,
        // and must have run otherwise.
        QCOMPARE(f.sim.scripts.scriptsRun().isEmpty(), workspaceHelps);
        QTEST(f.log.texts(u"accessibility"_s).last(), "lastLine");
        if (scriptError)
            QVERIFY(f.log.texts(u"accessibility"_s)
                        .contains(u"AppleScript reopen failed (-1743); Teams may need to be opened manually"_s));
        QVERIFY(f.secondsSince(start) < 60);
        // The virtual limit above bounds what a user would wait. This one bounds real time, so a
        // wait that blocks the thread for real fails the test.
        QVERIFY(realTime.elapsed() < 3000);
    }

    void staleFlyoutIsDismissed()
    {
        TeamsFixture f;
        const auto app = *f.accessibility.teamsApplication();
        // Pressing the button directly leaves the menu open without the recovery code knowing
        // about it. The open menu alone turns the health into treeUnavailable.
        TeamsSelectors::profileButton().find(app, 45)->performAction(u"AXPress"_s);
        QVERIFY(f.teams.isOpen(SimTeams::Surface::profileMenu));
        QCOMPARE(f.accessibility.health(), TeamsHealth::treeUnavailable);
        f.accessibility.ensureHealthy(90);
        QVERIFY(!f.teams.anySurfaceOpen());
        QVERIFY(f.log.texts(u"accessibility"_s).contains(u"dismissed a stale Teams flyout; tree restored"_s));
        QVERIFY(f.sim.desktop.activations().isEmpty());
    }

    void signInStandsDown()
    {
        TeamsFixture f;
        // "Pick an account" counts as a sign-in title too. The single log line below shows that no
        // recovery step was tried.
        f.teams.setWindows({{u"Pick an account"_s, false}});
        QCOMPARE(ensureHealthyError(f, 90), TeamsAccessibilityError::signedOut());
        QCOMPARE(f.log.texts(u"accessibility"_s), QStringList{u"Teams is showing a sign-in window; standing down"_s});
        QVERIFY(f.accessibility.isShowingSignIn());
    }

    void zeroTimeoutRunsNoPass()
    {
        TeamsFixture f;
        // A healthy Teams passes even with no time allowed, because health is checked before
        // giving up, and nothing is logged.
        f.accessibility.ensureHealthy(0);
        QVERIFY(f.log.entries().isEmpty());
        f.teams.setTreeHiddenUntilEnabled(true);
        const auto error = ensureHealthyError(f, 0);
        // The final health check itself takes a moment of Teams' time.
        QCOMPARE(error.attempts(), 0);
        // The time taken is not exactly zero, but small enough for the message to round it to "0
        // seconds".
        QVERIFY(error.elapsed() < 0.5);
        QCOMPARE(
            error.errorDescription(),
            u"Teams' interface did not become available to the Accessibility API after 0 attempts over 0 seconds."_s);
        QCOMPARE(f.log.texts(u"accessibility"_s),
                 QStringList{u"Teams accessibility could not be established after 0 attempts"_s});
        // No pass ran, so no enabler ran either, and no observer was set up.
        QVERIFY(f.accessibility.observedPID() == std::nullopt);
    }

    void recoveryGivesUpAtTheTimeout()
    {
        TeamsFixture f;
        f.teams.setTreeHiddenUntilEnabled(true);
        // Without a web-view helper, the enabler cannot switch the tree on.
        f.sim.desktop.endProcess(*f.teams.webViewHelperPid());
        const TimePoint start = f.sim.clock.now();
        const auto error = ensureHealthyError(f, 90);
        QCOMPARE(error.kind(), TeamsAccessibilityError::Kind::treeUnavailable);
        // Waits of 7, 10, 13, then 15 s per pass: the seventh pass ends past 90 s.
        QCOMPARE(error.attempts(), 7);
        // The first three waits make 30 s and each later one adds 15: 75 s after six passes, so a
        // seventh starts, and 90 s after it, plus the time of the calls. The upper limit leaves
        // room for that.
        QVERIFY(error.elapsed() >= 90 && error.elapsed() < 106);
        QVERIFY(f.secondsSince(start) >= 90);
    }

    void observerFollowsTheTeamsProcess()
    {
        TeamsFixture f;
        const qint32 first = *f.teams.pid();
        // The second call must keep the observer of the first, since the process is the same. Two
        // observers would report each change twice.
        f.accessibility.materializeTree();
        f.accessibility.materializeTree();
        QCOMPARE(f.sim.desktop.observers().size(), 1);

        f.teams.quit();
        f.target.handleTeamsRestart();
        // The observed process is forgotten at once, while the thread that watched it may still be
        // ending.
        QCOMPARE(f.accessibility.observedPID(), std::nullopt);
        // The old observer thread ends on its own, without the caller waiting for it.
        QVERIFY(QTest::qWaitFor([&] { return f.sim.desktop.observers().isEmpty(); }));
        const qint32 second = f.teams.launch();
        f.accessibility.materializeTree();
        QCOMPARE(f.accessibility.observedPID(), second);
        // The new process has another id, so the comparison above shows that the observer moved to
        // it.
        QVERIFY(second != first);
        QCOMPARE(f.sim.desktop.observers().size(), 1);
        QVERIFY(
            f.log.texts(u"accessibility"_s).contains(u"Teams restart detected; resetting accessibility observer"_s));
    }

    void reopenWithoutAnApplicationURL()
    {
        // Both ways to locate the application are closed: the running process reports no bundle
        // URL, and the bundle id is uninstalled below.
        TeamsFixture f({.reportsBundleURL = false});
        f.teams.setWindows({});
        f.sim.desktop.uninstall(u"com.microsoft.teams2"_s);
        const TimePoint start = f.sim.clock.now();
        QCOMPARE(ensureHealthyError(f, 1).kind(), TeamsAccessibilityError::Kind::treeUnavailable);
        // Nothing to open, so the pass only waits for a window to come on its own.
        QVERIFY(f.sim.desktop.openRequests().isEmpty());
        QVERIFY(f.sim.scripts.scriptsRun().isEmpty());
        // A pass that has begun runs to its end: the timeout is 1 s, but the wait for a window
        // still takes about 8 s.
        QVERIFY(f.secondsSince(start) >= 8 && f.secondsSince(start) < 9);
    }

    void windowsThatStayMinimizedAreNotRaised()
    {
        TeamsFixture f;
        f.teams.setAllMinimized(true);
        f.teams.setWindowsStayMinimized(true);
        QCOMPARE(ensureHealthyError(f, 10).kind(), TeamsAccessibilityError::Kind::treeUnavailable);
        QVERIFY(
            f.log.texts(u"accessibility"_s).contains(u"every Teams window is minimized; not raising any of them"_s));
        // Raising is held back while the windows stay minimized, unlike in the test where
        // restoring them works.
        QCOMPARE(f.teams.raiseCount(), 0);
        QVERIFY(f.sim.desktop.activations().isEmpty());
    }

    void restartNoticeWhileTheEnablerRuns()
    {
        TeamsFixture f;
        // Written by the worker and read in a loop by the main thread, so it has to be atomic.
        std::atomic<bool> done = false;
        std::thread enabler([&] {
            for (int i = 0; i < 300; ++i)
                f.accessibility.materializeTree();
            done = true;
        });
        // The launch and quit notices arrive on the main thread at any moment.
        while (!done)
            f.accessibility.teardownObserver();
        enabler.join();
        // The last materializeTree may have set up an observer after the loop's last teardown, so
        // one more is needed before waiting for the threads to end.
        f.accessibility.teardownObserver();
        QVERIFY(QTest::qWaitFor([&] { return f.sim.desktop.observers().isEmpty(); }));
    }

    void noObserverThreadOutlivesItsSession()
    {
        // Even rounds leave the ending of the observer to the destructor, odd rounds tear it down
        // first. Both must be finished when the inner block ends.
        for (int round = 0; round < 10; ++round) {
            // The platform is declared before Teams and the session, so it is destroyed after
            // them, and the observer thread does not lose the desktop it uses.
            SimPlatform sim;
            SimTeams teams(sim.desktop, {.ordinaryElements = 20});
            teams.launch();
            {
                TeamsAccessibility accessibility(sim.platform(), TeamsSelectors::profileButton());
                accessibility.materializeTree();
                QCOMPARE(sim.desktop.observers().size(), 1);
                // Ended off this thread, but before the session is gone (and the desktop after it).
                if (round % 2 == 1)
                    accessibility.teardownObserver();
            }
            // Checked without waiting: leaving the block has to have ended the thread already.
            QVERIFY(sim.desktop.observers().isEmpty());
        }
    }

    void permission()
    {
        TeamsFixture f;
        QVERIFY(TeamsAccessibility::hasAccessibilityPermission(f.sim.accessibility));
        f.sim.desktop.setTrusted(false);
        // The request shows one prompt and returns the state as it stands, which is still
        // untrusted.
        QVERIFY(!TeamsAccessibility::requestAccessibilityPermission(f.sim.accessibility));
        QCOMPARE(f.sim.desktop.trustPrompts(), 1);
        TeamsAccessibility::openAccessibilitySettings(f.sim.workspace);
        QCOMPARE(f.sim.desktop.openedURLs(),
                 QList<QUrl>{QUrl(u"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"_s)});
    }

    void lockIsRecursiveAndTryable()
    {
        // The same thread takes the lock twice. With a lock that is not recursive, the inner call
        // would wait for itself. The inner value, 7, comes out through both calls.
        QCOMPARE(TeamsUI::exclusive([] { return TeamsUI::exclusive([] { return 7; }); }), 7);
        {
            TeamsLockHolder busy;
            bool ran = false;
            // The result depends on the body: one that returns nothing gives a bool, one that
            // returns a value gives an optional. A lock held elsewhere shows as false or as no
            // value, and the body does not run.
            QCOMPARE(TeamsUI::tryExclusive([&] { ran = true; }), false);
            QCOMPARE(TeamsUI::tryExclusive([] { return 1; }), std::nullopt);
            QVERIFY(!ran);
        }
        // The holder is gone with its block, so the lock can be taken again.
        QCOMPARE(TeamsUI::tryExclusive([] { return 1; }), 1);
    }
};

QTEST_GUILESS_MAIN(TeamsAccessibilityTest)
#include "tst_teamsaccessibility.moc"
