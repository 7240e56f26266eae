// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/AXActivator.h"
#include "core/teams/AXPoll.h"
#include "core/teams/TeamsSelectors.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimTeams.h"

#include <QSignalSpy>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Control = SimTeams::Control;
using Surface = SimTeams::Surface;
using Key = AXKeyboard::Key;

namespace {

// Drives the simulated Teams with the accessibility primitives and the
// selector catalog only, as the automation does.
struct Driver {
    // Member order matters: teams is built on sim.desktop and pid comes from teams.launch(), so
    // sim must come first and pid last.
    SimPlatform sim;
    SimTeams teams;
    qint32 pid = teams.launch();

    // The no-op count is reached through the class, not an instance, so it would carry over from
    // one test to the next without this reset.
    explicit Driver(SimTeamsOptions options = {}) : teams(sim.desktop, options) { AXActivator::resetNoOpCount(); }

    // Built afresh from pid on each call. Assigning a new pid after a relaunch therefore redirects
    // every helper here, as quittingAtAStep() does.
    AXElement app() { return AXElement::application(sim.accessibility, pid); }
    AXKeyboard keyboard() { return AXKeyboard(sim.keys, pid); }
    std::optional<AXElement> find(const AXSelector &selector) { return selector.find(app(), 45); }
    std::optional<AXElement> dialog()
    {
        return TeamsSelectors::profileDialog().find(app(), AXActivator::flyoutSearchDepth);
    }

    // Succeeds only if the control was found and AXActivator reports that the expected effect came
    // about. A control that is missing gives false, and the empty optional is never dereferenced,
    // so callers can pass the result of find() unchecked.
    bool activate(const std::optional<AXElement> &control, const std::function<bool()> &expecting)
    {
        return control && AXActivator::activate(*control, keyboard(), sim.clock, 5, u"test"_s, expecting).didSucceed();
    }

    bool openMenu()
    {
        return activate(find(TeamsSelectors::profileButton()), [&] { return dialog().has_value(); });
    }

    // Needs the menu to be open. The menu offers an edit button when a status is set and a "set
    // status" item when there is none; either one leads to the same editor.
    bool openEditor()
    {
        auto control = find(TeamsSelectors::editStatusButton());
        if (!control)
            control = find(TeamsSelectors::setStatusItem());
        return activate(control, [&] { return find(TeamsSelectors::composeBox()).has_value(); });
    }

    // QVERIFY returns from this helper only: if the compose box is missing the test is marked as
    // failed, but the calling slot runs on.
    void replaceText(const QString &text)
    {
        const auto compose = find(TeamsSelectors::composeBox());
        QVERIFY(compose);
        // Focus comes first, so that the keys sent to the process land in the compose box.
        // Selecting all and deleting then clears what the editor was prefilled with; otherwise the
        // new text would be added to the old.
        compose->setFocused(true);
        keyboard().send(Key::a, AXKeyboard::commandFlag);
        keyboard().send(Key::deleteKey);
        for (const QChar unit : text)
            keyboard().type(QString(unit));
    }

    // Success means that the compose box has gone, not that the status was saved;
    // doneThatDoesNotStick() relies on that difference.
    bool pressDone()
    {
        return activate(find(TeamsSelectors::doneButton()), [&] { return !find(TeamsSelectors::composeBox()); });
    }

    // Gives nullopt both when there is no readout and when the readout has no value. An open menu
    // without a status gives an empty string instead.
    std::optional<QString> readout()
    {
        const auto readout = find(TeamsSelectors::statusReadout());
        return readout ? readout->value() : std::nullopt;
    }
};

} // namespace

// Each test builds its own simulated platform and Teams, so no test depends on the order in which
// they run. Actions go through the accessibility side, and the results are checked there as well
// as in the simulation's own state, so the two views must agree.
class SimTeamsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editorFlowByHand_data()
    {
        QTest::addColumn<bool>("pressesAreNoOps");
        QTest::newRow("presses work") << false;
        QTest::newRow("every press is a no-op") << true;
    }

    void editorFlowByHand()
    {
        QFETCH(bool, pressesAreNoOps);
        Driver d;
        d.teams.setStatusMessage(u"In the office"_s);
        // Set before the first activation, so the second row covers the whole flow. It passes only
        // if AXActivator can work the controls when a press has no effect.
        d.teams.setAllPressesIgnored(pressesAreNoOps);

        QVERIFY(d.openMenu());
        QCOMPARE(d.readout(), u"In the office"_s);
        QVERIFY(d.openEditor());
        QCOMPARE(d.teams.composeText(), u"In the office"_s);
        d.replaceText(u"\u266A Dreams by Fleetwood Mac"_s);
        QCOMPARE(d.find(TeamsSelectors::composeBox())->value(), u"\u266A Dreams by Fleetwood Mac"_s);
        // The count includes the note sign and the spaces: 1 + 1 + 6 + 1 + 2 + 1 + 9 + 1 + 3 = 25.
        QCOMPARE(d.find(TeamsSelectors::characterCounter())->value(), u"25 / 280"_s);
        QVERIFY(d.pressDone());
        QCOMPARE(d.readout(), u"\u266A Dreams by Fleetwood Mac"_s);
        QCOMPARE(d.teams.statusMessage(), u"\u266A Dreams by Fleetwood Mac"_s);

        // Done closed the editor but left the menu open, as the readout above shows, so a single
        // Escape is enough to close everything.
        d.keyboard().send(Key::escape);
        QVERIFY(!d.teams.anySurfaceOpen());
        // Keys went to Teams only, and Teams never came to the front.
        QVERIFY(d.sim.desktop.activations().isEmpty());
        QVERIFY(d.teams.counters().keyEvents > 0);
    }

    void menuFollowsTheStatus()
    {
        Driver d;
        QVERIFY(d.openMenu());
        QVERIFY(d.find(TeamsSelectors::setStatusItem()));
        QVERIFY(!d.find(TeamsSelectors::deleteStatusButton()));
        QCOMPARE(d.readout(), QString());

        // The status changes while the menu is open. The checks that follow don't reopen it, so
        // the open menu itself must pick up the change.
        d.teams.setStatusMessage(u"Lunch"_s);
        d.teams.setReadoutSecondLine(u"Available"_s);
        // The second line is part of the readout's value, so a reader can't take the whole value
        // as the user's status.
        QCOMPARE(d.readout(), u"Lunch\nAvailable"_s);
        QVERIFY(d.activate(d.find(TeamsSelectors::deleteStatusButton()),
                           [&] { return !d.find(TeamsSelectors::deleteStatusButton()); }));
        // Deleting leaves no status at all, which is not the same as an empty one.
        QCOMPARE(d.teams.statusMessage(), std::nullopt);
        QVERIFY(d.find(TeamsSelectors::setStatusItem()));
    }

    // Three surfaces are stacked: the profile menu, the editor and the clear-after menu. Each
    // Escape must close just the top one, so three are needed.
    void escapeClosesTheTopmostSurface()
    {
        Driver d;
        QVERIFY(d.openMenu());
        QVERIFY(d.openEditor());
        const auto popup = d.find(TeamsSelectors::clearAfterPopup());
        QVERIFY(d.activate(popup, [&] { return d.find(TeamsSelectors::clearAfterOption(u"Today"_s)).has_value(); }));
        QVERIFY(d.teams.isOpen(Surface::clearAfterMenu));

        d.keyboard().send(Key::escape);
        QVERIFY(!d.teams.isOpen(Surface::clearAfterMenu));
        QVERIFY(d.teams.isOpen(Surface::editor));
        d.keyboard().send(Key::escape);
        QVERIFY(!d.teams.isOpen(Surface::editor));
        QVERIFY(d.teams.isOpen(Surface::profileMenu));
        d.keyboard().send(Key::escape);
        QVERIFY(!d.teams.anySurfaceOpen());
        // The dialog must be gone from the accessibility tree too, not just from the simulation's
        // own record of open surfaces.
        QVERIFY(!d.dialog());
    }

    void editorSettings()
    {
        Driver d;
        QVERIFY(d.openMenu());
        QVERIFY(d.openEditor());
        const auto checkbox = d.find(TeamsSelectors::showWhenMessagedCheckbox());
        QCOMPARE(checkbox->value(), u"1"_s);
        // The predicate reads the same element again, so the reference must stay valid while the
        // value goes from "1" to "0".
        QVERIFY(d.activate(checkbox, [&] { return checkbox->value() == u"0"_s; }));
        QVERIFY(!d.teams.showWhenMessaged());

        // The title carries the current choice after a fixed text. The selector must therefore
        // still find the pop-up once its ending has changed from "Never" to "4 hours".
        QCOMPARE(d.find(TeamsSelectors::clearAfterPopup())->title(), u"Clear status message after Never"_s);
        QVERIFY(d.activate(d.find(TeamsSelectors::clearAfterPopup()),
                           [&] { return d.find(TeamsSelectors::clearAfterOption(u"4 hours"_s)).has_value(); }));
        QVERIFY(d.activate(d.find(TeamsSelectors::clearAfterOption(u"4 hours"_s)), [&] {
            return d.find(TeamsSelectors::clearAfterPopup())->title().value_or(QString()).endsWith(u"4 hours");
        }));
        QCOMPARE(d.teams.clearAfter(), u"4 hours"_s);
        QVERIFY(!d.teams.isOpen(Surface::clearAfterMenu));
    }

    // Adds the two conditions one at a time: the button stays hidden with neither, and with the
    // observer alone. It appears once the attribute is set on the helper as well, and goes again
    // when the observer does.
    void hiddenTreeNeedsObserverAndHelper()
    {
        Driver d;
        d.teams.setTreeHiddenUntilEnabled(true);
        QVERIFY(!d.find(TeamsSelectors::profileButton()));

        auto observer = d.sim.accessibility.createObserver(d.pid);
        QCOMPARE(observer.error, AXErrorCode::success);
        observer.observer->addNotification(d.app().raw(), u"AXFocusedUIElementChanged"_s);
        QVERIFY(!d.find(TeamsSelectors::profileButton()));

        // The attribute goes to the web view helper, which has a pid of its own, not to the main
        // Teams process.
        const auto helper = AXElement::application(d.sim.accessibility, *d.teams.webViewHelperPid());
        QCOMPARE(helper.setAttribute(u"AXManualAccessibility"_s, true), AXErrorCode::success);
        const auto button = d.find(TeamsSelectors::profileButton());
        QVERIFY(button && button->exists());

        // Withheld again: not even a reference kept from before reaches the button.
        observer.observer.reset();
        QVERIFY(!d.find(TeamsSelectors::profileButton()));
        QVERIFY(!button->exists());
        // The action must fail with an error rather than report success, and the check below makes
        // sure that it opened nothing.
        QCOMPARE(button->performAction(u"AXPress"_s), AXErrorCode::invalidUIElement);
        QVERIFY(!d.teams.isOpen(Surface::profileMenu));
    }

    void renderedAnewReferencesGoStale()
    {
        Driver d;
        const auto button = d.find(TeamsSelectors::profileButton());
        QVERIFY(d.openMenu());
        const auto dialog = d.dialog();
        QVERIFY(button->exists() && dialog->exists());
        d.teams.rerender();
        QVERIFY(!button->exists());
        QVERIFY(!dialog->exists());
        // A stale reference gives no value rather than false, so a caller can tell "gone" from
        // "collapsed".
        QCOMPARE(button->boolean(u"AXExpanded"_s), std::nullopt);
        // The same content under new references, the open menu too.
        QVERIFY(d.dialog() && d.dialog()->exists());
    }

    void layoutsDiffer()
    {
        // Where the header and the pop-over layer sit varies with the seed; Teams works the same in each.
        QSet<QString> layouts;
        for (quint32 seed = 1; seed <= 12; ++seed) {
            Driver d({.ordinaryElements = 60, .layoutSeed = seed});
            QVERIFY(d.openMenu());
            const auto match = TeamsSelectors::profileDialog().findNearest(d.app(), AXActivator::flyoutSearchDepth);
            QVERIFY(match && match->parent);
            // Walks from the application down to the dialog, at each level taking the first child
            // whose subtree holds it, and counts the steps. A dialog that is a grandchild of the
            // application gives a depth of 2.
            int depth = 0;
            for (auto at = d.app(); !TeamsSelectors::profileDialog().stillMatches(at); ++depth) {
                const auto children = at.children();
                const auto next = std::find_if(children.cbegin(), children.cend(), [&](const AXElement &child) {
                    return TeamsSelectors::profileDialog().find(child, AXActivator::flyoutSearchDepth).has_value();
                });
                // Must hold before next is dereferenced: a level with no matching child means that
                // the path to the dialog was lost.
                QVERIFY(next != children.cend());
                at = *next;
            }
            // Seeds with the same depth and parent role fall together in the set, so its size is a
            // lower bound on how many layouts really differ.
            layouts.insert(u"%1 under %2"_s.arg(depth).arg(match->parent->role().value_or(QString())));
            QVERIFY(d.openEditor());
            d.replaceText(u"Seed"_s);
            QVERIFY(d.pressDone());
            QCOMPARE(d.readout(), u"Seed"_s);
        }
        QVERIFY2(layouts.size() >= 3, qPrintable(layouts.values().join(u", "_s)));
    }

    void updatedControls()
    {
        Driver d;
        d.teams.setControlRenamed(Control::profileButton, true);
        QVERIFY(!d.find(TeamsSelectors::profileButton()));
        // The name has to be put back first, because openMenu() looks for this very button.
        d.teams.setControlRenamed(Control::profileButton, false);
        QVERIFY(d.openMenu());
        QVERIFY(d.openEditor());
        d.teams.setControlMissing(Control::doneButton, true);
        QVERIFY(!d.find(TeamsSelectors::doneButton()));
        d.teams.setControlRenamed(Control::characterCounter, true);
        QVERIFY(!d.find(TeamsSelectors::characterCounter()));
        // The compose box is still found, so changing two controls has not hidden their
        // neighbours.
        QVERIFY(d.find(TeamsSelectors::composeBox()));
    }

    void surfacesCanTakeTime()
    {
        Driver d;
        d.teams.setSurfaceDelay(Surface::profileMenu, 2);
        const TimePoint start = d.sim.clock.now();
        // Pressed directly, because openMenu() would wait for the dialog itself. The press reports
        // success although the menu is not there yet.
        QCOMPARE(d.find(TeamsSelectors::profileButton())->performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(!d.dialog());
        QVERIFY(AXPoll::wait(d.sim.clock, 5, 0.08, [&] { return d.dialog().has_value(); }));
        // The dialog must not show up early: the simulated clock has to have moved by at least the
        // 2 s delay.
        QVERIFY(secondsBetween(start, d.sim.clock.now()) >= 2);
    }

    void quittingAtAStep()
    {
        Driver d;
        QSignalSpy terminated(&d.sim.workspace, &Workspace::applicationTerminated);
        d.teams.setQuitOnActivation(Control::editStatusButton);
        // Without a status the menu would offer the "set status" item, and the edit button that
        // triggers the quit would not be there.
        d.teams.setStatusMessage(u"Busy"_s);
        QVERIFY(d.openMenu());
        const auto edit = d.find(TeamsSelectors::editStatusButton());
        QCOMPARE(edit->performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(!d.teams.isRunning());
        QCOMPARE(terminated.size(), 1);
        QCOMPARE(edit->role(), std::nullopt);
        QCOMPARE(d.teams.statusMessage(), u"Busy"_s);

        // A relaunch is a new process with a fresh window; the account's status is kept.
        const qint32 relaunched = d.teams.launch();
        QVERIFY(relaunched != d.pid);
        // The driver still holds the old pid here, and that process stays dead even though Teams
        // is running again.
        QCOMPARE(d.app().role(), std::nullopt);
        d.pid = relaunched;
        QVERIFY(d.openMenu());
        QCOMPARE(d.readout(), u"Busy"_s);
    }

    void composeBoxLosingCharacters_data()
    {
        QTest::addColumn<bool>("dropAstral");
        QTest::addColumn<int>("dropKeystrokes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("astral characters from background typing") << true << 0 << u"a\U0001F3B5b"_s << u"ab"_s;
        QTest::newRow("two lost keystrokes") << false << 2 << u"abcd"_s << u"cd"_s;
    }

    void composeBoxLosingCharacters()
    {
        QFETCH(bool, dropAstral);
        QFETCH(int, dropKeystrokes);
        QFETCH(QString, typed);
        Driver d;
        QVERIFY(d.openMenu());
        QVERIFY(d.openEditor());
        // Both faults start only after the editor is open, so keys sent while opening it can't use
        // up the dropped keystrokes.
        d.teams.setDropsAstralTyping(dropAstral);
        d.teams.dropNextKeystrokes(dropKeystrokes);
        const auto compose = d.find(TeamsSelectors::composeBox());
        compose->setFocused(true);
        // A surrogate pair goes out as one keystroke. For "a\U0001F3B5b", which is 4 units long, i
        // takes the values 0, 1 and 3, giving three calls.
        for (qsizetype i = 0; i < typed.size(); ++i) {
            const bool pair = typed[i].isHighSurrogate();
            d.keyboard().type(typed.mid(i, pair ? 2 : 1));
            i += pair ? 1 : 0;
        }
        QTEST(compose->value().value_or(QString()), "shown");
    }

    void doneThatDoesNotStick()
    {
        Driver d;
        // The first Done closes the editor without saving, so no status exists and value_or()
        // yields "Old". The second one saves, which yields "New".
        d.teams.setDoneFailures(1);
        for (const QString &expected : {u"Old"_s, u"New"_s}) {
            // The menu may still be open from the first round; openMenu() may then fail as long as
            // the dialog is there.
            QVERIFY(d.openMenu() || d.dialog());
            QVERIFY(d.openEditor());
            d.replaceText(u"New"_s);
            QVERIFY(d.pressDone());
            QCOMPARE(d.teams.statusMessage().value_or(u"Old"_s), expected);
        }
    }

    void windows()
    {
        Driver d;
        // Asks for the list again on each call, so changes made to the windows between checks are
        // seen.
        const auto windows = [&] { return d.app().elements(u"AXWindows"_s); };
        QCOMPARE(windows().size(), 1);
        QCOMPARE(windows().first().title(), u"Chat | Microsoft Teams"_s);

        d.teams.setAllMinimized(true);
        QCOMPARE(windows().first().boolean(u"AXMinimized"_s), true);
        QCOMPARE(windows().first().setAttribute(u"AXMinimized"_s, false), AXErrorCode::success);
        QCOMPARE(d.teams.windows().first().minimized, false);
        QCOMPARE(windows().first().performAction(u"AXRaise"_s), AXErrorCode::success);
        QCOMPARE(d.teams.raiseCount(), 1);
        // Raising a window is counted, but it must not bring Teams to the front.
        QVERIFY(d.sim.desktop.activations().isEmpty());
        QCOMPARE(d.app().setAttribute(u"AXManualAccessibility"_s, true), AXErrorCode::success);

        // Teams keeps running without a window, but there is no profile button to find until the
        // window is reopened.
        d.teams.setWindows({});
        QVERIFY(windows().isEmpty());
        QVERIFY(!d.find(TeamsSelectors::profileButton()));
        d.teams.reopenWindow();
        QVERIFY(d.find(TeamsSelectors::profileButton()));

        d.teams.setWindows({{u"Sign in to your account"_s, false}});
        QVERIFY(TeamsSelectors::titleIndicatesSignIn(windows().first().title()));
    }

    void menuLifeAndFocus()
    {
        Driver d;
        d.teams.setProfileMenuLifetime(2);
        d.teams.setEscapeFocusesMainWindow(true);
        QVERIFY(d.openMenu());
        // Checks at about 1 s and 2.5 s, on either side of the 2 s lifetime. The margins matter
        // because accessibility calls use up clock time too.
        d.sim.clock.advance(1);
        QVERIFY(d.dialog());
        d.sim.clock.advance(1.5);
        QVERIFY(!d.dialog());
        QVERIFY(!d.teams.anySurfaceOpen());
        // With no menu open, Escape takes focus to the main window.
        d.keyboard().send(AXKeyboard::Key::escape);
        const auto windows = d.app().elements(u"AXWindows"_s);
        QVERIFY(!windows.isEmpty());
        QCOMPARE(windows.first().boolean(u"AXFocused"_s), true);
    }

    void callsCostTime()
    {
        Driver d;
        const TimePoint start = d.sim.clock.now();
        d.app().role();
        // One attribute read costs 0.5 ms by default, and app() adds nothing. With the latency
        // raised to 2 ms, the second read brings the total to 0.0005 + 0.002 = 0.0025 s.
        QCOMPARE(secondsBetween(start, d.sim.clock.now()), 0.0005);
        d.teams.setCallLatency(0.002);
        d.app().role();
        QCOMPARE(secondsBetween(start, d.sim.clock.now()), 0.0025);
    }

    void searchCostsScaleWithTheTree()
    {
        // What a search that misses costs, in reads and actions, on a page of so many elements.
        const auto missCost = [](int elements) {
            SimPlatform sim;
            SimTeams teams(sim.desktop, {.ordinaryElements = elements});
            const qint32 pid = teams.launch();
            // Leaves out whatever launching has counted, so only the search is measured.
            teams.resetCounters();
            const bool found =
                TeamsSelectors::doneButton().find(AXElement::application(sim.accessibility, pid), 45).has_value();
            // No editor is open, so Done must not be found. If it is, -1 makes the check for
            // positive reads fail.
            return std::pair{found ? -1 : teams.counters().reads, teams.counters().actions};
        };
        const auto [smallReads, smallActions] = missCost(300);
        const auto [largeReads, largeActions] = missCost(600);
        QVERIFY(smallReads > 0 && largeReads > 0);
        // A search may only read; it must not perform actions on the page.
        QCOMPARE(smallActions + largeActions, 0);
        // Every further element costs one call, which reads its children and the predicate's attributes.
        QCOMPARE(largeReads - smallReads, 300);
    }
};

QTEST_GUILESS_MAIN(SimTeamsTest)
#include "tst_simteams.moc"
