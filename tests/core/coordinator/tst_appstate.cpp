// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/AppState.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Kind = AppState::Kind;
using Severity = AppState::Severity;

namespace {
// Pins down what each state shows the user: title, detail, severity and whether action is needed.
// One table holds the expected values and a single test reads them back from the state; a separate
// test covers equality, which includes the payload. This fixed time serves both as the base of the
// deadlines and as the moment of asking, so the countdown texts don't depend on the clock.
const TimePoint now = TimePoint(std::chrono::seconds(2'000'000));
}

class AppStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void presentation_data()
    {
        QTest::addColumn<AppState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::addColumn<Severity>("severity");
        // In all rows this is true exactly where the severity is error; warning, idle and active
        // states go without it. A new state should be checked against that pairing.
        QTest::addColumn<bool>("needsUserAction");

        // The parameter types match the columns. QTest checks the type of each streamed value, so
        // a plain QString detail has to become an optional first, which passing it through this
        // parameter does.
        const auto row = [](const char *name, const AppState &state, const QString &title,
                            const std::optional<QString> &detail, Severity severity,
                            bool action) { QTest::newRow(name) << state << title << detail << severity << action; };
        // The missing scope appears only in the detail; the title stays the same for any scope.
        row("spotifyPermissionMissing", AppState::spotifyPermissionMissing(u"user-read-playback-state"_s),
            u"Spotify permission needed"_s,
            u"Reconnect Spotify to grant the missing permission (user-read-playback-state)."_s, Severity::error, true);
        // 42.7 seconds remain and the text says 42; rounding would have given 43.
        row("spotifyRateLimited, fraction dropped", AppState::spotifyRateLimited(addSeconds(now, 42.7)),
            u"Spotify rate limited"_s, u"Spotify asked us to slow down. Retrying in 42s."_s, Severity::warning, false);
        // A deadline five seconds in the past counts as 0 and never shows as a negative wait.
        row("spotifyRateLimited, deadline past", AppState::spotifyRateLimited(addSeconds(now, -5)),
            u"Spotify rate limited"_s, u"Spotify asked us to slow down. Retrying in 0s."_s, Severity::warning, false);
        // The payload is the entire detail here, while teamsSelectorsChanged puts a fixed sentence
        // in front of its payload.
        row("spotifyUnreachable", AppState::spotifyUnreachable(u"Could not reach Spotify: offline"_s),
            u"Spotify unreachable"_s, u"Could not reach Spotify: offline"_s, Severity::warning, false);
        row("teamsSelectorsChanged", AppState::teamsSelectorsChanged(u"Missing: Done button."_s), u"Teams UI changed"_s,
            u"Teams' interface changed, so status automation has been paused. Missing: Done button."_s, Severity::error,
            true);
        row("manualOverrideDetected with text", AppState::manualOverrideDetected(u"In a meeting"_s),
            u"Manual status detected"_s, u"You set your status to \"In a meeting\". Automatic updates are paused."_s,
            Severity::warning, false);
        // Without a known text the sentence is a different one, so no empty quotes are shown.
        row("manualOverrideDetected without text", AppState::manualOverrideDetected(std::nullopt),
            u"Manual status detected"_s, u"You changed your Teams status. Automatic updates are paused."_s,
            Severity::warning, false);
        row("disabled", AppState::of(Kind::disabled), u"Paused"_s, u"Status sync is turned off."_s, Severity::idle,
            false);
        // Ready and syncing have no detail at all, which is nullopt and not an empty string.
        row("ready", AppState::of(Kind::ready), u"Active"_s, std::nullopt, Severity::active, false);
        row("syncing", AppState::of(Kind::syncing), u"Updating Teams\u2026"_s, std::nullopt, Severity::active, false);
        row("noPlayback", AppState::of(Kind::noPlayback), u"Nothing playing"_s,
            u"Your Teams status will update when playback starts."_s, Severity::idle, false);
        row("spotifyDisconnected", AppState::of(Kind::spotifyDisconnected), u"Spotify not connected"_s,
            u"Connect Spotify to start syncing."_s, Severity::error, true);
        row("spotifyAuthExpired", AppState::of(Kind::spotifyAuthExpired), u"Spotify sign-in expired"_s,
            u"Reconnect Spotify to continue."_s, Severity::error, true);
        row("spotifyAutomationDenied", AppState::of(Kind::spotifyAutomationDenied), u"Can't read Spotify"_s,
            u"Allow Brevito to control Spotify in System Settings \u25B8 Privacy & Security \u25B8 Automation, or "
            u"switch to the Spotify Web API source."_s,
            Severity::error, true);
        // The text asks the user to start Teams, yet this remains a warning that doesn't count as
        // needing action.
        row("teamsNotRunning", AppState::of(Kind::teamsNotRunning), u"Teams not running"_s,
            u"Start Microsoft Teams to resume syncing."_s, Severity::warning, false);
        row("teamsAccessibilityPermissionMissing", AppState::of(Kind::teamsAccessibilityPermissionMissing),
            u"Needs Accessibility permission"_s, u"Brevito needs Accessibility permission to update your status."_s,
            Severity::error, true);
        row("teamsAccessibilityTreeUnavailable", AppState::of(Kind::teamsAccessibilityTreeUnavailable),
            u"Teams interface unavailable"_s,
            u"Teams is running but is not exposing its interface. Trying to recover."_s, Severity::warning, false);
        // Signing in is up to the user, but syncing resumes by itself afterwards, so no action is
        // flagged. The minimized state below works the same way.
        row("teamsSignedOut", AppState::of(Kind::teamsSignedOut), u"Teams is signed out"_s,
            u"Teams is asking you to sign in. Syncing is paused so it doesn't get in your way \u2014 it resumes on "
            u"its own once you're back in."_s,
            Severity::warning, false);
        row("teamsMinimized", AppState::of(Kind::teamsMinimized), u"Teams is minimized"_s,
            u"Teams is minimized. Updates are paused rather than pulling its window back in front of you \u2014 "
            u"they resume as soon as you open Teams again."_s,
            Severity::warning, false);
        // Recovery is rated idle, below the warning given while Teams' interface is unavailable.
        row("recovering", AppState::of(Kind::recovering), u"Reconnecting\u2026"_s,
            u"Restoring the connection to Teams."_s, Severity::idle, false);
    }

    void presentation()
    {
        QFETCH(AppState, state);
        QTEST(state.title(), "title");
        // The state keeps the deadline and not the remaining seconds, so detail() needs the
        // current time. It has to be the same now the rows were built from, or the countdowns
        // would differ.
        QTEST(state.detail(now), "detail");
        QTEST(state.severity(), "severity");
        QTEST(state.needsUserAction(), "needsUserAction");
    }

    // Two states of the same kind are equal only if their payloads are too, so a changed reason or
    // deadline can be told from a repeated one.
    void equalityComparesPayload()
    {
        QVERIFY(AppState::spotifyUnreachable(u"a"_s) != AppState::spotifyUnreachable(u"b"_s));
        QCOMPARE(AppState::spotifyUnreachable(u"a"_s), AppState::spotifyUnreachable(u"a"_s));
        // A missing text and an empty one stay different: the first optional holds nothing, the
        // second holds a null QString.
        QVERIFY(AppState::manualOverrideDetected(std::nullopt) != AppState::manualOverrideDetected(QString()));
        // The deadlines are one second apart, which is enough to make the states unequal.
        QVERIFY(AppState::spotifyRateLimited(now) != AppState::spotifyRateLimited(addSeconds(now, 1)));
        QVERIFY(AppState::of(Kind::ready) != AppState::of(Kind::syncing));
    }
};

QTEST_GUILESS_MAIN(AppStateTest)
#include "tst_appstate.moc"
