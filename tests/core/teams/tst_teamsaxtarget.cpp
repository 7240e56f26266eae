// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/PresenceTargetError.h"
#include "core/teams/TeamsAccessibilityError.h"
#include "core/teams/TeamsFlyout.h"
#include "core/teams/TeamsUI.h"
#include "tests/support/TeamsFixture.h"
#include "tests/support/TeamsLockHolder.h"

#include <QTest>
#include <functional>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Control = SimTeams::Control;

namespace {

// Runs a body that must throw a PresenceTargetError and returns that error for comparison. Any
// other exception passes through to the test, so a TeamsAccessibilityError is not mistaken for the
// expected failure. A body that does not throw ends the test program.
template <typename Body> PresenceTargetError targetError(Body body)
{
    try {
        body();
    } catch (const PresenceTargetError &error) {
        return error;
    }
    qFatal("no PresenceTargetError");
}

// Picks the log lines written when a failed attempt is followed by another. Their number is the
// number of retries, not of failures: an operation that fails twice leaves one line.
QStringList recoveryLines(const LogCapture &log)
{
    QStringList lines;
    for (const QString &line : log.texts(u"teams"_s)) {
        if (line.endsWith(u"; recovering"))
            lines.append(line);
    }
    return lines;
}

} // namespace

// Drives the Teams target through writes, reads, clears and preparation against a simulated Teams
// that can be made slow, busy, incomplete or interrupted. A test sets up the fault on f.teams,
// calls f.target, and then compares what Teams really holds with what the target reported. Most
// tests also require that no menu stays open. Two kinds of error are kept apart: a
// PresenceTargetError for a step that went wrong and a TeamsAccessibilityError for a Teams that
// cannot be reached. The recovery lines in the log show whether an operation was retried.
class TeamsAXTargetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullWrite_data()
    {
        QTest::addColumn<bool>("pressesAreNoOps");
        QTest::addColumn<bool>("editorBesideTheMenu");
        QTest::newRow("healthy Teams") << false << false;
        QTest::newRow("every press a no-op") << true << false;
        QTest::newRow("editor beside the menu") << false << true;
        QTest::newRow("no-ops, editor beside the menu") << true << true;
    }

    void fullWrite()
    {
        QFETCH(bool, pressesAreNoOps);
        QFETCH(bool, editorBesideTheMenu);
        TeamsFixture f;
        f.teams.setStatusMessage(u"In the office"_s);
        // With presses that do nothing, the write has to notice that a control did not react and
        // work it in another way.
        f.teams.setAllPressesIgnored(pressesAreNoOps);
        f.teams.setDetachedEditorLayout(editorBesideTheMenu);
        // These settings are kept in the target and reach Teams with the next apply, so they have
        // to be set before it.
        f.target.setShowWhenMessaged(false);
        f.target.setClearAfter(u"1 hour"_s);

        f.target.apply(u"\u266A Dreams by Fleetwood Mac"_s);

        QCOMPARE(f.teams.statusMessage(), u"\u266A Dreams by Fleetwood Mac"_s);
        QCOMPARE(f.teams.showWhenMessaged(), false);
        QCOMPARE(f.teams.clearAfter(), u"1 hour"_s);
        QVERIFY(!f.teams.anySurfaceOpen());
        QCOMPARE(f.target.lastAppliedStatus(), u"\u266A Dreams by Fleetwood Mac"_s);
        QVERIFY(f.target.lastWarnings().isEmpty());
        const QStringList teamsLines = f.log.texts(u"teams"_s);
        QVERIFY(teamsLines.contains(u"'Show when people message me' set to false"_s));
        QVERIFY(teamsLines.contains(u"clear duration set to 1 hour"_s));
        // The log shows the start of the status and its length: the first 12 characters and an
        // ellipsis, then 25 for the whole text.
        QCOMPARE(teamsLines.last(), u"status committed and verified: \"\u266A Dreams by \u2026\" (25 scalars)"_s);
        QVERIFY(f.sim.desktop.activations().isEmpty());
    }

    void costDoesNotGrowWithThePage_data()
    {
        QTest::addColumn<int>("elements");
        QTest::addColumn<std::optional<quint32>>("layout");
        // Three page sizes with four layouts each make twelve rows. An empty layout is the usual
        // one, and the seeds give repeatable others.
        for (const int elements : {600, 3000, 20000}) {
            QTest::addRow("%d elements, usual layout", elements) << elements << std::optional<quint32>();
            for (const quint32 seed : {3u, 5u, 9u})
                QTest::addRow("%d elements, layout %u", elements, seed) << elements << std::optional(seed);
        }
    }

    void costDoesNotGrowWithThePage()
    {
        // Each call is a round trip into Teams made with the Teams lock held:
        // what a write, a read and a clear cost must not follow the size of a long chat.
        QFETCH(int, elements);
        QFETCH(std::optional<quint32>, layout);
        TeamsFixture f({.ordinaryElements = elements, .layoutSeed = layout});
        f.teams.setStatusMessage(u"Out for lunch"_s);
        // Resets the counters before the operation, so each result is the cost of that operation
        // alone.
        const auto calls = [&](const std::function<void()> &operation) {
            f.teams.resetCounters();
            operation();
            return f.teams.counters().calls();
        };
        const QString status = u"\u266A Go Your Own Way by Fleetwood Mac, 1977"_s;
        // The order matters. The first write starts with nothing remembered, the read and the
        // second write may use what it found, and the clear comes last so that there is a status
        // to remove.
        const int firstWrite = calls([&] { f.target.apply(status); });
        const int read = calls([&] { QCOMPARE(f.target.readCurrentStatus(), status); });
        const int write = calls([&] { f.target.apply(u"\u266A Dreams by Fleetwood Mac, 1977, remastered"_s); });
        const int clear = calls([&] { f.target.clearStatus(); });
        QVERIFY(!f.teams.statusMessage());
        QVERIFY(!f.teams.anySurfaceOpen());
        // The limit is the same for 600 and for 20000 elements, so an operation that made one call
        // per element would fail even on the smallest page.
        for (const int cost : {firstWrite, read, write, clear})
            QVERIFY2(cost <= 400, qPrintable(u"%1 %2 %3 %4"_s.arg(firstWrite).arg(read).arg(write).arg(clear)));
    }

    void rememberedElementsThatLeft_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("page rendered anew") << u"rerender"_s;
        QTest::newRow("Teams restarted") << u"restart"_s;
        QTest::newRow("menu left open by hand") << u"open"_s;
        QTest::newRow("menu left open, button silent") << u"silent"_s;
    }

    // Writes once so that the target has elements to remember, disturbs Teams, and writes again.
    // The second write must succeed, and within the same 400 calls as on an undisturbed page.
    void rememberedElementsThatLeft()
    {
        // What the last write found is gone or changed; the next one searches
        // afresh instead of trusting it, and still costs little.
        QFETCH(QString, change);
        TeamsFixture f({.ordinaryElements = 20000, .layoutSeed = 5});
        f.target.apply(u"One"_s);
        if (change == u"rerender") {
            f.teams.rerender();
        } else if (change == u"restart") {
            f.teams.quit();
            f.teams.launch();
        } else {
            // Only the silent row stops the button from reporting its expanded state, so there the
            // button cannot say that its menu is already open.
            f.teams.setProfileButtonReportsExpanded(change != u"silent");
            // The press goes past the target, which therefore does not know that the menu is open.
            QCOMPARE(f.accessibility.profileButton()->element.performAction(u"AXPress"_s), AXErrorCode::success);
            QVERIFY(f.teams.isOpen(SimTeams::Surface::profileMenu));
        }
        // Reset after the disturbance, so that only the second write is counted.
        f.teams.resetCounters();
        f.target.apply(u"Two"_s);
        QCOMPARE(f.teams.statusMessage(), u"Two"_s);
        QVERIFY(!f.teams.anySurfaceOpen());
        QVERIFY2(f.teams.counters().calls() <= 400, qPrintable(QString::number(f.teams.counters().calls())));
    }

    void closingMenusOfAPageRenderedAnew()
    {
        // The layer the menu opened in is gone with the old page: only a search proves the new one closed.
        TeamsFixture f({.ordinaryElements = 600, .layoutSeed = 9});
        f.teams.setStatusMessage(u"Lunch"_s);
        // The flyout is used directly, without the target, so that the page can change between
        // opening and closing.
        TeamsFlyout flyout(f.accessibility);
        flyout.openProfileMenu();
        QVERIFY(flyout.isMenuShown());
        f.teams.rerender();
        // The menu survives the new rendering, so there is still something to close although the
        // remembered layer has gone.
        QVERIFY(f.teams.isOpen(SimTeams::Surface::profileMenu));
        QVERIFY(flyout.isAnySurfaceOpen());
        flyout.closeFlyout();
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void profileButtonThatDoesNotSayWhetherItsMenuIsOpen()
    {
        // Without AXExpanded, only a search tells whether the menu is open: the write still works.
        TeamsFixture f({.ordinaryElements = 600});
        // All three operations are tried in this state, since write, read and clear each have to
        // open the menu and close it again.
        f.teams.setProfileButtonReportsExpanded(false);
        f.target.apply(u"One"_s);
        QCOMPARE(f.teams.statusMessage(), u"One"_s);
        QCOMPARE(f.target.readCurrentStatus(), u"One"_s);
        f.target.clearStatus();
        QVERIFY(!f.teams.statusMessage());
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void settingsAlreadyRightAreLeftAlone()
    {
        TeamsFixture f;
        // The first write brings the checkbox and the clear time to their wanted state. Counters
        // and log are reset after it, so what follows belongs to the second write.
        f.target.apply(u"One"_s);
        f.teams.resetCounters();
        f.log.clear();
        f.target.apply(u"Two"_s);
        QCOMPARE(f.teams.statusMessage(), u"Two"_s);
        // The profile button, the edit button and Done, and neither the checkbox nor the clear-after pop-up.
        QCOMPARE(f.teams.counters().actions, 3);
        const QStringList lines = f.log.texts(u"teams"_s);
        QVERIFY(!lines.join(u'\n').contains(u"set to"));
        QVERIFY(!lines.join(u'\n').contains(u"clear duration set"));
    }

    void composePlaceholderCountsAsEmpty()
    {
        // The empty box shows its hint as its value: that is empty, and typing starts without waiting.
        const auto writeTime = [](bool showsPlaceholder) {
            // Each run gets its own fixture with the same page size, so the two times differ only
            // through the placeholder.
            TeamsFixture f({.ordinaryElements = 60});
            f.teams.setComposeShowsPlaceholder(showsPlaceholder);
            const TimePoint start = f.sim.clock.now();
            f.target.apply(u"Lunch"_s);
            return std::pair{f.secondsSince(start), f.teams.statusMessage()};
        };
        const auto [plain, plainStatus] = writeTime(false);
        const auto [hinted, hintedStatus] = writeTime(true);
        QCOMPARE(plainStatus, u"Lunch"_s);
        QCOMPARE(hintedStatus, u"Lunch"_s);
        // Both times are virtual seconds. A write that took the hint for old text would wait for
        // it to disappear and exceed the difference allowed here.
        QVERIFY2(hinted - plain < 0.2, qPrintable(u"%1 s against %2 s"_s.arg(hinted).arg(plain)));
    }

    void checkboxThatCannotBeHandledWarns_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("warning");
        QTest::newRow("unreadable") << true
                                    << u"'Show when people message me' could not be read, so it was left unchanged."_s;
        QTest::newRow("inert") << false << u"'Show when people message me' could not be changed."_s;
    }

    void checkboxThatCannotBeHandledWarns()
    {
        QFETCH(bool, unreadable);
        QFETCH(QString, warning);
        TeamsFixture f;
        // Each row has one fault: either the value cannot be read, or it can be read but the
        // checkbox does not react.
        f.teams.setCheckboxValueUnreadable(unreadable);
        f.teams.setControlInert(Control::showWhenMessagedCheckbox, !unreadable);
        f.target.setShowWhenMessaged(false);
        f.target.apply(u"Lunch"_s);
        QCOMPARE(f.teams.statusMessage(), u"Lunch"_s);
        // The checkbox keeps its initial state, true, although false was asked for. The status is
        // still written, and the trouble is reported as a warning.
        QVERIFY(f.teams.showWhenMessaged());
        QCOMPARE(f.target.lastWarnings(), QStringList{warning});
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void unavailableClearDurationFails()
    {
        TeamsFixture f;
        // A duration Teams does not offer is an error, while a missing clear-duration control is
        // only a warning. The write is retried once before the error is passed on.
        f.target.setClearAfter(u"2 days"_s);
        const auto error = targetError([&] { f.target.apply(u"Lunch"_s); });
        QCOMPARE(error, PresenceTargetError::clearDurationUnavailable(u"2 days"_s));
        QCOMPARE(recoveryLines(f.log).size(), 1);
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void focusOnlyInTheForeground()
    {
        // Teams stays in the background, where it lets nothing take focus: the text cannot be typed.
        TeamsFixture f;
        f.teams.setStatusMessage(u"Old"_s);
        f.teams.setFocusNeedsForeground(true);
        const auto error = targetError([&] { f.target.apply(u"New"_s); });
        // The failure shows as a text that did not arrive, and the old status stays. Teams is not
        // brought to the front to get the focus.
        QCOMPARE(error.kind(), PresenceTargetError::Kind::verificationFailed);
        QCOMPARE(f.teams.statusMessage(), u"Old"_s);
        QVERIFY(!f.teams.anySurfaceOpen());
        QVERIFY(f.sim.desktop.activations().isEmpty());
    }

    void interruptedWrite_data()
    {
        // The control at whose activation the interruption strikes, and whether it replaces the
        // page or only closes what is open.
        QTest::addColumn<Control>("control");
        QTest::addColumn<bool>("rerender");
        QTest::newRow("click elsewhere at the edit button") << Control::editStatusButton << false;
        QTest::newRow("click elsewhere at the clear-after pop-up") << Control::clearAfterPopup << false;
        QTest::newRow("click elsewhere at Done") << Control::doneButton << false;
        QTest::newRow("page rendered anew at the profile button") << Control::profileButton << true;
        QTest::newRow("page rendered anew at the edit button") << Control::editStatusButton << true;
        QTest::newRow("page rendered anew at Done") << Control::doneButton << true;
    }

    void interruptedWrite()
    {
        QFETCH(Control, control);
        QFETCH(bool, rerender);
        TeamsFixture f({.ordinaryElements = 60});
        f.teams.setStatusMessage(u"Old"_s);
        f.target.setClearAfter(u"Today"_s);
        // Tells whether the interruption has happened, both to the hook and to the checks at the
        // end.
        bool struck = false;
        f.teams.setActivationHook([&](Control activated) {
            // std::exchange returns the old value and sets the new one, so the first activation of
            // the chosen control goes on and later ones return. Without this the retry would be
            // interrupted too. Activations of other controls leave the flag alone, because ||
            // stops early.
            if (activated != control || std::exchange(struck, true))
                return;
            if (rerender)
                f.teams.rerender();
            else
                f.teams.clickElsewhere();
        });
        f.target.apply(u"New"_s);
        // The hook refers to local variables, so it is taken off as soon as the write is done.
        f.teams.setActivationHook({});
        // Without this check a row would also pass if its control had not been activated at all.
        QVERIFY(struck);
        QCOMPARE(f.teams.statusMessage(), u"New"_s);
        QCOMPARE(f.teams.clearAfter(), u"Today"_s);
        // Some interruptions are dealt with inside an attempt and others need a second one, so no
        // line and one line are both right.
        QVERIFY(recoveryLines(f.log).size() <= 1);
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void menuThatClosesByItself_data()
    {
        // The lifetime in virtual seconds selects the step at which the menu goes: 0.01 while the
        // edit button is looked for, 0.02 while it is activated, 0.05 while the text is typed.
        QTest::addColumn<double>("lifetime");
        QTest::addColumn<QString>("logged");
        QTest::newRow("while a control is looked for")
            << 0.01
            << u"the profile menu closed while looking for 'editStatusButton|setStatusItem' while opening the status editor"_s;
        QTest::newRow("while a control is activated")
            << 0.02 << u"the profile menu closed while activating 'editStatusButton'"_s;
        QTest::newRow("while the status is typed")
            << 0.05 << u"the profile menu closed while looking for 'composeBox' while typing the status"_s;
    }

    void menuThatClosesByItself()
    {
        // A control missing from a menu that is gone is no sign of a changed Teams.
        QFETCH(double, lifetime);
        QFETCH(QString, logged);
        TeamsFixture f({.ordinaryElements = 60});
        f.teams.setStatusMessage(u"Old"_s);
        f.teams.setProfileMenuLifetime(lifetime);
        const auto error = targetError([&] { f.target.apply(u"\u266A Go Your Own Way by Fleetwood Mac"_s); });
        // The error says that Teams was not ready, with the reason, and not that an element was
        // not found, which would point to a changed interface.
        QCOMPARE(error, PresenceTargetError::notReady(TargetAvailability::needsRecovery(u"the profile menu closed"_s)));
        QVERIFY(!f.log.texts(u"teams"_s).filter(logged).isEmpty());
        QVERIFY(!f.teams.anySurfaceOpen());
        // With the lifetime lifted the same target writes normally, so the failure left nothing
        // behind that hinders it.
        f.teams.setProfileMenuLifetime(std::nullopt);
        f.target.apply(u"New"_s);
        QCOMPARE(f.teams.statusMessage(), u"New"_s);
    }

    void prepareRecoversTeams_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("minimised") << u"minimised"_s;
        QTest::newRow("tree hidden") << u"hidden"_s;
        QTest::newRow("not running") << u"quit"_s;
    }

    void prepareRecoversTeams()
    {
        QFETCH(QString, situation);
        TeamsFixture f({.ordinaryElements = 60});
        if (situation == u"minimised")
            f.teams.setAllMinimized(true);
        else if (situation == u"hidden")
            f.teams.setTreeHiddenUntilEnabled(true);
        else
            f.teams.quit();
        // A Teams that is not running is not started: prepare passes the error on. The other two
        // situations are repaired below.
        if (situation == u"quit") {
            try {
                f.target.prepare();
                // Reached only if prepare returned. QFAIL records the failure and leaves the
                // method, so it does not end up in the catch block.
                QFAIL("prepared a Teams that does not run");
            } catch (const TeamsAccessibilityError &error) {
                QCOMPARE(error, TeamsAccessibilityError::notRunning());
            }
            return;
        }
        f.target.prepare();
        QCOMPARE(f.accessibility.health(), TeamsHealth::healthy);
        // Neither repair may bring Teams to the front.
        QVERIFY(f.sim.desktop.activations().isEmpty());
    }

    void missingOptionalControlsWarn_data()
    {
        QTest::addColumn<Control>("missing");
        QTest::addColumn<QString>("warning");
        QTest::newRow("checkbox") << Control::showWhenMessagedCheckbox
                                  << u"Could not find the 'Show when people message me' checkbox."_s;
        QTest::newRow("clear-after") << Control::clearAfterPopup << u"Could not find the clear-duration control."_s;
    }

    void missingOptionalControlsWarn()
    {
        QFETCH(Control, missing);
        QFETCH(QString, warning);
        TeamsFixture f;
        f.teams.setControlMissing(missing, true);
        // Both settings are requested in both rows, so whichever control is missing is one the
        // write needs.
        f.target.setShowWhenMessaged(false);
        f.target.setClearAfter(u"Today"_s);
        f.target.apply(u"Lunch"_s);
        QCOMPARE(f.teams.statusMessage(), u"Lunch"_s);
        // A single warning means that the other control was found and caused no trouble.
        QCOMPARE(f.target.lastWarnings(), QStringList{warning});
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void secondAttemptAfterAFailedVerification()
    {
        TeamsFixture f;
        f.teams.setStatusMessage(u"Old"_s);
        // The first press of Done does not save, so the check after it still reads "Old". The
        // second attempt goes through.
        f.teams.setDoneFailures(1);
        f.target.apply(u"New"_s);
        QCOMPARE(f.teams.statusMessage(), u"New"_s);
        QCOMPARE(recoveryLines(f.log),
                 QStringList{u"apply status failed (attempt 1): verificationFailed(expected: \"New\" (3 scalars), "
                             u"actual: \"Old\" (3 scalars)); recovering"_s});
        QVERIFY(f.log.texts(u"teams"_s)
                    .contains(u"post-commit mismatch: expected \"New\" (3 scalars), read \"Old\" (3 scalars)"_s));
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void teamsQuittingMidWriteIsPassedOnAtOnce_data()
    {
        QTest::addColumn<Control>("control");
        // The name under which the failing step appears in the log.
        QTest::addColumn<QString>("step");
        QTest::newRow("opening the editor") << Control::editStatusButton << u"openEditor"_s;
        QTest::newRow("the message checkbox") << Control::showWhenMessagedCheckbox << u"showWhenMessaged"_s;
        QTest::newRow("Done") << Control::doneButton << u"commit"_s;
    }

    void teamsQuittingMidWriteIsPassedOnAtOnce()
    {
        QFETCH(Control, control);
        QFETCH(QString, step);
        TeamsFixture f;
        f.teams.setStatusMessage(u"Old"_s);
        // The checkbox starts as true, so asking for false makes the write press it. Otherwise the
        // middle row would not reach its control.
        f.target.setShowWhenMessaged(false);
        f.teams.setQuitOnActivation(control);
        try {
            f.target.apply(u"New"_s);
            QFAIL("the write went through");
        } catch (const TeamsAccessibilityError &error) {
            // A Teams that has quit is reported as not running, and not as a failed step. A retry
            // could not help, so there is no recovery line.
            QCOMPARE(error, TeamsAccessibilityError::notRunning());
        }
        QVERIFY(recoveryLines(f.log).isEmpty());
        // One failed write means one attempt. The line names the step that was under way when
        // Teams quit.
        const QStringList failures = f.log.texts(u"teams"_s).filter(u"write FAILED"_s);
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().startsWith(u"write FAILED at step "_s % step % u" after "_s));

        // Nothing of the old Teams is remembered: the next write works at the first attempt.
        f.teams.setQuitOnActivation(std::nullopt);
        // The same target meets a new Teams process here. An element kept from the old one would
        // cost it the first attempt and leave a recovery line.
        f.teams.launch();
        f.target.apply(u"New"_s);
        QCOMPARE(f.teams.statusMessage(), u"New"_s);
        QVERIFY(recoveryLines(f.log).isEmpty());
    }

    void longStatusIsCut()
    {
        TeamsFixture f;
        // 281 characters: the first 279 end in a blank, which goes before the ellipsis.
        const QString status = QString(278, u'x') + u" ab"_s;
        f.target.apply(status);
        // The result is 278 letters and the ellipsis, 279 characters in all. Without the removal
        // of the blank it would be 280.
        const QString delivered = QString(278, u'x') + u"\u2026"_s;
        QCOMPARE(f.teams.statusMessage(), delivered);
        QCOMPARE(f.target.lastAppliedStatus(), delivered);
    }

    void astralTextArrivesSanitized()
    {
        TeamsFixture f;
        // The simulated Teams loses typed characters outside the basic plane, so the text arrives
        // whole only if they were replaced beforehand.
        f.teams.setDropsAstralTyping(true);
        f.target.apply(u"\U0001F3B5 Song \U0001F525"_s);
        // The note is replaced by a simpler one and the fire sign is dropped. The blank before it
        // would then end the text, so it goes as well.
        QCOMPARE(f.teams.statusMessage(), u"\u266A Song"_s);
        QVERIFY(f.log.texts(u"teams"_s).contains(u"status text adjusted for delivery: 1 substituted, 1 dropped"_s));
    }

    void lineBreaksArriveAsBlanks()
    {
        TeamsFixture f;
        // A track name with line breaks in it; Teams would keep the first line only.
        f.target.apply(u"\u266A Side A\nTrack 1\u2028(live)"_s);
        // The line feed and the line separator each become one blank, and the rest of the text
        // stays as it was.
        QCOMPARE(f.teams.statusMessage(), u"\u266A Side A Track 1 (live)"_s);
        QCOMPARE(f.target.lastAppliedStatus(), u"\u266A Side A Track 1 (live)"_s);
        // The text read back is compared with the adjusted form. Compared with the original, it
        // would differ and cause a retry.
        QVERIFY(recoveryLines(f.log).isEmpty());
    }

    void emptyTextClearsInstead()
    {
        TeamsFixture f;
        f.teams.setStatusMessage(u"Old"_s);
        // The text is a single character that is dropped before delivery. Nothing is left to
        // write, so apply removes the old status instead.
        f.target.apply(u"\U0001F600"_s);
        QCOMPARE(f.teams.statusMessage(), std::nullopt);
        QVERIFY(f.log.texts(u"teams"_s).contains(u"status cleared"_s));
        // After a clear there is no applied status, although apply was the method called.
        QCOMPARE(f.target.lastAppliedStatus(), std::nullopt);
        QVERIFY(!f.teams.anySurfaceOpen());

        // A clear that fails is tried as often as any clear, not once per write attempt as well.
        f.teams.setStatusMessage(u"Busy"_s);
        f.teams.setControlRenamed(Control::deleteStatusButton, true);
        const auto error = targetError([&] { f.target.apply(u"\U0001F600"_s); });
        QCOMPARE(error, PresenceTargetError::elementNotFound(u"deleteStatusButton"_s, u"clearing the status"_s));
        const QStringList recoveries = recoveryLines(f.log);
        // One retry, logged under the name of the clear. Retrying again from apply would multiply
        // the attempts.
        QCOMPARE(recoveries.size(), 1);
        QVERIFY(recoveries.first().startsWith(u"clear status failed (attempt 1)"_s));
        QCOMPARE(f.teams.statusMessage(), u"Busy"_s);
    }

    void lostKeystrokesFailBothAttempts()
    {
        TeamsFixture f;
        f.teams.setStatusMessage(u"Old"_s);
        // The number is far above what two attempts type, so the second one loses its keys as
        // well.
        f.teams.dropNextKeystrokes(1000);
        const auto error = targetError([&] { f.target.apply(u"New"_s); });
        QCOMPARE(error.kind(), PresenceTargetError::Kind::verificationFailed);
        QCOMPARE(error.expected(), u"New"_s);
        QCOMPARE(recoveryLines(f.log).size(), 1);
        // Both attempts log the empty compose box, while only the first is followed by a recovery
        // line.
        QCOMPARE(f.log.texts(u"teams"_s).count(u"compose box did not accept the text; read back <empty>"_s), 2);
        QCOMPARE(f.log.texts(u"teams"_s).filter(u"write FAILED at step replaceText"_s).size(), 2);
        // The old status survives, because the attempts fail while replacing the text and do not
        // go on to save an empty one.
        QCOMPARE(f.teams.statusMessage(), u"Old"_s);
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    // A browser in the background takes no keys: the status goes in as a
    // paste, the read-back judges it, and a lost paste is tried again.
    void inABrowserTheStatusIsPasted_data()
    {
        QTest::addColumn<bool>("pastes");
        // Keys posted as to the Teams app (a platform that cannot paste) go nowhere.
        QTest::addColumn<int>("lostPastes");
        QTest::addColumn<bool>("lands");
        // One recovery can mean two things: success at the second attempt, as with one lost paste,
        // or failure of both attempts. The lands column tells them apart.
        QTest::addColumn<int>("recoveries");
        QTest::newRow("typed keys are refused") << false << 0 << false << 1;
        QTest::newRow("pasted") << true << 0 << true << 0;
        QTest::newRow("one paste lost") << true << 1 << true << 1;
        QTest::newRow("every paste lost") << true << 100 << false << 1;
    }

    void inABrowserTheStatusIsPasted()
    {
        QFETCH(bool, pastes);
        QFETCH(int, lostPastes);
        QFETCH(bool, lands);
        QFETCH(int, recoveries);
        // The second argument decides whether the platform can paste. Without it the target falls
        // back to typed keys, which a browser in the background does not take.
        TeamsFixture f({}, pastes);
        f.teams.setInBrowser(true);
        f.teams.setStatusMessage(u"Old"_s);
        f.teams.loseNextPastes(lostPastes);
        const QString status = u"\u266A Dreams by Fleetwood Mac \U0001F3B8"_s;
        if (lands) {
            f.target.apply(status);
        } else {
            const auto error = targetError([&] { f.target.apply(status); });
            QCOMPARE(error.kind(), PresenceTargetError::Kind::verificationFailed);
        }
        // The status ends in a guitar sign that is changed for delivery, so the comparison uses
        // the delivered form. If the write failed, the old status must still be there.
        QCOMPARE(f.teams.statusMessage().value_or(u"(none)"_s), lands ? f.target.deliveredForm(status) : u"Old"_s);
        QCOMPARE(recoveryLines(f.log).size(), recoveries);
        // Without keys, the menu is closed with the button that opened it.
        if (pastes)
            QVERIFY(!f.teams.anySurfaceOpen());
    }

    // In a browser only the profile button closes a menu, and a press on a closed one opens it.
    void inABrowserTheMenuClosesThroughItsButton_data()
    {
        QTest::addColumn<bool>("renamedOnDone");
        QTest::addColumn<double>("busyRate");
        QTest::newRow("button renamed while the menu is open") << true << 0.0;
        QTest::newRow("Teams now and then too busy to answer") << false << 0.03;
    }

    // Calls closeAbandonedFlyout in two states where the profile button is hard to judge. The
    // first row has a finished write behind it; the second has opened no menu, so a wrong press
    // there would open one.
    void inABrowserTheMenuClosesThroughItsButton()
    {
        QFETCH(bool, renamedOnDone);
        QFETCH(double, busyRate);
        TeamsFixture f({}, true);
        f.teams.setInBrowser(true);
        if (renamedOnDone) {
            // The button loses its name at the press of Done, while the menu it opened is still
            // up. The write has to close that menu with a button that a search by name no longer
            // finds.
            f.teams.setActivationHook([&](Control which) {
                if (which == Control::doneButton)
                    f.teams.setControlRenamed(Control::profileButton, true);
            });
            f.target.apply(u"New"_s);
            QCOMPARE(f.teams.statusMessage(), u"New"_s);
        }
        // A rate of 0.0 leaves the first row undisturbed. The seed, 7, makes the refusals of the
        // other row repeatable.
        f.teams.setBusyReadRate(busyRate, 7);
        // With some reads refused, no answer must not be taken as an open menu: pressing the
        // button of a closed one would open it.
        f.target.closeAbandonedFlyout();
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void missingDoneFailsWithTheStage()
    {
        TeamsFixture f;
        f.teams.setControlRenamed(Control::doneButton, true);
        const auto error = targetError([&] { f.target.apply(u"New"_s); });
        // The error carries the name of the selector and the stage, and the log adds a description
        // of what was looked for.
        QCOMPARE(error, PresenceTargetError::elementNotFound(u"doneButton"_s, u"saving the status"_s));
        QVERIFY(f.log.texts(u"teams"_s)
                    .contains(
                        u"selector 'doneButton' not found while saving the status \u2014 AXButton titled \"Done\""_s));
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void reading_data()
    {
        QTest::addColumn<std::optional<QString>>("status");
        // A line that Teams shows below the status and that is not part of it.
        QTest::addColumn<std::optional<QString>>("secondLine");
        QTest::addColumn<std::optional<QString>>("read");
        QTest::newRow("second line dropped")
            << std::optional<QString>(u"  Lunch "_s) << std::optional<QString>(u"Available"_s)
            << std::optional<QString>(u"Lunch"_s);
        // A readout with blanks only gives no value, not an empty string, so callers have one form
        // of "no status" to test for.
        QTest::newRow("blank readout") << std::optional<QString>(u"   "_s) << std::optional<QString>()
                                       << std::optional<QString>();
        QTest::newRow("no status") << std::optional<QString>() << std::optional<QString>() << std::optional<QString>();
    }

    void reading()
    {
        QFETCH(std::optional<QString>, status);
        QFETCH(std::optional<QString>, secondLine);
        TeamsFixture f;
        f.teams.setStatusMessage(status);
        f.teams.setReadoutSecondLine(secondLine);
        QTEST(f.target.readCurrentStatus(), "read");
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    // What Teams shows under the app's own text after writing it is Teams'
    // note; a line the user adds there makes the reading differ from the text.
    void aLineAddedUnderTheAppsStatusIsRead()
    {
        TeamsFixture f;
        // The readout shows this line below whatever status is set, so after the write it holds
        // two lines.
        f.teams.setReadoutSecondLine(u"Available"_s);
        f.target.apply(u"Dreams"_s);
        QCOMPARE(f.target.readCurrentStatus(), u"Dreams"_s);

        // The first line equals the text the app wrote, but the line below it is not the one seen
        // after the write. The reading therefore includes it, and a caller can see that the user
        // changed the status.
        f.teams.setStatusMessage(u"Dreams\nback at 2"_s);
        QCOMPARE(f.target.readCurrentStatus(), u"Dreams\nback at 2"_s);
        // Here the first line is not the app's text, so the usual rule holds and the second line
        // is dropped.
        f.teams.setStatusMessage(u"Lunch\nback at 2"_s);
        QCOMPARE(f.target.readCurrentStatus(), u"Lunch"_s);
    }

    // A readout that has not filled in after the wait, beside the controls of a
    // status, tells nothing: "no message" would later wipe the user's status.
    void anUnfilledReadoutIsNoReading_data()
    {
        QTest::addColumn<bool>("showsPlaceholder");
        QTest::newRow("blank") << false;
        QTest::newRow("placeholder") << true;
    }
    void anUnfilledReadoutIsNoReading()
    {
        QFETCH(bool, showsPlaceholder);
        TeamsFixture f;
        f.teams.setStatusMessage(u"Lunch"_s);
        // Six seconds outlast the wait for the readout. The one second set further down does not,
        // and the same status is then read.
        f.teams.setReadoutFillDelay(6, showsPlaceholder);
        const auto error = targetError([&] { f.target.readCurrentStatus(); });
        // The reading fails as not ready. Returning no value would claim that the status is empty
        // while Teams holds "Lunch".
        QCOMPARE(error.kind(), PresenceTargetError::Kind::notReady);
        QVERIFY(
            f.log.texts(u"teams"_s).contains(u"the status readout was not filled in, though Teams holds a status"_s));
        QVERIFY(!f.teams.anySurfaceOpen());

        f.teams.setReadoutFillDelay(1, showsPlaceholder);
        QCOMPARE(f.target.readCurrentStatus(), u"Lunch"_s);
    }

    void slowProfileMenuIsWaitedFor()
    {
        // A small page, so that looking for the menu takes less than its second.
        TeamsFixture f({.ordinaryElements = 40});
        // The menu appears one second after the press. A target that gave up sooner would press
        // again and close what it had just opened.
        f.teams.setSurfaceDelay(SimTeams::Surface::profileMenu, 1);
        f.target.apply(u"Gym"_s);
        QCOMPARE(f.teams.statusMessage(), u"Gym"_s);
        // The press worked, only slowly: no key press undid it, and it is no no-op.
        QCOMPARE(AXActivator::noOpCount(), 0);
        QVERIFY(f.log.texts(u"accessibility"_s).filter(u"no-op"_s).isEmpty());
        QVERIFY(recoveryLines(f.log).isEmpty());
    }

    void readoutFillingIn_data()
    {
        QTest::addColumn<bool>("showsPlaceholder");
        QTest::newRow("blank at first") << false;
        QTest::newRow("placeholder at first") << true;
    }

    void readoutFillingIn()
    {
        QFETCH(bool, showsPlaceholder);
        TeamsFixture f;
        f.teams.setStatusMessage(u"Lunch"_s);
        // The delay is shorter than the wait for the readout, so the read must return the text,
        // and neither the blank nor the placeholder shown before it.
        f.teams.setReadoutFillDelay(1.5, showsPlaceholder);
        QCOMPARE(f.target.readCurrentStatus(), u"Lunch"_s);
        // After Done the readout fills in again; the write waits for the text, not the placeholder.
        f.target.apply(u"Gym"_s);
        QCOMPARE(f.teams.statusMessage(), u"Gym"_s);
        QVERIFY(recoveryLines(f.log).isEmpty());
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void aBusyTeamsIsNotAChangedOne()
    {
        // Teams refuses some reads while busy, so searches miss controls that are there.
        int failures = 0;
        // Twelve seeds with three operations each make 36 tries, with refusals that repeat from
        // run to run. The operations of one seed share a Teams, and an earlier one may have
        // failed, so the read is compared with what Teams holds at that moment and not with a
        // fixed text.
        for (quint32 seed = 1; seed <= 12; ++seed) {
            TeamsFixture f({.ordinaryElements = 60});
            f.teams.setStatusMessage(u"Lunch"_s);
            f.teams.setBusyReadRate(0.15, seed);
            // What an operation reports as done must be so.
            for (const auto &operation : std::initializer_list<std::function<void()>>{
                     [&] {
                         // If the write throws, the comparison is skipped and the failure is
                         // counted below. If it returns, the status must really be there.
                         f.target.apply(u"Gym"_s);
                         QCOMPARE(f.teams.statusMessage(), u"Gym"_s);
                     },
                     [&] { QCOMPARE(f.target.readCurrentStatus(), f.teams.statusMessage()); },
                     [&] {
                         f.target.clearStatus();
                         QCOMPARE(f.teams.statusMessage(), std::nullopt);
                     }}) {
                try {
                    operation();
                } catch (const PresenceTargetError &error) {
                    ++failures;
                    // An operation may give up while Teams is busy, but it may not report a
                    // control as missing, because all of them are present.
                    QVERIFY2(error.kind() != PresenceTargetError::Kind::elementNotFound,
                             qPrintable(error.errorDescription()));
                } catch (const TeamsAccessibilityError &) {
                    ++failures;
                }
            }
        }
        // Without a single failure the checks in the catch blocks would not have run, and the test
        // would show nothing about errors.
        QVERIFY(failures > 0);
    }

    void readingWithoutAReadout_data()
    {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::newRow("status set: unknown, not empty") << std::optional<QString>(u"Busy"_s);
        QTest::newRow("no status: the set item tells") << std::optional<QString>();
    }

    void readingWithoutAReadout()
    {
        QFETCH(std::optional<QString>, status);
        TeamsFixture f;
        f.teams.setStatusMessage(status);
        // With its readout not found, the status has to be judged from the other controls in the
        // menu.
        f.teams.setControlRenamed(Control::statusReadout, true);
        // Knowing that a status exists does not give its text, so the read fails. With no status,
        // the item for setting one is proof enough to answer that there is none.
        if (status) {
            const auto error = targetError([&] { f.target.readCurrentStatus(); });
            QCOMPARE(error, PresenceTargetError::elementNotFound(u"statusReadout"_s, u"reading the status"_s));
        } else {
            QCOMPARE(f.target.readCurrentStatus(), std::nullopt);
        }
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void clearing()
    {
        TeamsFixture f;
        // Clearing without a status succeeds, but does not log that one was cleared.
        f.target.clearStatus();
        QVERIFY(!f.log.texts(u"teams"_s).contains(u"status cleared"_s));
        QVERIFY(!f.teams.anySurfaceOpen());

        f.teams.setStatusMessage(u"Busy"_s);
        f.target.clearStatus();
        QCOMPARE(f.teams.statusMessage(), std::nullopt);
        QVERIFY(f.log.texts(u"teams"_s).contains(u"status cleared"_s));
        QVERIFY(!f.teams.anySurfaceOpen());

        // A status shown without a delete button is not "nothing to delete".
        f.teams.setStatusMessage(u"Busy"_s);
        f.teams.setControlRenamed(Control::deleteStatusButton, true);
        const auto error = targetError([&] { f.target.clearStatus(); });
        QCOMPARE(error, PresenceTargetError::elementNotFound(u"deleteStatusButton"_s, u"clearing the status"_s));
        QCOMPARE(f.teams.statusMessage(), u"Busy"_s);
        QVERIFY(!f.teams.anySurfaceOpen());

        // Teams quitting at the delete press takes the button away, but not the status.
        f.teams.setControlRenamed(Control::deleteStatusButton, false);
        // Teams goes away at the press itself, so the missing button afterwards looks just like a
        // successful delete.
        f.teams.setQuitOnActivation(Control::deleteStatusButton);
        // Stays empty if clearStatus returns normally, so the comparison below also fails for a
        // clear that wrongly reports success.
        std::optional<TeamsAccessibilityError::Kind> failure;
        try {
            f.target.clearStatus();
        } catch (const TeamsAccessibilityError &teamsError) {
            failure = teamsError.kind();
        }
        QCOMPARE(failure, TeamsAccessibilityError::Kind::notRunning);
        QCOMPARE(f.teams.statusMessage(), u"Busy"_s);
        // Emptied here so that the check for recovery lines covers the last clear only.
        f.log.clear();
        f.teams.setQuitOnActivation(std::nullopt);
        f.teams.launch();
        // After a restart the same target clears at the first attempt, so it kept nothing of the
        // old process that gets in its way.
        f.target.clearStatus();
        QCOMPARE(f.teams.statusMessage(), std::nullopt);
        QVERIFY(recoveryLines(f.log).isEmpty());
    }

    // The delete control changed and the readout is slow to fill in: only the
    // "set status" item, or a readout that stays blank with no edit or delete
    // control, says there is nothing to delete.
    void aSlowReadoutIsNotAnEmptyStatus_data()
    {
        QTest::addColumn<bool>("showsPlaceholder");
        // The control is either absent or present under another name. In both cases the search for
        // it finds nothing, but there is a status to delete.
        QTest::addColumn<bool>("deleteMissing");
        QTest::newRow("blank, delete renamed") << false << false;
        QTest::newRow("placeholder, delete renamed") << true << false;
        QTest::newRow("blank, delete missing") << false << true;
    }
    void aSlowReadoutIsNotAnEmptyStatus()
    {
        QFETCH(bool, showsPlaceholder);
        QFETCH(bool, deleteMissing);
        TeamsFixture f;
        f.teams.setStatusMessage(u"Busy"_s);
        if (deleteMissing)
            f.teams.setControlMissing(Control::deleteStatusButton, true);
        else
            f.teams.setControlRenamed(Control::deleteStatusButton, true);
        // At first the readout looks as it would without a status. After half a second it shows
        // the text, so a decision made too early would report success.
        f.teams.setReadoutFillDelay(0.5, showsPlaceholder);
        const auto error = targetError([&] { f.target.clearStatus(); });
        QCOMPARE(error, PresenceTargetError::elementNotFound(u"deleteStatusButton"_s, u"clearing the status"_s));
        QCOMPARE(f.teams.statusMessage(), u"Busy"_s);
        QVERIFY(!f.log.texts(u"teams"_s).contains(u"status cleared"_s));
        QVERIFY(!f.teams.anySurfaceOpen());

        // With no status, Teams offers to set one: nothing to delete.
        f.teams.setStatusMessage(std::nullopt);
        // The delete control still cannot be found, yet the clear succeeds, because there is no
        // status left that would need it.
        f.target.clearStatus();
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void abandonedFlyoutIsClosedUnlessTeamsIsBusy()
    {
        TeamsFixture f;
        // Opens the menu without the target, as if an earlier run had left it open.
        TeamsSelectors::profileButton().find(*f.accessibility.teamsApplication(), 45)->performAction(u"AXPress"_s);

        {
            // While the lock is held elsewhere, the call returns without waiting and leaves the
            // menu alone.
            TeamsLockHolder busy;
            f.target.closeAbandonedFlyout();
            QVERIFY(f.teams.anySurfaceOpen());
        }

        f.target.closeAbandonedFlyout();
        QVERIFY(!f.teams.anySurfaceOpen());
        // The log holds this one line, so the skipped call before it logged nothing.
        QCOMPARE(f.log.texts(u"teams"_s), QStringList{u"closing a status flyout left open by a previous run"_s});
    }

    void availability_data()
    {
        // A number chooses the state in the test method, because each state needs a different call
        // on the fixture.
        QTest::addColumn<int>("setup");
        QTest::addColumn<TargetAvailability>("availability");
        QTest::newRow("ready") << 0 << TargetAvailability::ready();
        // A Teams that is not running and a missing permission have answers of their own. The four
        // states between them share one answer and differ in its reason.
        QTest::newRow("not running") << 1 << TargetAvailability::appNotRunning();
        QTest::newRow("no window") << 2 << TargetAvailability::needsRecovery(u"Teams has no open window"_s);
        QTest::newRow("minimized") << 3 << TargetAvailability::needsRecovery(u"Teams is minimized"_s);
        QTest::newRow("hidden tree") << 4
                                     << TargetAvailability::needsRecovery(u"Teams' interface is not exposed yet"_s);
        QTest::newRow("signed out") << 5 << TargetAvailability::needsRecovery(u"Teams is signed out"_s);
        QTest::newRow("no permission") << 6 << TargetAvailability::permissionMissing();
    }

    void availability()
    {
        QFETCH(int, setup);
        TeamsFixture f;
        // Setup 0 has no case and falls to the default, which leaves the fixture as built: running
        // and ready.
        switch (setup) {
        case 1: f.teams.quit(); break;
        case 2: f.teams.setWindows({}); break;
        case 3: f.teams.setAllMinimized(true); break;
        case 4: f.teams.setTreeHiddenUntilEnabled(true); break;
        case 5: f.teams.setWindows({{u"Sign in"_s, false}}); break;
        case 6: f.sim.desktop.setTrusted(false); break;
        default: break;
        }
        QTEST(f.target.availability(), "availability");
        QCOMPARE(f.target.id(), u"microsoft-teams"_s);
        QCOMPARE(f.target.displayName(), u"Microsoft Teams"_s);
    }
};

QTEST_GUILESS_MAIN(TeamsAXTargetTest)
#include "tst_teamsaxtarget.moc"
