// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The user's own status comes back, and their hand edits stand, through the
// timings that interrupt a write or a give-back: a quit, a relaunch, a lost
// read-back, a busy Teams.
#include "core/coordinator/UnconfirmedRestore.h"
#include "core/presence/PresenceTargetError.h"
#include "tests/support/CoordinatorScenario.h"
#include "tests/support/TeamsLockHolder.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Kind = AppState::Kind;
using Control = SimTeams::Control;

namespace {

const QString dreams = u"\u266A Dreams by Fleetwood Mac"_s;
const QString chain = u"\u266A The Chain by Fleetwood Mac"_s;
const QString landslide = u"\u266A Landslide by Fleetwood Mac"_s;

void relaunchTeamsShowingNothing(SimTeams &teams)
{
    teams.quit();
    teams.setStatusMessage(std::nullopt);
    teams.launch();
}

bool reportedAHandEdit(const CoordinatorFixture &f)
{
    return std::any_of(f.states.cbegin(), f.states.cend(),
                       [](const AppState &state) { return state.kind() == Kind::manualOverrideDetected; });
}

} // namespace

class UsersStatusKeptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The app dies while Teams saves its text: what it had stored by then is
    // enough for the next run to give the user's status back.
    void dyingInMidWriteStillGivesTheStatusBack()
    {
        CoordinatorFixture f;
        TeamsActivity activity(f.teams);
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        QHash<QString, DefaultsValue> storedAtDone;
        activity.onDone([&] { storedAtDone = f.sim.defaults.storedValues(); });
        f.create().setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && !f.coordinator->isBusy(); }));

        f.coordinator.reset();
        f.sim.defaults.replaceStoredValues(storedAtDone);
        activity.onDone({});
        f.source->answer(std::optional<TrackPresence>());
        auto &relaunched = f.create();
        relaunched.setEnabled(true);
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !relaunched.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
    }

    // Teams quits while the status is given back at switch-off; with syncing
    // still off, Teams' return or the app's next start finishes the give-back.
    void aGiveBackOwedAtSwitchOffIsFinishedLater_data()
    {
        QTest::addColumn<bool>("appRestarts");
        QTest::newRow("Teams comes back") << false;
        QTest::newRow("the app starts again") << true;
    }
    void aGiveBackOwedAtSwitchOffIsFinishedLater()
    {
        QFETCH(bool, appRestarts);
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        f.create().setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && !f.coordinator->isBusy(); }));
        f.teams.setQuitOnActivation(Control::profileButton);
        QVERIFY(f.disable());
        QVERIFY(!f.teams.isRunning());
        QCOMPARE(f.teams.statusMessage(), dreams);

        f.teams.setQuitOnActivation(std::nullopt);
        if (appRestarts) {
            f.coordinator.reset();
            f.teams.launch();
            f.create();
        } else {
            f.teams.launch();
        }
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"In a meeting"_s && !f.coordinator->isBusy(); }));
        QVERIFY(!f.coordinator->isEnabled());
        QCOMPARE(f.coordinator->state(), AppState::of(Kind::disabled));
        QCOMPARE(RestoreStateStore(f.sim.defaults).lastWrittenByApp(), std::nullopt);
    }

    // The user cleared the status before switching off: nothing is owed back,
    // not even over a relaunched Teams that shows nothing, and switching on
    // again finds their edit.
    void aHandEditBeforeTheSwitchOffIsOwedNothing()
    {
        CoordinatorFixture f;
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->answer(playing(u"Dreams"_s));
        f.create().setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && !f.coordinator->isBusy(); }));
        f.teams.setStatusMessage(std::nullopt);
        QVERIFY(f.disable());
        f.teams.quit();
        f.teams.launch();
        QVERIFY(f.runUntil([&] { return !f.coordinator->isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), std::nullopt);

        f.coordinator->setEnabled(true);
        QVERIFY(f.reached(AppState::manualOverrideDetected(std::nullopt)));
        QCOMPARE(f.teams.statusMessage(), std::nullopt);
    }

    // A write of unknown effect, then Teams relaunched and showing nothing
    // yet: the app still owns its earlier text, and gives the status back.
    void anUnconfirmedWriteAndABlankRelaunchStillGiveBack()
    {
        CoordinatorFixture f;
        TeamsActivity activity(f.teams);
        f.settings.setDebounce(0);
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->queue(playing(u"The Chain"_s));
        f.source->answer(std::optional<TrackPresence>());
        auto &c = f.create();
        f.source->atRead(2, [&] { loseTheNextReadBack(f.teams, activity); });
        f.source->atRead(3, [&] {
            restoreTheReadout(f.teams, activity);
            relaunchTeamsShowingNothing(f.teams);
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return gaveBack(f) && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
        QVERIFY(!reportedAHandEdit(f));
    }

    // Ownership ends without a give-back (a write after a blank relaunch fails
    // and Teams never took it): the status captured for it is no longer the
    // user's, and one they set meanwhile is what comes back.
    void aCaptureEndsWithItsOwnership()
    {
        CoordinatorFixture f;
        f.settings.setDebounce(0);
        f.teams.setStatusMessage(u"In a meeting"_s);
        // The relaunch restarts the loop: the next read is the tick that writes.
        f.source->queue(playing(u"Dreams"_s));
        f.source->queue(playing(u"The Chain"_s));
        f.source->queue(playing(u"The Chain"_s));
        f.source->queue(std::optional<TrackPresence>());
        f.source->queue(std::optional<TrackPresence>());
        f.source->queue(playing(u"Landslide"_s));
        f.source->answer(std::optional<TrackPresence>());
        auto &c = f.create();
        f.source->atRead(2, [&] {
            relaunchTeamsShowingNothing(f.teams);
            f.teams.setControlRenamed(Control::doneButton, true);
        });
        f.source->atRead(4, [&] {
            QCOMPARE(f.teams.statusMessage(), std::nullopt);
            f.teams.setControlRenamed(Control::doneButton, false);
            f.teams.setStatusMessage(u"Gym"_s);
        });
        f.source->atRead(7, [&] { QCOMPARE(f.teams.statusMessage(), landslide); });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.source->reads() > 7 && gaveBack(f) && !c.isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), u"Gym"_s);
        QVERIFY(!reportedAHandEdit(f));
    }

    // Teams takes the status given back, but its read-back is lost: when
    // playback resumes, the user's own status is no hand edit.
    void aGiveBackOfUnknownEffectIsSettled()
    {
        CoordinatorFixture f;
        TeamsActivity activity(f.teams);
        f.settings.setDebounce(0);
        f.settings.setPauseGrace(0);
        f.teams.setStatusMessage(u"In a meeting"_s);
        f.source->queue(playing(u"Dreams"_s));
        f.source->queue(std::optional<TrackPresence>());
        f.source->answer(playing(u"The Chain"_s));
        auto &c = f.create();
        f.source->atRead(2, [&] { loseTheNextReadBack(f.teams, activity); });
        f.source->atRead(3, [&] {
            restoreTheReadout(f.teams, activity);
            QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
            QVERIFY(UnconfirmedRestore::load(f.sim.defaults).has_value());
        });
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == chain && !c.isBusy(); }));
        QVERIFY(!reportedAHandEdit(f));
        QCOMPARE(c.engineState().savedUserStatus, knownStatus(u"In a meeting"_s));
        QVERIFY(!UnconfirmedRestore::load(f.sim.defaults));
    }

    // A self-test that Teams was too busy for proves nothing: sync stays on,
    // and the test runs again once a tick has passed.
    void aSelfTestTeamsWasTooBusyForRunsAgain()
    {
        CoordinatorFixture f;
        f.source->answer(std::optional<TrackPresence>());
        auto &c = f.create();
        {
            TeamsLockHolder busy;
            c.runSelfTestIfNeeded(false);
            QVERIFY(f.runUntil(
                [&] { return hasLine(f.log, u"selftest"_s, u"Teams is busy; skipping the self-test for now"_s); }));
        }
        QVERIFY(f.runUntil([&] { return !c.isBusy(); }));
        QCOMPARE(c.lastSelfTest(), std::nullopt);

        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return c.lastSelfTest().has_value() && !c.isBusy(); }));
        QVERIFY(c.lastSelfTest()->passed());
        QCOMPARE(f.sim.defaults.string(u"lastVerifiedTeamsVersion"_s), u"25122.1.0"_s);
    }

    // Teams' own note under the status is no edit; a line the user adds under
    // the app's text is, and stays.
    void aLineAddedUnderTheTrackStands()
    {
        CoordinatorFixture f;
        f.teams.setReadoutSecondLine(u"Available"_s);
        f.source->answer(playing(u"Dreams"_s));
        f.create().setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == dreams && !f.coordinator->isBusy(); }));
        f.source->answer(playing(u"The Chain"_s));
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == chain && !f.coordinator->isBusy(); }));
        QVERIFY(!reportedAHandEdit(f));

        const QString edited = chain % u"\nback at 2"_s;
        f.teams.setStatusMessage(edited);
        f.source->answer(playing(u"Landslide"_s));
        QVERIFY(f.runUntil([&] { return reportedAHandEdit(f) && !f.coordinator->isBusy(); }));
        QCOMPARE(f.teams.statusMessage(), edited);
    }

    void aBusyTeamsNeverSwitchesSyncOff()
    {
        CoordinatorFixture f;
        f.source->answer(playing(u"Dreams"_s));
        auto &c = f.create();
        c.setEnabled(true);
        for (quint32 seed = 1; seed <= 4; ++seed) {
            f.teams.setBusyReadRate(0.05, seed);
            c.runSelfTestIfNeeded(true);
            QVERIFY(f.runUntil([&] { return !c.isSelfTesting(); }));
            QVERIFY2(c.isEnabled(), qPrintable(c.state().detail(f.sim.clock.now()).value_or(QString())));
        }
    }
};

QTEST_GUILESS_MAIN(UsersStatusKeptTest)
#include "tst_usersstatuskept.moc"
