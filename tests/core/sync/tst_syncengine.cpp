// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/sync/SyncEngine.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Action = SyncEngine::Action;
using Interaction = SyncEngine::TeamsInteraction;

namespace {

// A fixed instant that serves as zero for these tests. The engine is handed the time with each
// call, so no test depends on the real clock.
const TimePoint t0 = TimePoint(std::chrono::seconds(1'000'000));
TimePoint at(double seconds) { return addSeconds(t0, seconds); }

// The title does not have to match the rendered text: the engine gets that separately and compares
// it with what it wrote.
TrackPresence song(bool playing = true) { return {u"Song"_s, {u"A"_s}, std::nullopt, playing, std::nullopt}; }

// Teams' status is left unobserved, so the override rule cannot fire and the result depends on
// text, time and interaction alone.
SyncEngine::Input playing(const QString &rendered, Interaction interaction = Interaction::available)
{
    return {song(), rendered, statusNotKnown(), interaction};
}

SyncEngine::Input idle(Interaction interaction = Interaction::available)
{
    return {std::nullopt, std::nullopt, statusNotKnown(), interaction};
}

// Here nullopt means that Teams was read and shows no message, which differs from the unobserved
// status in playing() and idle().
SyncEngine::Input observing(const std::optional<QString> &teams, const QString &rendered = u"X"_s)
{
    return {song(), rendered, knownStatus(teams), Interaction::available};
}

// A state that owns "X" since a write at t0, with the user's status captured.
SyncEngine::State owning(const std::optional<QString> &userStatus = u"In a meeting"_s)
{
    SyncEngine::State state;
    // Goes through recordWrite, as a real write would, so lastWriteAt is t0 and the debounce
    // counts from there.
    SyncEngine::recordWrite(state, u"X"_s, userStatus, t0);
    return state;
}

} // namespace

// Feeds the engine a state, an input and a time, then checks the action it returns and what it
// changed in the state. A returned write is only a decision: the text becomes owned when
// recordWrite is called. The expected times rest on a debounce of 5 s, a pause grace of 300 s and
// a deferral cap of 30 s, and each limit is already met when exactly that time has passed.
class SyncEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Nothing was written before, so there is no debounce to wait for. The state stays at its
    // defaults, because deciding on a write does not claim the text.
    void firstTickWritesAtOnce()
    {
        const SyncEngine engine;
        SyncEngine::State state;
        QCOMPARE(engine.step(state, playing(u"X"_s), t0), Action::write(u"X"_s));
        QCOMPARE(state, SyncEngine::State{});
    }

    // The debounce counts from the last write, not from the candidate. "Z" first shows up at 3 s
    // and is written at 5 s, because the write of "X" was at 0.
    void debounceHoldsTheLatestCandidate()
    {
        const SyncEngine engine;
        auto state = owning();
        QCOMPARE(engine.step(state, playing(u"Y"_s), at(2)), Action::doNothing());
        QCOMPARE(state.pendingCandidate, u"Y"_s);
        QCOMPARE(state.pendingSince, at(2));

        QCOMPARE(engine.step(state, playing(u"Z"_s), at(3)), Action::doNothing());
        QCOMPARE(state.pendingCandidate, u"Z"_s);
        // A newer candidate replaces the text but keeps the time at which waiting began.
        QCOMPARE(state.pendingSince, at(2));

        // Exactly the debounce after the write: written.
        QCOMPARE(engine.step(state, playing(u"Z"_s), at(5)), Action::write(u"Z"_s));
        // The pending pair is dropped as soon as the write is decided, before anyone calls
        // recordWrite.
        QCOMPARE(state.pendingCandidate, std::nullopt);
        QCOMPARE(state.pendingSince, std::nullopt);
    }

    // When the text returns to what Teams already shows, the waiting "Y" is out of date and must
    // not be written later.
    void sameTextAsOwnedDoesNothingAndDropsPending()
    {
        const SyncEngine engine;
        auto state = owning();
        engine.step(state, playing(u"Y"_s), at(1));
        QCOMPARE(engine.step(state, playing(u"X"_s), at(2)), Action::doNothing());
        QCOMPARE(state.pendingCandidate, std::nullopt);
        QCOMPARE(state.pendingSince, std::nullopt);
    }

    // Three kinds of idle: a paused track, no track, and a playing track whose rendered text is
    // empty. The user status is either a text or a captured "no message", which must come back as
    // a restore of nullopt.
    void pauseGraceRestores_data()
    {
        QTest::addColumn<std::optional<QString>>("userStatus");
        QTest::addColumn<SyncEngine::Input>("input");
        QTest::newRow("paused, user had text")
            << std::optional<QString>(u"In a meeting"_s) << SyncEngine::Input{song(false), u"X"_s, statusNotKnown()};
        QTest::newRow("stopped, user had no message") << std::optional<QString>() << idle();
        QTest::newRow("empty rendered text counts as idle")
            << std::optional<QString>(u"In a meeting"_s) << SyncEngine::Input{song(), QString(), statusNotKnown()};
    }

    void pauseGraceRestores()
    {
        QFETCH(std::optional<QString>, userStatus);
        QFETCH(SyncEngine::Input, input);
        const SyncEngine engine;
        auto state = owning(userStatus);
        QCOMPARE(engine.step(state, input, at(10)), Action::doNothing());
        QCOMPARE(state.idleSince, at(10));
        // Idle since 10 s, so this is 299 s, one short of the grace. The next step at 310 s makes
        // it 300 and restores.
        QCOMPARE(engine.step(state, input, at(309)), Action::doNothing());
        QCOMPARE(engine.step(state, input, at(310)), Action::restore(userStatus));
        // Unlike a write, a restore gives up ownership within the step itself. The captured status
        // stays in the state.
        QCOMPARE(state.lastWrittenByApp, std::nullopt);
        QCOMPARE(state.idleSince, std::nullopt);
        QCOMPARE(state.savedUserStatus, knownStatus(userStatus));
        // Nothing is owned any more: no second restore.
        QCOMPARE(engine.step(state, input, at(900)), Action::doNothing());
    }

    // The idle clock starts at 10 s and is cleared by playback at 200 s. Without that, the idle
    // step at 400 s would see 390 s, more than the grace of 300, and restore at once.
    void playbackResumingResetsTheIdleClock()
    {
        const SyncEngine engine;
        auto state = owning();
        engine.step(state, idle(), at(10));
        engine.step(state, playing(u"X"_s), at(200));
        QCOMPARE(state.idleSince, std::nullopt);
        QCOMPARE(engine.step(state, idle(), at(400)), Action::doNothing());
        QCOMPARE(state.idleSince, at(400));
    }

    // With nothing owned there is nothing to restore, so no idle time is recorded and the state
    // equals a fresh one.
    void idleWhileOwningNothingKeepsNoIdleClock()
    {
        const SyncEngine engine;
        SyncEngine::State state;
        QCOMPARE(engine.step(state, idle(), t0), Action::doNothing());
        QCOMPARE(state, SyncEngine::State{});
    }

    // An override is a status that was observed and differs from the owned text. An observed empty
    // status counts, a status that was not observed never does.
    void manualOverride_data()
    {
        QTest::addColumn<KnownStatus>("observed");
        QTest::addColumn<Action>("expected");
        QTest::newRow("no message") << knownStatus(std::nullopt) << Action::reportManualOverride(std::nullopt);
        QTest::newRow("other text") << knownStatus(u"Lunch"_s) << Action::reportManualOverride(u"Lunch"_s);
        QTest::newRow("our text") << knownStatus(u"X"_s) << Action::doNothing();
        QTest::newRow("not observed") << statusNotKnown() << Action::doNothing();
    }

    void manualOverride()
    {
        QFETCH(KnownStatus, observed);
        QFETCH(Action, expected);
        const SyncEngine engine;
        auto state = owning();
        // Rendered "X" equals the owned text, so only the override rule can act.
        const SyncEngine::Input input{song(), u"X"_s, observed, Interaction::minimized};
        QCOMPARE(engine.step(state, input, at(60)), expected);
        QCOMPARE(state.manualOverrideDetected, expected.kind == Action::Kind::reportManualOverride);
    }

    // The override is reported once, at 10 s. After that the flag silences repeated reports, new
    // songs and even a long idle time.
    void overrideStandsUntilCleared()
    {
        const SyncEngine engine;
        auto state = owning();
        engine.step(state, observing(u"Lunch"_s), at(10));
        QCOMPARE(engine.step(state, observing(u"Lunch"_s), at(20)), Action::doNothing());
        QCOMPARE(engine.step(state, playing(u"New song"_s), at(30)), Action::doNothing());
        QCOMPARE(engine.step(state, idle(), at(10'000)), Action::doNothing());
        // Clearing the flag is left to the caller. The next step writes straight away, as the last
        // write at t0 is far beyond the debounce.
        state.manualOverrideDetected = false;
        QCOMPARE(engine.step(state, playing(u"New song"_s), at(10'001)), Action::write(u"New song"_s));
    }

    // The deferral starts at the first held-back write and keeps that start: 29 s still waits, 30
    // s writes even though the user is in Teams. The decided write ends the deferral.
    void userInTeamsDefersUpToTheCap()
    {
        const SyncEngine engine;
        SyncEngine::State state;
        const auto input = playing(u"X"_s, Interaction::userIsInTeams);
        QCOMPARE(engine.step(state, input, t0), Action::doNothing());
        QCOMPARE(state.deferredSince, t0);
        QCOMPARE(engine.step(state, input, at(29)), Action::doNothing());
        QCOMPARE(state.deferredSince, t0);
        QCOMPARE(engine.step(state, input, at(30)), Action::write(u"X"_s));
        QCOMPARE(state.deferredSince, std::nullopt);
    }

    // Idle since 10 s, the restore is due at 400 s (390 s against a grace of 300). Holding it back
    // may only record deferredSince: ownership and the idle clock must survive, or the restore
    // would be lost.
    void deferralLeavesEverythingElseUntouched()
    {
        const SyncEngine engine;
        auto state = owning();
        engine.step(state, idle(), at(10));
        auto before = state;
        // The restore is due but the user is in Teams.
        QCOMPARE(engine.step(state, idle(Interaction::userIsInTeams), at(400)), Action::doNothing());
        before.deferredSince = at(400);
        QCOMPARE(state, before);
    }

    // A deferral belongs to an action that is waiting. The idle step at 10 s has nothing to do and
    // clears it, so the write at 35 s starts a new wait. Counted from t0 it would have been past
    // the 30 s cap and been written.
    void doNothingEndsADeferral()
    {
        const SyncEngine engine;
        SyncEngine::State state;
        engine.step(state, playing(u"X"_s, Interaction::userIsInTeams), t0);
        engine.step(state, idle(Interaction::userIsInTeams), at(10));
        QCOMPARE(state.deferredSince, std::nullopt);
        QCOMPARE(engine.step(state, playing(u"X"_s, Interaction::userIsInTeams), at(35)), Action::doNothing());
        QCOMPARE(state.deferredSince, at(35));
    }

    // With a cap of 0 the limit is already reached when the wait would begin, so the write goes
    // out at once.
    void zeroCapNeverDefers()
    {
        const SyncEngine engine({.debounce = 5, .pauseGrace = 300, .frontmostDeferCap = 0});
        SyncEngine::State state;
        QCOMPARE(engine.step(state, playing(u"X"_s, Interaction::userIsInTeams), t0), Action::write(u"X"_s));
    }

    void skippedInteractionsLeaveTheStateUnchanged_data()
    {
        QTest::addColumn<Interaction>("interaction");
        QTest::newRow("sign-in") << Interaction::signInRequired;
        QTest::newRow("minimised") << Interaction::minimized;
    }

    // A due write or restore is dropped while Teams cannot be used, and the state is left as if
    // the step had not run. It stays due and can be decided again at a later step.
    void skippedInteractionsLeaveTheStateUnchanged()
    {
        QFETCH(Interaction, interaction);
        const SyncEngine engine;
        auto state = owning();
        // Both clocks are preset so that a step which cleared or restarted them would be noticed.
        // At 60 s the debounce is long over, so "Y" is a decided write.
        state.idleSince = at(1);
        state.deferredSince = at(1);
        const auto before = state;
        QCOMPARE(engine.step(state, playing(u"Y"_s, interaction), at(60)), Action::doNothing());
        QCOMPARE(state, before);
        // The restore is due (idle since t0 + 1).
        QCOMPARE(engine.step(state, idle(interaction), at(1000)), Action::doNothing());
        QCOMPARE(state, before);
        // A write held back by the debounce is not a decided write: it still records the candidate.
        QCOMPARE(engine.step(state, playing(u"Y"_s, interaction), at(2)), Action::doNothing());
        QCOMPARE(state.pendingCandidate, u"Y"_s);
    }

    // At the second write Teams shows "A", the app's own text. Capturing it would replace the
    // user's real status, here "no message", with something the app wrote, so only the first write
    // captures. Owned text and write time follow the latest write.
    void recordWriteCapturesOnlyOnce()
    {
        SyncEngine::State state;
        state.pendingCandidate = u"P"_s;
        state.manualOverrideDetected = true;
        SyncEngine::recordWrite(state, u"A"_s, std::nullopt, t0);
        SyncEngine::recordWrite(state, u"B"_s, u"A"_s, at(5));
        QCOMPARE(state.savedUserStatus, knownStatus(std::nullopt));
        QCOMPARE(state.lastWrittenByApp, u"B"_s);
        QCOMPARE(state.lastWriteAt, at(5));
        QCOMPARE(state.pendingCandidate, u"P"_s);
        QVERIFY(state.manualOverrideDetected);
    }

    // When sync is turned off, the user's status comes back only if Teams still shows the owned
    // text. An unknown or changed status is left alone, as it may be the user's own.
    void disableAction_data()
    {
        QTest::addColumn<SyncEngine::State>("state");
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<Action>("expected");

        QTest::newRow("owning nothing") << SyncEngine::State{} << std::optional<QString>(u"X"_s) << Action::doNothing();
        QTest::newRow("Teams status unknown") << owning() << std::optional<QString>() << Action::doNothing();
        QTest::newRow("user changed it") << owning() << std::optional<QString>(u"Lunch"_s) << Action::doNothing();
        QTest::newRow("ours, user text captured")
            << owning() << std::optional<QString>(u"X"_s) << Action::restore(u"In a meeting"_s);
        QTest::newRow("ours, no message captured")
            << owning(std::nullopt) << std::optional<QString>(u"X"_s) << Action::restore(std::nullopt);
        // Owned text without a capture, a state built by hand because recordWrite always captures.
        // The restore then clears the message, so the app's text does not stay behind.
        SyncEngine::State uncaptured;
        uncaptured.lastWrittenByApp = u"X"_s;
        QTest::newRow("ours, nothing captured")
            << uncaptured << std::optional<QString>(u"X"_s) << Action::restore(std::nullopt);
    }

    void disableAction()
    {
        QFETCH(SyncEngine::State, state);
        QFETCH(std::optional<QString>, current);
        QTEST(SyncEngine::disableAction(state, current), "expected");
    }

    // Labels give the length of a text or the kind of action, never the text itself. Length is
    // counted in characters as a reader sees them: the flag is one character made of two code
    // points, so the text has 8, where its UTF-16 size is 11.
    void logLabels()
    {
        QCOMPARE(Action::write(u"\u266A Caf\u00E9 \U0001F1EB\U0001F1F7"_s).logLabel(), u"write(8 chars)"_s);
        QCOMPARE(Action::restore(u"Away"_s).logLabel(), u"restore(4 chars)"_s);
        QCOMPARE(Action::restore(std::nullopt).logLabel(), u"restore(clear)"_s);
        QCOMPARE(Action::reportManualOverride(u"secret"_s).logLabel(), u"reportManualOverride"_s);
        QCOMPARE(Action::doNothing().logLabel(), u"doNothing"_s);
    }
};

QTEST_GUILESS_MAIN(SyncEngineTest)
#include "tst_syncengine.moc"
