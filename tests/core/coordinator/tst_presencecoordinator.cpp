#include "core/coordinator/PollInterval.h"
#include "core/presence/PresenceSourceError.h"
#include "core/shell/Log.h"
#include "core/teams/TeamsUI.h"
#include "tests/support/TeamsLockHolder.h"
#include "tests/support/CoordinatorFixture.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Kind = AppState::Kind;
using Control = SimTeams::Control;

namespace {

const QString dreams = u"\u266A Dreams by Fleetwood Mac"_s;
const QString chain = u"\u266A The Chain by Fleetwood Mac"_s;

bool hasLine(const LogCapture &log, const QString &category, const QString &line)
{
    return log.texts(category).contains(line);
}

// Runs the self-test until it gets the Teams lock (the start-up flyout clean-up may hold it a moment).
bool runSelfTest(CoordinatorFixture &f, bool force)
{
    auto &c = *f.coordinator;
    for (int attempt = 0; attempt < 20 && !c.lastSelfTest(); ++attempt) {
        c.runSelfTestIfNeeded(force);
        if (!f.runUntil([&] { return !c.isBusy(); }))
            return false;
    }
    return c.lastSelfTest().has_value();
}

} // namespace

class PresenceCoordinatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void constructionStartsOff()
    {
        CoordinatorFixture f;
        f.settings.setClearAfter(u"Today"_s);
        f.settings.setShowWhenMessaged(false);
        auto &c = f.create();
        QCOMPARE(c.state(), AppState::of(Kind::disabled));
        QVERIFY(!c.isEnabled());
        QCOMPARE(c.knownTeamsPID(), f.teams.pid());
        QCOMPARE(f.target.clearAfter(), u"Today"_s);
        QVERIFY(!f.target.showWhenMessaged());
        QCOMPARE(c.engine().configuration, (SyncEngine::Configuration{5, 300, 30}));
        c.refreshSoon();
        QVERIFY(!f.runUntil([&] { return f.source->reads() > 0; }, 200));
    }

    void firstWriteCapturesTheUsersStatus()
    {
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && c.state().kind() == Kind::ready; }));
        QCOMPARE(c.renderedStatus(), dreams);
        QCOMPARE(c.engineState().savedUserStatus, knownStatus(u"In a meeting"_s));
        QCOMPARE(c.engineState().lastWrittenByApp, f.target.lastAppliedStatus());
        QCOMPARE(RestoreStateStore(f.sim.defaults).lastWrittenByApp(), dreams);
        QCOMPARE(RestoreStateStore(f.sim.defaults).savedUserStatus(), knownStatus(u"In a meeting"_s));
        QVERIFY(hasLine(f.log, u"coordinator"_s, u"Teams status updated: \"\u266A Dreams by \u2026\" (25 scalars)"_s));
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void trackChangeWaitsForTheDebounce()
    {
        CoordinatorFixture f;
        // Longer than a write plus a poll, so the next track has to wait.
        f.settings.setDebounce(20);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(playing(u"The Chain"_s));
        auto &c = f.create();
        TimePoint firstWrite;
        std::optional<QString> pendingAtThirdRead;
        f.source->atRead(2, [&] { firstWrite = *c.engineState().lastWriteAt; });
        f.source->atRead(3, [&] {
            pendingAtThirdRead = c.engineState().pendingCandidate;
            QCOMPARE(f.teams.statusMessage(), dreams);
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == chain && !c.isBusy(); }));
        QCOMPARE(pendingAtThirdRead, chain);
        QVERIFY(secondsBetween(firstWrite, *c.engineState().lastWriteAt) >= 20);
        QCOMPARE(c.engineState().pendingCandidate, std::nullopt);
    }

    void pauseGivesTheStatusBack_data()
    {
        QTest::addColumn<std::optional<QString>>("userStatus");
        QTest::newRow("user had a status") << std::optional<QString>(u"In a meeting"_s);
        QTest::newRow("user had none") << std::optional<QString>();
    }

    void pauseGivesTheStatusBack()
    {
        QFETCH(std::optional<QString>, userStatus);
        CoordinatorFixture f;
        f.teams.setStatusMessage(userStatus);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(paused(u"Dreams"_s));
        auto &c = f.create();
        TimePoint pausedAt;
        TimePoint givenBackAt;
        f.source->atRead(2, [&] {
            pausedAt = f.sim.clock.now();
            QCOMPARE(f.teams.statusMessage(), dreams);
        });
        f.source->atRead(3, [&] {
            QVERIFY(c.currentPresence() && !c.currentPresence()->isPlaying);
            QCOMPARE(c.renderedStatus(), std::nullopt);
        });
        // The restore is the first Teams operation after the pause.
        connect(&c, &PresenceCoordinator::stateChanged, this, [&](const AppState &state) {
            if (state.kind() == Kind::syncing && pausedAt != TimePoint() && givenBackAt == TimePoint())
                givenBackAt = f.sim.clock.now();
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return c.state().kind() == Kind::noPlayback && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), userStatus);
        QVERIFY(secondsBetween(pausedAt, givenBackAt) >= 300);
        QCOMPARE(c.engineState().lastWrittenByApp, std::nullopt);
        QCOMPARE(c.engineState().savedUserStatus, statusNotKnown());
        QCOMPARE(RestoreStateStore(f.sim.defaults).lastWrittenByApp(), std::nullopt);
        QVERIFY(hasLine(f.log, u"coordinator"_s,
                        userStatus ? u"restored the previous Teams status"_s : u"cleared the Teams status"_s));
    }

    void handEditDuringThePauseIsKept()
    {
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(std::optional<TrackPresence>());
        f.source->atRead(5, [&] { f.teams.setStatusMessage(u"Gym"_s); });
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.reached(AppState::manualOverrideDetected(u"Gym"_s)));
        QVERIFY(f.runUntil([&] { return f.now() > 400 && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"Gym"_s);
        QVERIFY(!hasLine(f.log, u"coordinator"_s, u"restored the previous Teams status"_s));
    }

    void failedRestoreIsTriedAgain_data()
    {
        QTest::addColumn<bool>("teamsQuits");
        QTest::newRow("Teams gone when the restore is due") << true;
        QTest::newRow("writing the restored status fails") << false;
    }

    void failedRestoreIsTriedAgain()
    {
        QFETCH(bool, teamsQuits);
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(std::optional<TrackPresence>());
        f.source->atRead(2, [&] {
            if (teamsQuits)
                f.teams.quit();
            else
                f.teams.setControlRenamed(Control::doneButton, true);
        });
        auto &c = f.create();
        // The fault goes away only after the pause grace, once a restore has failed.
        connect(&c, &PresenceCoordinator::stateChanged, this, [&](const AppState &state) {
            if (f.now() < 320)
                return;
            if (state.kind() == Kind::teamsNotRunning && !f.teams.isRunning())
                f.teams.launch();
            if (state.kind() == Kind::recovering)
                f.teams.setControlRenamed(Control::doneButton, false);
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"In a meeting"_s && !c.isBusy(); }));
        QCOMPARE(c.engineState().lastWrittenByApp, std::nullopt);
        QCOMPARE(RestoreStateStore(f.sim.defaults).lastWrittenByApp(), std::nullopt);
    }

    void handEditStopsWritingUntilResumed()
    {
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(playing(u"The Chain"_s));
        f.source->atRead(2, [&] { f.teams.setStatusMessage(u"Lunch"_s); });
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.reached(AppState::manualOverrideDetected(u"Lunch"_s)));
        QCOMPARE(f.teams.statusMessage(), u"Lunch"_s);
        QVERIFY(c.engineState().manualOverrideDetected);
        QCOMPARE(RestoreStateStore(f.sim.defaults).lastWrittenByApp(), std::nullopt);
        QVERIFY(hasLine(f.log, u"coordinator"_s, u"manual status edit detected; pausing automatic updates"_s));
        const int reads = f.source->reads();
        QVERIFY(f.runUntil([&] { return f.source->reads() > reads + 3 && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"Lunch"_s);
        QCOMPARE(c.state(), AppState::manualOverrideDetected(std::nullopt));

        c.resumeAfterManualOverride();
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == chain && !c.isBusy(); }));
        QCOMPARE(c.engineState().savedUserStatus, knownStatus(u"Lunch"_s));
        f.source->answer(std::optional<TrackPresence>());
        QVERIFY(f.runUntil([&] { return c.state().kind() == Kind::noPlayback && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"Lunch"_s);
    }

    void teamsShowingNothingCountsAsAHandEdit()
    {
        CoordinatorFixture f;
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(playing(u"The Chain"_s));
        f.source->atRead(2, [&] { f.teams.setStatusMessage(std::nullopt); });
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.reached(AppState::manualOverrideDetected(std::nullopt)));
        QCOMPARE(f.teams.statusMessage(), std::nullopt);
    }

    void relaunchGivesTheStatusBack()
    {
        CoordinatorFixture f;
        RestoreStateStore store(f.sim.defaults);
        store.setLastWrittenByApp(dreams);
        store.setSavedUserStatus(knownStatus(u"Busy"_s));
        f.teams.setStatusMessage(dreams);
        auto &c = f.create();
        QVERIFY(hasLine(f.log, u"coordinator"_s,
                        u"resuming ownership of a status written before relaunch: \"\u266A Dreams by \u2026\" (25 scalars)"_s));
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return c.state().kind() == Kind::noPlayback && !c.isBusy() && f.now() > 300; }));
        QCOMPARE(f.teams.statusMessage(), u"Busy"_s);
        QCOMPARE(store.lastWrittenByApp(), std::nullopt);
    }

    void sourceErrors_data()
    {
        QTest::addColumn<PresenceSourceError>("error");
        QTest::addColumn<AppState>("state");
        QTest::addColumn<int>("failures");
        const auto unreachable = [](const QString &text) { return AppState::spotifyUnreachable(text); };
        QTest::newRow("permissions") << PresenceSourceError::permissionsMissing(u"user-read"_s)
                                     << AppState::spotifyPermissionMissing(u"user-read"_s) << 0;
        QTest::newRow("network") << PresenceSourceError::network(u"offline"_s) << unreachable(u"offline"_s) << 1;
        QTest::newRow("service with message") << PresenceSourceError::serviceError(500, u"oops"_s)
                                              << unreachable(u"oops"_s) << 1;
        QTest::newRow("service without message") << PresenceSourceError::serviceError(503, std::nullopt)
                                                 << unreachable(u"Spotify returned HTTP 503"_s) << 1;
        QTest::newRow("apple event") << PresenceSourceError::appleEventFailure(-1712, u"timeout"_s)
                                     << unreachable(u"Apple Event error -1712: timeout"_s) << 1;
        QTest::newRow("timed out") << PresenceSourceError::timedOut(5.9)
                                   << unreachable(u"Spotify did not answer within 5s"_s) << 1;
        QTest::newRow("parse") << PresenceSourceError::parseFailure(u"x"_s)
                               << unreachable(u"unreadable answer from Spotify: x"_s) << 1;
        QTest::newRow("not authorized") << PresenceSourceError::notAuthorized() << AppState::of(Kind::spotifyDisconnected)
                                        << 0;
        QTest::newRow("expired") << PresenceSourceError::authorizationExpired() << AppState::of(Kind::spotifyAuthExpired)
                                 << 0;
        QTest::newRow("app not running") << PresenceSourceError::appNotRunning() << AppState::of(Kind::noPlayback) << 0;
        QTest::newRow("automation denied") << PresenceSourceError::automationPermissionDenied()
                                           << AppState::of(Kind::spotifyAutomationDenied) << 0;
    }

    void sourceErrors()
    {
        QFETCH(PresenceSourceError, error);
        QFETCH(AppState, state);
        QFETCH(int, failures);
        CoordinatorFixture f;
        f.source->answer(error);
        auto &c = f.create();
        // Two reads: the failure counter grows for transient errors only.
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 2 && !c.isBusy(); }));
        QCOMPARE(c.state(), state);
        QVERIFY(hasLine(f.log, u"spotify"_s, u"source read failed: "_s % error.errorDescription()));
        QCOMPARE(c.consecutiveFailures(), failures * f.source->reads());
        QCOMPARE(c.currentPresence(), std::nullopt);
    }

    void cancelledReadIsIgnored()
    {
        CoordinatorFixture f;
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(Cancelled());
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 3 && !c.isBusy(); }));
        QCOMPARE(c.state(), AppState::of(Kind::ready));
        QCOMPARE(c.currentPresence(), playing(u"Dreams"_s));
        QVERIFY(f.log.texts(u"spotify"_s).isEmpty());
    }

    void switchingOffDuringAReadWritesNothing()
    {
        CoordinatorFixture f;
        f.settings.setDebounce(0);
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(playing(u"The Chain"_s));
        auto &c = f.create();
        f.source->atRead(2, [&] { c.setEnabled(false); });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return c.state().kind() == Kind::disabled && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
        QCOMPARE(f.log.texts(u"coordinator"_s).filter(u"Teams status updated"_s).size(), 1);
        QCOMPARE(f.source->reads(), 2);
    }

    void pacing_data()
    {
        QTest::addColumn<PresenceSourceError>("error");
        QTest::addColumn<double>("gap");
        QTest::newRow("rate limited 120 s at poll 5") << PresenceSourceError::rateLimited(120) << 121.0;
        QTest::newRow("not connected") << PresenceSourceError::notAuthorized() << 30.0;
        QTest::newRow("spotify not running means nothing playing") << PresenceSourceError::appNotRunning() << 15.0;
        QTest::newRow("unreachable") << PresenceSourceError::network(u"x"_s) << 5.0;
    }

    void pacing()
    {
        QFETCH(PresenceSourceError, error);
        QFETCH(double, gap);
        CoordinatorFixture f;
        f.settings.setPollInterval(5);
        f.source->answer(error);
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 3; }));
        const auto &times = f.source->readTimes();
        QCOMPARE(secondsBetween(times[1], times[2]), gap);
    }

    void teamsNotRunningPollsEveryFifteenSeconds()
    {
        CoordinatorFixture f;
        f.settings.setPollInterval(5);
        f.teams.quit();
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 3; }));
        QVERIFY(f.states.contains(AppState::of(Kind::teamsNotRunning)));
        QCOMPARE(secondsBetween(f.source->readTimes()[1], f.source->readTimes()[2]), 15.0);
    }

    void intervalTable_data()
    {
        QTest::addColumn<AppState>("state");
        QTest::addColumn<int>("failures");
        QTest::addColumn<double>("interval");
        const TimePoint now = VirtualClock::defaultStart();
        QTest::newRow("ready") << AppState::of(Kind::ready) << 0 << 3.0;
        QTest::newRow("no playback") << AppState::of(Kind::noPlayback) << 0 << 9.0;
        QTest::newRow("disabled") << AppState::of(Kind::disabled) << 0 << 9.0;
        QTest::newRow("signed out") << AppState::of(Kind::teamsSignedOut) << 0 << 20.0;
        QTest::newRow("minimized") << AppState::of(Kind::teamsMinimized) << 0 << 10.0;
        QTest::newRow("needs the user") << AppState::teamsSelectorsChanged(u"x"_s) << 0 << 30.0;
        QTest::newRow("rate limit shorter than a poll") << AppState::spotifyRateLimited(addSeconds(now, 1)) << 0 << 3.0;
        QTest::newRow("recovering, one failure") << AppState::of(Kind::recovering) << 1 << 3.0;
        QTest::newRow("recovering, two") << AppState::of(Kind::recovering) << 2 << 6.0;
        QTest::newRow("recovering, five") << AppState::of(Kind::recovering) << 5 << 48.0;
        QTest::newRow("recovering, capped") << AppState::of(Kind::teamsAccessibilityTreeUnavailable) << 8 << 300.0;
        QTest::newRow("recovering, exponent capped") << AppState::of(Kind::recovering) << 40 << 300.0;
    }

    void intervalTable()
    {
        QFETCH(AppState, state);
        QFETCH(int, failures);
        QTEST(pollIntervalAfter(state, failures, 3, VirtualClock::defaultStart()), "interval");
    }

    void selectorFailuresPauseOnTheFourth()
    {
        CoordinatorFixture f;
        f.teams.setControlRenamed(Control::doneButton, true);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        const auto failures = [&] {
            return f.log.texts(u"coordinator"_s).filter(u"selector 'doneButton' not found"_s).size();
        };
        // Two failures, then a success, which starts the count again.
        f.source->atRead(3, [&] {
            QCOMPARE(failures(), 2);
            f.teams.setControlRenamed(Control::doneButton, false);
        });
        f.source->atRead(4, [&] {
            QCOMPARE(f.teams.statusMessage(), dreams);
            f.teams.setControlRenamed(Control::doneButton, true);
            f.source->answer(playing(u"The Chain"_s));
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return !c.isEnabled() && !c.isBusy(); }));
        const QStringList lines = f.log.texts(u"coordinator"_s);
        QCOMPARE(lines.count(u"selector 'doneButton' not found (1 in a row); retrying"_s), 2);
        QCOMPARE(lines.count(u"selector 'doneButton' not found (3 in a row); retrying"_s), 1);
        QVERIFY(lines.contains(u"selector 'doneButton' missing 4 times in a row; pausing automatic updates"_s));
        QVERIFY(f.states.contains(AppState::of(Kind::recovering)));
        QVERIFY(f.states.contains(AppState::teamsSelectorsChanged(u"Could not find 'doneButton'."_s)));
        QCOMPARE(c.state(), AppState::of(Kind::disabled));
    }

    void switchingOff_data()
    {
        QTest::addColumn<bool>("handEdit");
        QTest::newRow("Teams still shows our text") << false;
        QTest::newRow("user changed it") << true;
    }

    void switchingOff()
    {
        QFETCH(bool, handEdit);
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && !c.isBusy(); }));
        if (handEdit)
            f.teams.setStatusMessage(u"Gym"_s);
        QVERIFY(f.disable());
        QCOMPARE(f.teams.statusMessage(), handEdit ? u"Gym"_s : u"In a meeting"_s);
        QCOMPARE(c.currentPresence(), std::nullopt);
        QCOMPARE(c.renderedStatus(), std::nullopt);
        QCOMPARE(hasLine(f.log, u"coordinator"_s, u"not restoring: Teams no longer shows the status this app wrote"_s),
                 handEdit);
        QVERIFY(hasLine(f.log, u"coordinator"_s, u"isEnabled true -> false"_s));
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void failedGiveBackKeepsOwnership()
    {
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && !c.isBusy(); }));
        f.teams.setControlRenamed(Control::doneButton, true);
        QVERIFY(f.disable());
        QCOMPARE(f.teams.statusMessage(), dreams);
        QCOMPARE(c.engineState().lastWrittenByApp, dreams);
        QCOMPARE(RestoreStateStore(f.sim.defaults).savedUserStatus(), knownStatus(u"In a meeting"_s));

        // Once Teams can be written again, the next start gives the status back.
        f.teams.setControlRenamed(Control::doneButton, false);
        f.source->answer(std::optional<TrackPresence>());
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"In a meeting"_s && !c.isBusy(); }));
    }

    void switchingOnTwiceStartsOnce()
    {
        CoordinatorFixture f;
        auto &c = f.create();
        c.setEnabled(true);
        c.setEnabled(true);
        QCOMPARE(f.log.texts(u"coordinator"_s),
                 (QStringList{u"isEnabled false -> true"_s, u"status sync enabled (source: Local Spotify app)"_s}));
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 3; }));
        const auto &times = f.source->readTimes();
        QCOMPARE(secondsBetween(times[1], times[2]), 9.0);
        QVERIFY(times[0] != times[1]);
    }

    void teamsQuitAndLaunch()
    {
        CoordinatorFixture f;
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        f.source->atRead(2, [&] {
            f.sim.desktop.startProcess({0, u"/Applications/Other.app"_s, u"com.example.other"_s, std::nullopt, nullptr});
            f.teams.quit();
        });
        f.source->atRead(3, [&] { QCOMPARE(c.knownTeamsPID(), std::nullopt); });
        f.source->atRead(4, [&] {
            f.teams.setStatusMessage(u"Lunch"_s);
            f.teams.launch();
            f.source->answer(playing(u"The Chain"_s));
        });
        c.setEnabled(true);
        QVERIFY(f.reached(AppState::of(Kind::teamsNotRunning)));
        QVERIFY(hasLine(f.log, u"coordinator"_s, u"Teams quit"_s));

        // The app still owns its text across the restart, so a hand edit made meanwhile is noticed.
        QVERIFY(f.reached(AppState::manualOverrideDetected(u"Lunch"_s)));
        QCOMPARE(c.knownTeamsPID(), f.teams.pid());
        QVERIFY(f.states.contains(AppState::of(Kind::recovering)));
        QVERIFY(hasLine(f.log, u"coordinator"_s, u"Teams launched; re-establishing accessibility"_s));
        QCOMPARE(f.log.texts(u"accessibility"_s).count(u"Teams restart detected; resetting accessibility observer"_s), 2);
    }

    void selfTestOncePerVersion()
    {
        CoordinatorFixture f;
        auto &c = f.create();
        QVERIFY(runSelfTest(f, false));
        QVERIFY(c.lastSelfTest()->passed());
        QCOMPARE(f.sim.defaults.string(u"lastVerifiedTeamsVersion"_s), u"25122.1.0"_s);

        const auto first = c.lastSelfTest()->startedAt;
        f.sim.clock.advance(60);
        c.runSelfTestIfNeeded(false);
        QVERIFY(f.runUntil([&] { return !c.isBusy(); }));
        QCOMPARE(c.lastSelfTest()->startedAt, first);
        c.runSelfTestIfNeeded(true);
        QVERIFY(f.runUntil([&] { return !c.isBusy() && c.lastSelfTest()->startedAt != first; }));
    }

    void selfTestWaitsForABusyTeams()
    {
        CoordinatorFixture f;
        auto &c = f.create();
        {
            TeamsLockHolder busy;
            c.runSelfTestIfNeeded(false);
            QVERIFY(f.runUntil([&] { return hasLine(f.log, u"selftest"_s, u"Teams is busy; skipping the self-test for now"_s); }));
        }
        QVERIFY(f.runUntil([&] { return !c.isBusy(); }));
        QCOMPARE(c.lastSelfTest(), std::nullopt);
        QVERIFY(!f.sim.defaults.string(u"lastVerifiedTeamsVersion"_s));
    }

    void selfTestFailures_data()
    {
        QTest::addColumn<bool>("navigationOnly");
        QTest::newRow("editor out of reach") << true;
        QTest::newRow("renamed control") << false;
    }

    void selfTestFailures()
    {
        QFETCH(bool, navigationOnly);
        CoordinatorFixture f;
        if (navigationOnly) {
            f.teams.setStatusMessage(u"Busy"_s);
            f.teams.setControlMissing(Control::editStatusButton, true);
        } else {
            f.teams.setControlRenamed(Control::doneButton, true);
        }
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return !c.isBusy(); }));
        QVERIFY(runSelfTest(f, true));
        QCOMPARE(c.isEnabled(), navigationOnly);
        if (navigationOnly) {
            QVERIFY(hasLine(f.log, u"selftest"_s,
                            u"self-test could not navigate to the status editor; not disabling sync"_s));
        } else {
            QCOMPARE(c.state(), AppState::of(Kind::disabled));
            QVERIFY(f.log.texts(u"coordinator"_s).contains(u"status sync disabled"_s));
        }
        QVERIFY(!f.sim.defaults.string(u"lastVerifiedTeamsVersion"_s));
    }

    void debugTickLine()
    {
        CoordinatorFixture f;
        f.source->answer(paused(u"Dreams"_s));
        auto &c = f.create();
        Log::setDebugEnabled(true);
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 1 && !c.isBusy(); }));
        Log::setDebugEnabled(false);
        QVERIFY(hasLine(f.log, u"coordinator"_s,
                        u"[debug] tick: enabled=true source=spotifyLocal playing=false interaction=available "
                        u"override=false owns=false action=doNothing"_s));
    }
};

QTEST_GUILESS_MAIN(PresenceCoordinatorTest)
#include "tst_presencecoordinator.moc"
