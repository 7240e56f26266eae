// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/PollInterval.h"
#include "core/log/Log.h"
#include "core/presence/PresenceSourceError.h"
#include "core/teams/TeamsUI.h"
#include "tests/support/CoordinatorScenario.h"
#include "tests/support/TeamsLockHolder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Kind = AppState::Kind;
using Control = SimTeams::Control;

namespace {

// The expected text is the note sign, the title, "by" and the artist. It has 25 characters for
// Dreams and 28 for The Chain, which are the scalar counts in the expected log lines. Those lines
// quote the first 12 characters and then an ellipsis.
const QString dreams = u"\u266A Dreams by Fleetwood Mac"_s;
const QString chain = u"\u266A The Chain by Fleetwood Mac"_s;

// Stands for a third track, and in staleReadIsNeverWritten for the late answer that must not reach
// Teams.
const QString landslide = u"\u266A Landslide by Fleetwood Mac"_s;

// Runs the self-test until it reports anew: it skips while the Teams lock is
// busy, as it may be with the start-up flyout clean-up on another thread.
bool runSelfTest(CoordinatorFixture &f, bool force)
{
    // Pass force once the Teams version has been verified: an unforced request then runs nothing,
    // lastSelfTest() keeps its value and the wait fails.
    auto &c = *f.coordinator;
    const auto before = c.lastSelfTest();
    return f.runUntil([&] {
        if (c.lastSelfTest() != before)
            return true;
        // The request is repeated in each round in which the coordinator is idle, because a
        // skipped self-test is not made up for by itself.
        if (!c.isBusy())
            c.runSelfTestIfNeeded(force);
        return false;
    });
}

} // namespace

// Each test scripts a source, a simulated Teams and a virtual clock, then lets the coordinator's
// loop run until a condition holds. Queued answers are used up first, and the one given to
// answer() repeats after them. An atRead(n) hook runs during the n-th read, counted from 1, when
// the work of the tick before is done, so hooks are the place to inspect that tick or to change
// Teams for the next. Intervals are measured in virtual seconds.
class PresenceCoordinatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Settings made before create() reach the target during construction, without a call to
    // applySettings(). Until sync is switched on, even refreshSoon() must not lead to a read.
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
        // The first value is the debounce and the second the pause grace, as
        // settingsAndWarningsReachTheTarget shows by changing them to 12 and 60.
        QCOMPARE(c.engine().configuration, (SyncEngine::Configuration{5, 300, 30}));
        c.refreshSoon();
        // This wait is meant to run out; the short limit keeps the negative check brief.
        QVERIFY(!f.runUntil([&] { return f.source->reads() > 0; }, 200));
    }

    // The user's text has to be captured before the app's first write replaces it, since Teams
    // then no longer shows it. Both texts must also be in the stored preferences, from which a
    // later run takes up ownership.
    void firstWriteCapturesTheUsersStatus()
    {
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        c.setEnabled(true);
        // Teams shows the text before the tick has ended, so the wait also asks for the ready
        // state before the books are checked.
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && c.state().kind() == Kind::ready; }));
        QCOMPARE(c.renderedStatus(), dreams);
        QCOMPARE(c.engineState().savedUserStatus, knownStatus(u"In a meeting"_s));
        QCOMPARE(c.engineState().lastWrittenByApp, f.target.lastAppliedStatus());
        QCOMPARE(RestoreStateStore(f.sim.defaults).lastWrittenByApp(), dreams);
        QCOMPARE(RestoreStateStore(f.sim.defaults).savedUserStatus(), knownStatus(u"In a meeting"_s));
        QVERIFY(hasLine(f.log, u"coordinator"_s, u"Teams status updated: \"\u266A Dreams by \u2026\" (25 scalars)"_s));
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    // With a debounce of 20 s, read 1 leads to the write of Dreams and read 2 makes The Chain the
    // pending candidate. Read 3 still finds Dreams in Teams. The Chain may be written 20 s after
    // the first write at the earliest, and the candidate is then cleared.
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
        // Taken during read 2, when the first write is complete and its time has not yet been
        // replaced by that of the second.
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

    // The first column is what the user had and the second what Teams must show after the
    // give-back. They differ where a character cannot be typed into Teams or would not be kept
    // there.
    void pauseGivesTheStatusBack_data()
    {
        QTest::addColumn<std::optional<QString>>("userStatus");
        QTest::addColumn<std::optional<QString>>("givenBack");
        const auto both = [](const QString &text) {
            QTest::newRow(qPrintable(text)) << std::optional(text) << std::optional(text);
        };
        QTest::newRow("user had a status")
            << std::optional<QString>(u"In a meeting"_s) << std::optional<QString>(u"In a meeting"_s);
        // An absent status is a result of its own: giving it back means clearing Teams, and the
        // log line differs accordingly.
        QTest::newRow("user had none") << std::optional<QString>() << std::optional<QString>();
        // The user's own text comes back as it was, blanks and all.
        both(u"Lunch  back at 2"_s);
        both(u"Out —   back Monday ♪"_s);
        // Right-to-left text with two blanks inside must come back unchanged too.
        both(u"בית  home"_s);
        // Only what typing cannot bring into Teams is changed: a character outside the
        // Basic Multilingual Plane, and invisible controls that would steer the editor.
        QTest::newRow("pizza") << std::optional<QString>(u"Lunch 🍕  back"_s)
                               << std::optional<QString>(u"Lunch   back"_s);
        // Teams keeps no blank at the ends of a status, so none is typed there.
        QTest::newRow("blanks at the ends")
            << std::optional<QString>(u"  Lunch  back  "_s) << std::optional<QString>(u"Lunch  back"_s);
        // The zero-width character is dropped and the two ordinary blanks stay. In the pizza row
        // the blank before the emoji and the two after it remain, which makes three.
        QTest::newRow("zero-width") << std::optional<QString>(u"Lunch​  back"_s)
                                    << std::optional<QString>(u"Lunch  back"_s);
    }

    // Read 1 plays and leads to the write, and from read 2 on the track is paused. The app's text
    // stays up for the pause grace of 300 s, and the first Teams operation after that must be the
    // restore. Afterwards neither the engine nor the store may claim ownership.
    void pauseGivesTheStatusBack()
    {
        QFETCH(std::optional<QString>, userStatus);
        QFETCH(std::optional<QString>, givenBack);
        CoordinatorFixture f;
        f.teams.setStatusMessage(userStatus);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(paused(u"Dreams"_s));
        auto &c = f.create();
        TimePoint pausedAt;
        TimePoint givenBackAt;
        // The grace is measured from this read, the first to report the pause; the app's text is
        // still in Teams.
        f.source->atRead(2, [&] {
            pausedAt = f.sim.clock.now();
            QCOMPARE(f.teams.statusMessage(), dreams);
        });
        // During the grace the paused track is known, but there is no text to show for it.
        f.source->atRead(3, [&] {
            QVERIFY(c.currentPresence() && !c.currentPresence()->isPlaying);
            QCOMPARE(c.renderedStatus(), std::nullopt);
        });
        // The restore is the first Teams operation after the pause.
        connect(&c, &PresenceCoordinator::stateChanged, this, [&](const AppState &state) {
            // The two time checks pick the first syncing state after the pause. The one from the
            // first write comes before pausedAt is set, and later ones find givenBackAt filled.
            if (state.kind() == Kind::syncing && pausedAt != TimePoint() && givenBackAt == TimePoint())
                givenBackAt = f.sim.clock.now();
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), givenBack);
        QVERIFY(secondsBetween(pausedAt, givenBackAt) >= 300);
        QCOMPARE(c.engineState().lastWrittenByApp, std::nullopt);
        // Once the text is given back the captured status is forgotten, so the next episode has to
        // capture afresh what the user shows by then.
        QCOMPARE(c.engineState().savedUserStatus, statusNotKnown());
        QCOMPARE(RestoreStateStore(f.sim.defaults).lastWrittenByApp(), std::nullopt);
        QVERIFY(hasLine(f.log, u"coordinator"_s,
                        userStatus ? u"restored the previous Teams status"_s : u"cleared the Teams status"_s));
    }

    // The edit arrives at read 5, while the app still owns Dreams and waits out the grace. Waiting
    // until 400 s goes past the 300 s grace, so a restore that was wrongly still due would have
    // replaced Gym by then.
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

    // The restore can fail because there is no Teams to write to, or because the editor's done
    // button cannot be found. In both rows the app must keep the ownership and try again.
    void failedRestoreIsTriedAgain_data()
    {
        QTest::addColumn<bool>("teamsQuits");
        QTest::newRow("Teams gone when the restore is due") << true;
        QTest::newRow("writing the restored status fails") << false;
    }

    // The fault is set at read 2, after Dreams has been written, and is undone in answer to the
    // state that the failing restore reports: teamsNotRunning brings a launch, recovering brings
    // the button back. The test ends when a later attempt has succeeded and ownership is gone from
    // engine and store.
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

    // The edit is found when the app is about to replace Dreams with The Chain. From then on reads
    // continue but nothing is written, until resumeAfterManualOverride() starts a new episode with
    // the edited text as the user's own.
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
        // Ownership also leaves the store, so a relaunch would not give an old status back over
        // the edit.
        QCOMPARE(RestoreStateStore(f.sim.defaults).lastWrittenByApp(), std::nullopt);
        QVERIFY(hasLine(f.log, u"coordinator"_s, u"manual status edit detected; pausing automatic updates"_s));
        const int reads = f.source->reads();
        // Several more ticks have to pass before an unchanged status proves that writing has
        // stopped.
        QVERIFY(f.runUntil([&] { return f.source->reads() > reads + 3 && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"Lunch"_s);
        // The edited text is reported when it is found; later ticks report the override without a
        // text.
        QCOMPARE(c.state(), AppState::manualOverrideDetected(std::nullopt));

        c.resumeAfterManualOverride();
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == chain && !c.isBusy(); }));
        // Resuming captures Lunch anew. The earlier "In a meeting" is no longer what the user
        // wants back, so the give-back below must end in Lunch.
        QCOMPARE(c.engineState().savedUserStatus, knownStatus(u"Lunch"_s));
        f.source->answer(std::optional<TrackPresence>());
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"Lunch"_s);
    }

    // Clearing the status by hand is an edit like any other as long as Teams kept running. After a
    // Teams launch the same blank is read differently, as teamsRelaunchSettlesOwnership shows.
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

    // The store is filled with what an earlier run would have left, and Teams still shows that
    // run's text. Nothing plays, so the new coordinator must give back Busy, which it knows from
    // the store alone.
    void relaunchGivesTheStatusBack()
    {
        CoordinatorFixture f;
        RestoreStateStore store(f.sim.defaults);
        // This must happen before create(), because ownership is taken up during construction, as
        // the log line checked right after it shows.
        store.setLastWrittenByApp(dreams);
        store.setSavedUserStatus(knownStatus(u"Busy"_s));
        f.teams.setStatusMessage(dreams);
        auto &c = f.create();
        QVERIFY(hasLine(
            f.log, u"coordinator"_s,
            u"resuming ownership of a status written before relaunch: \"\u266A Dreams by \u2026\" (25 scalars)"_s));
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"Busy"_s);
        QCOMPARE(store.lastWrittenByApp(), std::nullopt);
    }

    // The last column is how much one read adds to the failure count: 1 where the source could not
    // be reached or understood, 0 where trying again does not help or nothing is wrong.
    void sourceErrors_data()
    {
        QTest::addColumn<PresenceSourceError>("error");
        QTest::addColumn<AppState>("state");
        QTest::addColumn<int>("failures");
        const auto unreachable = [](const QString &text) { return AppState::spotifyUnreachable(text); };
        QTest::newRow("permissions") << PresenceSourceError::permissionsMissing(u"user-read"_s)
                                     << AppState::spotifyPermissionMissing(u"user-read"_s) << 0;
        QTest::newRow("network") << PresenceSourceError::network(u"offline"_s) << unreachable(u"offline"_s) << 1;
        QTest::newRow("service with message")
            << PresenceSourceError::serviceError(500, u"oops"_s) << unreachable(u"oops"_s) << 1;
        // Without a message from the service, the HTTP status takes its place in the text shown.
        QTest::newRow("service without message")
            << PresenceSourceError::serviceError(503, std::nullopt) << unreachable(u"Spotify returned HTTP 503"_s) << 1;
        QTest::newRow("apple event") << PresenceSourceError::appleEventFailure(-1712, u"timeout"_s)
                                     << unreachable(u"Apple Event error -1712: timeout"_s) << 1;
        // Fractions of a second are cut off, not rounded: 5.9 is shown as 5s.
        QTest::newRow("timed out") << PresenceSourceError::timedOut(5.9)
                                   << unreachable(u"Spotify did not answer within 5s"_s) << 1;
        QTest::newRow("parse") << PresenceSourceError::parseFailure(u"x"_s)
                               << unreachable(u"unreadable answer from Spotify: x"_s) << 1;
        QTest::newRow("not authorized") << PresenceSourceError::notAuthorized()
                                        << AppState::of(Kind::spotifyDisconnected) << 0;
        QTest::newRow("expired") << PresenceSourceError::authorizationExpired()
                                 << AppState::of(Kind::spotifyAuthExpired) << 0;
        // A player that is not running counts as nothing playing, not as a failure.
        QTest::newRow("app not running") << PresenceSourceError::appNotRunning() << AppState::of(Kind::noPlayback) << 0;
        QTest::newRow("automation denied")
            << PresenceSourceError::automationPermissionDenied() << AppState::of(Kind::spotifyAutomationDenied) << 0;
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
        // The count is compared with the reads actually made, as there may be more than two. A
        // network error read twice gives 1 * 2 = 2, a missing permission 0 * 2 = 0.
        QCOMPARE(c.consecutiveFailures(), failures * f.source->reads());
        QCOMPARE(c.currentPresence(), std::nullopt);
    }

    // After one good read all later ones end as cancelled. They must leave the state, the last
    // known track and the log as they were, since a cancelled read says nothing about the player.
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

    // Sync goes off while read 2 is under way, and the answer to that read is The Chain. It must
    // be dropped, and the user's status comes back without another read.
    void switchingOffDuringAReadWritesNothing()
    {
        CoordinatorFixture f;
        // Without a debounce The Chain would be written at once if its answer were accepted, so
        // the delay cannot hide the mistake.
        f.settings.setDebounce(0);
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(playing(u"The Chain"_s));
        auto &c = f.create();
        f.source->atRead(2, [&] { c.setEnabled(false); });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return c.state().kind() == Kind::disabled && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
        // The final status alone would not reveal a wrong write that was given back afterwards;
        // the number of updates does.
        QCOMPARE(f.log.texts(u"coordinator"_s).filter(u"Teams status updated"_s).size(), 1);
        QCOMPARE(f.source->reads(), 2);
    }

    // The gap is the time to the next read with a poll interval of 5 s. A rate limit of 120 s
    // gives 121, one second beyond the time asked for. A missing login gives 30, a closed player
    // 15, and a network error the set 5.
    void pacing_data()
    {
        QTest::addColumn<PresenceSourceError>("error");
        QTest::addColumn<double>("gap");
        QTest::newRow("rate limited 120 s at poll 5") << PresenceSourceError::rateLimited(120) << 121.0;
        QTest::newRow("not connected") << PresenceSourceError::notAuthorized() << 30.0;
        QTest::newRow("spotify not running means nothing playing") << PresenceSourceError::appNotRunning() << 15.0;
        QTest::newRow("unreachable") << PresenceSourceError::network(u"x"_s) << 5.0;
    }

    // The list of times counts from 0, so the gap checked lies between the second read and the
    // third.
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
        // Give or take the moments the calls into Teams take.
        QVERIFY2(qAbs(secondsBetween(times[1], times[2]) - gap) < 0.1,
                 qPrintable(QString::number(secondsBetween(times[1], times[2]))));
    }

    // A source that announces its changes is read while idle only as a backstop; a change still ends the wait.
    void anAnnouncingSourceIsPolledRarelyWhileIdle()
    {
        // The poll interval of 3 s must not govern the idle gap here: with an announcing source
        // the wait is announcedIdleInterval. pollNow() stands in for the announcement, and the
        // track has to reach Teams without that long wait being sat out.
        CoordinatorFixture f;
        f.settings.setPollInterval(3);
        f.source->setAnnouncesChanges(true);
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 3; }));
        const auto &times = f.source->readTimes();
        QVERIFY2(qAbs(secondsBetween(times[1], times[2]) - PresenceCoordinator::announcedIdleInterval) < 0.1,
                 qPrintable(QString::number(secondsBetween(times[1], times[2]))));
        f.source->answer(playing(u"Dreams"_s));
        c.pollNow();
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A Dreams by Fleetwood Mac"_s; }));
        // Playing, it is read at the set pace.
        const int reads = f.source->reads();
        // Two further reads make sure that the last gap lies between reads made while the track
        // plays, not across the idle wait.
        QVERIFY(f.runUntil([&] { return f.source->reads() >= reads + 2; }));
        QVERIFY(secondsBetween(times[times.size() - 2], times.last()) < 3.5);
    }

    // A player's change signal: the wait ends at once; a read in flight is
    // left to finish and the next one follows straight after it.
    void pollNowEndsTheWait()
    {
        // Reads 1 and 2 are answered at once, read 3 is held, and reads 4 and 5 follow. One
        // pollNow() falls into the wait after read 1, the other into read 3, where it must be
        // remembered until that read is finished.
        CoordinatorFixture f;
        f.settings.setPollInterval(20);
        f.source->queue(playing(u"Dreams"_s));
        f.source->queue(playing(u"Dreams"_s));
        f.source->queue(ScriptedSource::Held{});
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        int ticks = 0;
        // The call is posted to the event loop instead of being made here, so it arrives after the
        // signal's handlers have returned and not in the middle of the tick's end.
        connect(&c, &PresenceCoordinator::tickFinished, &c, [&] {
            if (++ticks == 1)
                QTimer::singleShot(0, &c, [&] { c.pollNow(); });
        });
        f.source->atRead(3, [&] { c.pollNow(); });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->isHolding(); }));
        // This wait is meant to run out: pollNow() must not cancel a read that has begun.
        QVERIFY2(!f.runUntil([&] { return !f.source->isHolding(); }, 100), "the read in flight was cut short");
        f.source->release(playing(u"Dreams"_s));
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 5; }));
        const auto &times = f.source->readTimes();
        // Reads 1 and 3 are each followed by a tick's work, never by the 20 s wait.
        QVERIFY2(secondsBetween(times[0], times[1]) < 10, "the wait was not ended");
        // No request came after read 2, so the full 20 s apply; the same holds after read 4. Each
        // pollNow() therefore shortens one wait and leaves no lasting effect.
        QVERIFY(secondsBetween(times[1], times[2]) > 19.9);
        QVERIFY2(secondsBetween(times[2], times[3]) < 10, "no read followed the one in flight");
        QVERIFY(secondsBetween(times[3], times[4]) > 19.9);
    }

    // Although a track plays and the poll interval is 5 s, reads are 15 s apart while there is no
    // Teams to write to.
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
        QVERIFY(qAbs(secondsBetween(f.source->readTimes()[1], f.source->readTimes()[2]) - 15.0) < 0.1);
    }

    // Reads 1 and 2 end in failed writes, read 3 in a good one, and from read 4 on the button is
    // missing again. The second series therefore starts at 1 and reaches 4, at which point the
    // coordinator switches sync off by itself.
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
        // A new track is needed as well as the fault: with Dreams already in place there would be
        // nothing to write, and so no failure.
        f.source->atRead(4, [&] {
            QCOMPARE(f.teams.statusMessage(), dreams);
            f.teams.setControlRenamed(Control::doneButton, true);
            f.source->answer(playing(u"The Chain"_s));
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return !c.isEnabled() && !c.isBusy(); }));
        const QStringList lines = f.log.texts(u"coordinator"_s);
        // "1 in a row" appears in both series and so twice, while "3 in a row" is reached in the
        // second series alone.
        QCOMPARE(lines.count(u"selector 'doneButton' not found (1 in a row); retrying"_s), 2);
        QCOMPARE(lines.count(u"selector 'doneButton' not found (3 in a row); retrying"_s), 1);
        QVERIFY(lines.contains(u"selector 'doneButton' missing 4 times in a row; pausing automatic updates"_s));
        QVERIFY(f.states.contains(AppState::of(Kind::recovering)));
        // The give-back after the pause keeps the reason in view.
        QCOMPARE(c.state(), AppState::teamsSelectorsChanged(u"Could not find 'doneButton'."_s));
        // The pause starts the count anew, so switching sync on again does not begin one failure
        // short of the limit.
        QCOMPARE(c.consecutiveTeamsFailures(), 0);
    }

    // Before giving back, the app checks whether Teams still shows its text. If not, the user's
    // newer text stays.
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
        // The helper waits for the give-back to end, so the checks below see the final state and
        // no Teams surface may still be open.
        QVERIFY(f.disable());
        QCOMPARE(f.teams.statusMessage(), handEdit ? u"Gym"_s : u"In a meeting"_s);
        QCOMPARE(c.currentPresence(), std::nullopt);
        QCOMPARE(c.renderedStatus(), std::nullopt);
        // The line about not restoring has to appear in the hand-edit row and be absent from the
        // other.
        QCOMPARE(hasLine(f.log, u"coordinator"_s, u"not restoring: Teams no longer shows the status this app wrote"_s),
                 handEdit);
        QVERIFY(hasLine(f.log, u"coordinator"_s, u"isEnabled true -> false"_s));
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    // With sync off nothing else would finish it: a give-back that fails is tried again a few times,
    // and one that never works keeps the ownership for the next start.
    void failedGiveBack_data()
    {
        QTest::addColumn<bool>("healsAfterTheFirstTry");
        QTest::newRow("Teams heals: given back on a retry") << true;
        QTest::newRow("Teams stays broken: owed to the next start") << false;
    }

    // The done button is renamed before sync goes off, so the first give-back fails. In one row
    // the retry 30 s later succeeds; in the other every try fails, and the app's text stays in
    // Teams with its ownership on record.
    void failedGiveBack()
    {
        QFETCH(bool, healsAfterTheFirstTry);
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && !c.isBusy(); }));
        f.teams.setControlRenamed(Control::doneButton, true);
        const auto retrying = u"the status could not be given back; trying again in 30 s"_s;
        // The retry's first press finds Teams whole.
        if (healsAfterTheFirstTry) {
            // A press of the profile button after the retry line was logged belongs to the second
            // try. Healing Teams at that moment leaves the first try failed and lets the second
            // succeed.
            f.teams.setActivationHook([&](Control which) {
                if (which == Control::profileButton && hasLine(f.log, u"coordinator"_s, retrying))
                    f.teams.setControlRenamed(Control::doneButton, false);
            });
        }
        const TimePoint switchedOff = f.sim.clock.now();
        QVERIFY(f.disable());
        // The line is written before each retry. One line therefore means two tries, and two lines
        // mean three, after which the coordinator gives up.
        QCOMPARE(f.log.texts(u"coordinator"_s).count(retrying), healsAfterTheFirstTry ? 1 : 2);
        QVERIFY(secondsBetween(switchedOff, f.sim.clock.now()) >= 30);
        QCOMPARE(c.state(), AppState::of(AppState::Kind::disabled));
        if (healsAfterTheFirstTry) {
            QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
            QCOMPARE(c.engineState().lastWrittenByApp, std::nullopt);
            return;
        }
        QCOMPARE(f.teams.statusMessage(), dreams);
        QCOMPARE(c.engineState().lastWrittenByApp, dreams);
        // The user's text has to stay in the store along with the ownership; without it a later
        // run could not give it back.
        QCOMPARE(RestoreStateStore(f.sim.defaults).savedUserStatus(), knownStatus(u"In a meeting"_s));

        // Once Teams can be written again, the next start gives the status back.
        f.teams.setControlRenamed(Control::doneButton, false);
        // Nothing plays any more, so the text still in Teams is due to be given back and not to be
        // renewed.
        f.source->answer(std::optional<TrackPresence>());
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"In a meeting"_s && !c.isBusy(); }));
    }

    // The second call must neither log again nor start another loop beside the first.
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
        // Two loops would place their reads between each other or at the same moment. The regular
        // gap of 9 s rules out the first and the check below the second.
        QVERIFY(qAbs(secondsBetween(times[1], times[2]) - 9.0) < 0.1);
        QVERIFY(times[0] != times[1]);
    }

    // Teams quits during read 2 and comes back during read 4 with a different text. Because the
    // app keeps its ownership while Teams is away, it sees that text as a hand edit and does not
    // capture or overwrite it.
    void teamsQuitAndLaunch()
    {
        CoordinatorFixture f;
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        f.source->atRead(2, [&] {
            // Another program starting at the same moment must not be taken for Teams; at read 3
            // there is still no known process ID.
            f.sim.desktop.startProcess(
                {0, u"/Applications/Other.app"_s, u"com.example.other"_s, std::nullopt, nullptr});
            f.teams.quit();
        });
        f.source->atRead(3, [&] { QCOMPARE(c.knownTeamsPID(), std::nullopt); });
        // The edit is made before the launch, so Teams shows Lunch from the first time the app
        // reads it again.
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
        QCOMPARE(f.log.texts(u"accessibility"_s).count(u"Teams restart detected; resetting accessibility observer"_s),
                 2);
    }

    // A passed self-test stores the Teams version it ran against. As long as that version stays,
    // an unforced request does nothing, and force runs the test regardless.
    void selfTestOncePerVersion()
    {
        CoordinatorFixture f;
        auto &c = f.create();
        QVERIFY(runSelfTest(f, false));
        QVERIFY(c.lastSelfTest()->passed());
        QCOMPARE(f.sim.defaults.string(u"lastVerifiedTeamsVersion"_s), u"25122.1.0"_s);

        const auto first = c.lastSelfTest()->startedAt;
        // Runs are told apart by their start time, so the clock has to move on before the next one
        // could begin.
        f.sim.clock.advance(60);
        c.runSelfTestIfNeeded(false);
        QVERIFY(f.runUntil([&] { return !c.isBusy(); }));
        QCOMPARE(c.lastSelfTest()->startedAt, first);
        QVERIFY(runSelfTest(f, true));
        QVERIFY(c.lastSelfTest()->startedAt != first);
    }

    // The lock is held for the inner block. The skipped self-test must leave no result and store
    // no version, otherwise later requests would take this Teams for verified.
    void selfTestWaitsForABusyTeams()
    {
        CoordinatorFixture f;
        auto &c = f.create();
        {
            TeamsLockHolder busy;
            c.runSelfTestIfNeeded(false);
            QVERIFY(f.runUntil(
                [&] { return hasLine(f.log, u"selftest"_s, u"Teams is busy; skipping the self-test for now"_s); }));
        }
        QVERIFY(f.runUntil([&] { return !c.isBusy(); }));
        QCOMPARE(c.lastSelfTest(), std::nullopt);
        QVERIFY(!f.sim.defaults.string(u"lastVerifiedTeamsVersion"_s));
    }

    // An editor that could not be reached says nothing about the controls inside it, so sync stays
    // on. A control found missing in the open editor means that writes would fail, so sync goes
    // off.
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
        // The first tick has to end before the self-test is requested, since runSelfTest() waits
        // for an idle coordinator anyway.
        QVERIFY(f.runUntil([&] { return !c.isBusy(); }));
        QVERIFY(runSelfTest(f, true));
        QCOMPARE(c.isEnabled(), navigationOnly);
        if (navigationOnly) {
            QVERIFY(hasLine(f.log, u"selftest"_s,
                            u"self-test could not navigate to the status editor; not disabling sync"_s));
        } else {
            QCOMPARE(c.state(), AppState::teamsSelectorsChanged(u"Missing: doneButton."_s));
            QVERIFY(f.log.texts(u"coordinator"_s).contains(u"status sync disabled"_s));
        }
        // A failed run of either kind leaves the version unverified, so the self-test is not
        // skipped the next time it is due.
        QVERIFY(!f.sim.defaults.string(u"lastVerifiedTeamsVersion"_s));
    }

    void switchingOffAndOnDuringAFailingRead_data()
    {
        QTest::addColumn<bool>("owning");
        QTest::newRow("nothing to give back") << false;
        QTest::newRow("the app's text to give back") << true;
    }

    // Sync goes off and on again inside one read, before the old loop can notice. The old loop
    // must still give back what it owns, and it must neither stop the new one nor be kept alive
    // beside it.
    void switchingOffAndOnDuringAFailingRead()
    {
        QFETCH(bool, owning);
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        if (owning)
            f.source->queue(playing(u"Dreams"_s));
        f.source->answer(PresenceSourceError::network(u"offline"_s));
        auto &c = f.create();
        // In the owning row the switch comes at read 2, when Dreams is in Teams; in the other at
        // read 1, before anything has been written.
        f.source->atRead(owning ? 2 : 1, [&] {
            c.setEnabled(false);
            c.setEnabled(true);
        });
        c.setEnabled(true);
        // Reads beyond the interrupted one prove that the loop started by the second call is
        // running.
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 4 && !c.isBusy(); }));
        QVERIFY(c.isEnabled());
        // Switching off gave the status back; the new loop goes on polling.
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
        QCOMPARE(c.state(), AppState::spotifyUnreachable(u"offline"_s));
        QCOMPARE(c.engineState().lastWrittenByApp, std::nullopt);
    }

    void staleReadIsNeverWritten_data()
    {
        QTest::addColumn<bool>("switchSource");
        QTest::newRow("new source") << true;
        QTest::newRow("switched off") << false;
    }

    // A read is held open while the source is changed or sync goes off. It has to end without its
    // answer, and Landslide, which arrives afterwards, must be ignored.
    void staleReadIsNeverWritten()
    {
        QFETCH(bool, switchSource);
        CoordinatorFixture f;
        TeamsActivity activity(f.teams);
        // A debounce could hold Landslide back long enough for the test to pass by chance.
        f.settings.setDebounce(0);
        f.source->queue(playing(u"Dreams"_s));
        f.source->queue(ScriptedSource::Held());
        f.source->answer(playing(u"Dreams"_s));
        auto next = std::make_shared<ScriptedSource>(f.sim.clock, PresenceSourceKind::spotifyWebAPI);
        next->answer(playing(u"The Chain"_s));
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->isHolding(); }));
        if (switchSource)
            c.setSource(next);
        else
            c.setEnabled(false);
        // The stale read ends as cancelled, without waiting for its answer.
        QVERIFY(f.runUntil([&] { return !f.source->isHolding(); }, 2000));
        // The late answer is delivered on purpose after the read has ended.
        f.source->release(playing(u"Landslide"_s));
        if (switchSource)
            QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == chain && !c.isBusy(); }));
        else
            QVERIFY(f.runUntil([&] { return c.state().kind() == Kind::disabled && !c.isBusy(); }));
        // The record of committed texts is checked because a stale write could already have been
        // replaced in the final status.
        QVERIFY(!activity.committed().contains(landslide));
        QVERIFY(f.log.texts(u"spotify"_s).isEmpty());
    }

    // A write that Teams took although the app could not confirm it.
    void unconfirmedWriteIsNeverTakenForTheUsers_data()
    {
        QTest::addColumn<bool>("ownedBefore");
        QTest::newRow("first write of the episode") << false;
        QTest::newRow("a later write") << true;
    }

    // Teams accepts a text, but the app cannot read it back. Once Teams is readable again the app
    // must recognise that text as its own, or it would capture it as the user's status or report a
    // hand edit. The give-back at the end proves that "In a meeting" was kept throughout.
    void unconfirmedWriteIsNeverTakenForTheUsers()
    {
        QFETCH(bool, ownedBefore);
        // Read by a handler that lives as long as the fixture, so declared before it.
        bool relaunched = false;
        CoordinatorFixture f;
        TeamsActivity activity(f.teams);
        f.settings.setDebounce(0);
        f.teams.setStatusMessage(u"In a meeting"_s);
        // With Dreams written first, the unconfirmed write is the second one. The app then owns
        // one text while Teams shows another that is also the app's.
        const int unknownWrite = ownedBefore ? 2 : 1;
        if (ownedBefore)
            f.source->queue(playing(u"Dreams"_s));
        f.source->queue(playing(u"The Chain"_s));
        f.source->queue(playing(u"The Chain"_s));
        f.source->answer(paused(u"The Chain"_s));
        auto &c = f.create();
        f.source->atRead(unknownWrite, [&] { loseTheNextReadBack(f.teams, activity); });
        // Teams goes away before the next tick can check, and is back soon after.
        f.source->atRead(unknownWrite + 1, [&] {
            restoreTheReadout(f.teams, activity);
            f.teams.quit();
            // The handler brings Teams back the first time the coordinator tries to work with it
            // or reports it gone. The flag prevents a second launch on later states.
            connect(&c, &PresenceCoordinator::stateChanged, &c, [&](const AppState &state) {
                if (!relaunched && (state.kind() == Kind::syncing || state.kind() == Kind::teamsNotRunning)) {
                    relaunched = true;
                    f.teams.launch();
                }
            });
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !c.isBusy(); }));
        QVERIFY(relaunched);
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
        // The whole history of states is searched, because an override reported for one tick would
        // not show in the final state.
        for (const AppState &state : std::as_const(f.states))
            QVERIFY2(state.kind() != Kind::manualOverrideDetected,
                     qPrintable(state.detail(f.sim.clock.now()).value_or(QString())));
        QVERIFY(
            hasLine(f.log, u"coordinator"_s,
                    u"Teams took a status whose write was not confirmed: \"\u266A The Chain \u2026\" (28 scalars)"_s));
    }

    // The write's outcome is still open when the first coordinator goes. What the second one knows
    // about it comes from the stored preferences, and from those it has to find the text in Teams
    // to be its own and give back the user's.
    void unconfirmedWriteSurvivesAnAppRelaunch()
    {
        CoordinatorFixture f;
        TeamsActivity activity(f.teams);
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->answer(std::optional<TrackPresence>());
        auto &c = f.create();
        f.source->atRead(1, [&] { loseTheNextReadBack(f.teams, activity); });
        // Minimised, Teams cannot be checked before the app quits.
        f.source->atRead(2, [&] {
            restoreTheReadout(f.teams, activity);
            f.teams.setAllMinimized(true);
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 2 && !c.isBusy(); }));

        // The coordinator is destroyed while still enabled, as when the app quits, and while the
        // window is minimised, so the write cannot have been checked before.
        f.coordinator.reset();
        f.teams.setAllMinimized(false);
        auto &relaunched = f.create();
        relaunched.setEnabled(true);
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !relaunched.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
    }

    void unconfirmedWriteWaitsUntilTeamsMayBeTouched_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("minimised") << u"minimised"_s;
        QTest::newRow("sign-in") << u"sign-in"_s;
        QTest::newRow("user in Teams") << u"frontmost"_s;
    }

    // The check of an unconfirmed write means opening menus in Teams. While the window is
    // minimised, a sign-in is showing or the user is working there, the check has to wait and the
    // open question must not be lost.
    void unconfirmedWriteWaitsUntilTeamsMayBeTouched()
    {
        QFETCH(QString, situation);
        CoordinatorFixture f;
        TeamsActivity activity(f.teams);
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(paused(u"Dreams"_s));
        f.source->queue(playing(u"Dreams"_s));
        auto &c = f.create();
        f.source->atRead(1, [&] { loseTheNextReadBack(f.teams, activity); });
        int pressesWhileAway = -1;
        f.source->atRead(2, [&] {
            restoreTheReadout(f.teams, activity);
            if (situation == u"minimised")
                f.teams.setAllMinimized(true);
            else if (situation == u"sign-in")
                f.teams.setWindows({{u"Sign in to Microsoft Teams"_s, false}});
            else
                f.sim.desktop.activate(*f.teams.pid());
            // Taken after the situation is set up, so presses made by the first write do not
            // count.
            pressesWhileAway = activity.menuPresses();
        });
        // Several ticks have passed since read 2 without one menu press. Then Teams gets its
        // normal window back and leaves the foreground, which clears all three situations at once.
        f.source->atRead(6, [&] {
            QCOMPARE(activity.menuPresses(), pressesWhileAway);
            if (situation == u"minimised")
                QVERIFY(f.teams.windows().first().minimized);
            f.teams.setWindows({{SimTeams::mainWindowTitle(), false}});
            f.sim.desktop.activate(0);
        });
        c.setEnabled(true);
        // Once Teams may be touched, the write is found in place and the user's status comes back after the pause.
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !c.isBusy(); }));
        QVERIFY(
            hasLine(f.log, u"coordinator"_s,
                    u"Teams took a status whose write was not confirmed: \"\u266A Dreams by \u2026\" (25 scalars)"_s));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
    }

    // After a launch Teams may not have loaded the status yet. A blank is therefore no edit and
    // leads to a fresh write, whereas a different text is one and stays.
    void teamsRelaunchSettlesOwnership_data()
    {
        QTest::addColumn<std::optional<QString>>("shownAfterLaunch");
        QTest::addColumn<bool>("handEdit");
        QTest::newRow("the app's text") << std::optional<QString>(dreams) << false;
        QTest::newRow("no message yet") << std::optional<QString>() << false;
        QTest::newRow("another text") << std::optional<QString>(u"Lunch"_s) << true;
    }

    void teamsRelaunchSettlesOwnership()
    {
        QFETCH(std::optional<QString>, shownAfterLaunch);
        QFETCH(bool, handEdit);
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        // Quit, new text and launch all fall into read 2, so the first look at Teams afterwards is
        // the one that settles ownership.
        f.source->atRead(2, [&] {
            f.teams.quit();
            f.teams.setStatusMessage(shownAfterLaunch);
            f.teams.launch();
            f.source->answer(playing(u"The Chain"_s));
        });
        c.setEnabled(true);
        if (handEdit) {
            QVERIFY(f.reached(AppState::manualOverrideDetected(u"Lunch"_s)));
            QCOMPARE(f.teams.statusMessage(), u"Lunch"_s);
            return;
        }
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == chain && !c.isBusy(); }));
        // The fresh write must not capture again: neither the blank nor the app's own text may
        // replace the user's status.
        QCOMPARE(c.engineState().savedUserStatus, knownStatus(u"In a meeting"_s));
        f.source->answer(std::optional<TrackPresence>());
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
        QVERIFY(!f.states.contains(AppState::manualOverrideDetected(std::nullopt)));
    }

    // Source reads succeed throughout while writes fail. The wait therefore has to grow because of
    // the Teams failures alone, and the state moves from recovering to a lasting fault at the
    // third one.
    void teamsFailuresBackOffAndEscalate()
    {
        CoordinatorFixture f;
        f.settings.setPollInterval(3);
        // Far more failures than the test has ticks, so writing stays broken until the hook at
        // read 6 sets the number to 0.
        f.teams.setDoneFailures(1000);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        QList<double> finishedAt;
        QList<AppState> stateAfterTick;
        connect(&c, &PresenceCoordinator::tickFinished, &c, [&] {
            finishedAt.append(f.now());
            stateAfterTick.append(c.state());
        });
        f.source->atRead(6, [&] { f.teams.setDoneFailures(0); });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 7 && !c.isBusy(); }));
        QList<double> waits;
        // Pairs the end of tick i with the start of the read after it, which leaves out the time
        // the tick itself took. Rounding to milliseconds allows an exact comparison.
        for (int i = 0; i + 1 < f.source->reads() && i < finishedAt.size(); ++i)
            waits.append(
                std::round((secondsBetween(VirtualClock::defaultStart(), f.source->readTimes()[i + 1]) - finishedAt[i])
                           * 1000)
                / 1000);
        // Each failed write doubles the wait, although every source read succeeds; a write that works resets it.
        QCOMPARE(waits.mid(0, 6), (QList<double>{3, 6, 12, 24, 48, 3}));
        // Failures 1 and 2 give recovering, 3 to 5 the unavailable state, and the write that works
        // in tick 6 gives ready.
        QCOMPARE(stateAfterTick.mid(0, 6),
                 (QList<AppState>{AppState::of(Kind::recovering), AppState::of(Kind::recovering),
                                  AppState::of(Kind::teamsAccessibilityTreeUnavailable),
                                  AppState::of(Kind::teamsAccessibilityTreeUnavailable),
                                  AppState::of(Kind::teamsAccessibilityTreeUnavailable), AppState::of(Kind::ready)}));
        QCOMPARE(f.teams.statusMessage(), dreams);
    }

    // A negative number means that nothing may be written in the 60 s observed. With the user in
    // Teams a write is allowed after 30 s at the earliest.
    void teamsMayNotBeTouched_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<double>("firstWriteAfter");
        QTest::newRow("minimised") << u"minimised"_s << -1.0;
        QTest::newRow("sign-in") << u"sign-in"_s << -1.0;
        QTest::newRow("user in Teams") << u"frontmost"_s << 30.0;
    }

    void teamsMayNotBeTouched()
    {
        QFETCH(QString, situation);
        QFETCH(double, firstWriteAfter);
        CoordinatorFixture f;
        TeamsActivity activity(f.teams);
        f.teams.setStatusMessage(u"In a meeting"_s);
        if (situation == u"minimised")
            f.teams.setAllMinimized(true);
        else if (situation == u"sign-in")
            f.teams.setWindows({{u"Sign in to Microsoft Teams"_s, false}});
        else
            f.sim.desktop.activate(*f.teams.pid());
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.now() > 60 && !c.isBusy(); }));
        if (firstWriteAfter < 0) {
            QCOMPARE(activity.menuPresses(), 0);
            QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
            // Holding back is not a fault, so the state stays ready.
            QCOMPARE(c.state(), AppState::of(Kind::ready));
            if (situation == u"minimised")
                QVERIFY(f.teams.windows().first().minimized);
        } else {
            QCOMPARE(f.teams.statusMessage(), dreams);
            QVERIFY(*c.engineState().lastWriteAt >= addSeconds(VirtualClock::defaultStart(), firstWriteAfter));
        }
    }

    // Three tracks are written one after the other without a pause. The user's status is captured
    // before the first; capturing again at the second would save Dreams as the user's text and
    // give that back.
    void oneEpisodeCapturesTheUsersStatusOnce()
    {
        CoordinatorFixture f;
        f.settings.setDebounce(0);
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->queue(playing(u"The Chain"_s));
        f.source->queue(playing(u"Landslide"_s));
        f.source->answer(std::optional<TrackPresence>());
        auto &c = f.create();
        f.source->atRead(4, [&] {
            QCOMPARE(f.teams.statusMessage(), landslide);
            QCOMPARE(RestoreStateStore(f.sim.defaults).savedUserStatus(), knownStatus(u"In a meeting"_s));
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
        // All three tracks must really have been written, otherwise the single capture would prove
        // little.
        QCOMPARE(f.log.texts(u"coordinator"_s).filter(u"Teams status updated"_s).size(), 3);
    }

    // Settings changed after construction take effect with applySettings(), not before, for the
    // engine and the target alike. The missing checkbox must not stop the write; it leads to a
    // warning.
    void settingsAndWarningsReachTheTarget()
    {
        CoordinatorFixture f;
        f.teams.setControlMissing(Control::showWhenMessagedCheckbox, true);
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        f.settings.setDebounce(12);
        f.settings.setPauseGrace(60);
        f.settings.setClearAfter(u"1 hour"_s);
        f.settings.setShowWhenMessaged(false);
        QCOMPARE(c.engine().configuration, (SyncEngine::Configuration{5, 300, 30}));
        c.applySettings();
        QCOMPARE(c.engine().configuration, (SyncEngine::Configuration{12, 60, 30}));
        QCOMPARE(f.target.clearAfter(), u"1 hour"_s);
        QVERIFY(!f.target.showWhenMessaged());
        QSignalSpy warnings(&c, &PresenceCoordinator::lastWarningsChanged);
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && !c.isBusy(); }));
        QCOMPARE(f.teams.clearAfter(), u"1 hour"_s);
        QCOMPARE(c.lastWarnings(), QStringList{u"Could not find the 'Show when people message me' checkbox."_s});
        // The warnings are announced once for this write.
        QCOMPARE(warnings.size(), 1);
    }

    void debugTickLine()
    {
        CoordinatorFixture f;
        f.source->answer(paused(u"Dreams"_s));
        auto &c = f.create();
        // The switch is static and so shared by the whole process; it is turned off again after
        // the tick so that later tests do not log debug lines.
        Log::setDebugEnabled(true);
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() >= 1 && !c.isBusy(); }));
        Log::setDebugEnabled(false);
        // The paused track was not written by the app, so there is nothing owned to give back and
        // the tick decides to do nothing.
        QVERIFY(hasLine(f.log, u"coordinator"_s,
                        u"[debug] tick: enabled=true source=spotifyLocal playing=false interaction=available "
                        u"override=false owns=false action=doNothing"_s));
    }
};

// Runs the slots with a QCoreApplication, whose event loop serves the posted calls and queued
// work, and needs no display.
QTEST_GUILESS_MAIN(PresenceCoordinatorTest)
#include "tst_presencecoordinator.moc"
