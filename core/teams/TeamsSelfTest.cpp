// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsSelfTest.h"

#include "core/log/Log.h"
#include "core/platform/Clock.h"
#include "core/presence/PresenceTargetError.h"
#include "core/teams/AXActivator.h"
#include "core/teams/AXElement.h"
#include "core/teams/AXPoll.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsAccessibilityError.h"
#include "core/teams/TeamsProcesses.h"
#include "core/teams/TeamsSelectors.h"
#include "core/teams/TeamsUI.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Steers a running Teams from the profile button through the profile menu to the status editor,
// and notes at each stage which selectors find their control. run() and runIfIdle() differ only in
// how they take the Teams lock; test() does the work and relies on that lock being held. Its
// report grows stage by stage, and each return goes through cleanUp(), which closes what was
// opened. If Teams reported being busy and the report did not pass, cleanUp() throws instead of
// returning it.
constexpr int searchDepth = 45;
constexpr double activationTimeout = 5;
constexpr double pollInterval = 0.08;
constexpr int editorTries = 3;
const auto idle = u"idle"_s;
const auto flyoutOpen = u"flyout open"_s;
const auto editorOpen = u"editor open"_s;

} // namespace

SelectorSelfTestReport TeamsSelfTest::run()
{
    // An error thrown by test() passes through, and the lock is released on the way.
    return TeamsUI::exclusive([this] { return test(); });
}

std::optional<SelectorSelfTestReport> TeamsSelfTest::runIfIdle()
{
    return TeamsUI::tryExclusive([this] { return test(); });
}

SelectorSelfTestReport TeamsSelfTest::test()
{
    const Platform &platform = m_accessibility.platform();
    SelectorSelfTestReport report;
    report.startedAt = platform.clock.now();
    report.teamsVersion = TeamsProcesses::installedVersion(platform.workspace);

    m_accessibility.ensureHealthy(90);
    // Asked only after the health check, so that it is the process Teams has by then.
    const auto pid = TeamsProcesses::pid(platform.workspace);
    if (!pid)
        throw TeamsAccessibilityError::notRunning();
    const AXElement application = AXElement::application(platform.accessibility, *pid);
    const AXKeyboard keyboard(platform.keys, *pid);
    // Each call walks the tree afresh from the application element, because the controls change as
    // menus open and close.
    const auto find = [&](const AXSelector &selector) { return selector.find(application, searchDepth); };
    const auto record = [&](const AXSelector &selector, const QString &stage, bool optional) {
        const bool found = find(selector).has_value();
        report.entries.append({selector.name, selector.describedAs, stage, found, optional});
        return found;
    };
    // Adds a failed, required entry for a step that no single selector stands for.
    const auto pseudo = [&](const QString &name, const QString &description, const QString &stage) {
        report.entries.append({name, description, stage, false, false});
    };
    // Reports no failure itself; the caller learns the outcome by looking for what the menu should
    // show.
    const auto openFlyout = [&](const QString &label) {
        const auto button = m_accessibility.profileButton();
        if (!button)
            return;
        // A button that says its menu is closed spares the walks that would prove it.
        const auto flyoutShown = [&] {
            // Only a plain false ends the test here. A button that does not give the attribute
            // yields an absent value, which differs from false, so the walks decide.
            return button->element.boolean(u"AXExpanded"_s) != false
                && (find(TeamsSelectors::statusReadout()) || find(TeamsSelectors::setStatusItem()));
        };
        AXActivator::activate(button->element, keyboard, platform.clock, activationTimeout, label, flyoutShown);
    };
    // A control that Teams was too busy to show proves nothing about its selector.
    const quint64 busyMark = AXElement::busyReplies();
    // Busy replies matter only when something is missing: a control that was found is proof
    // enough.
    const auto busy = [&] { return !report.passed() && AXElement::busyReplies() != busyMark; };
    const auto cleanUp = [&] {
        // Judged before the clean-up's own lookups, whose busy replies could otherwise turn a real
        // failure into an inconclusive one.
        const bool inconclusive = busy();
        if (keyboard.hasSource()) {
            keyboard.send(AXKeyboard::Key::escape);
            // The first escape is for the editor, the second for the menu beneath it. Waiting up
            // to 1.5 seconds for the compose box to go keeps the second from reaching the editor
            // while it is still closing.
            if (find(TeamsSelectors::composeBox()))
                AXPoll::wait(platform.clock, 1.5, pollInterval, [&] { return !find(TeamsSelectors::composeBox()); });
            keyboard.send(AXKeyboard::Key::escape);
        } else {
            m_accessibility.closeMenuWithProfileButton([&] {
                return find(TeamsSelectors::statusReadout()) || find(TeamsSelectors::setStatusItem())
                    || find(TeamsSelectors::composeBox());
            });
        }
        // Throwing keeps callers from taking the unanswered lookups for changed selectors.
        if (inconclusive) {
            Log::selfTest().info(u"Teams was too busy to answer; the self-test proves nothing"_s);
            throw PresenceTargetError::notReady(TargetAvailability::needsRecovery(u"Teams is busy"_s));
        }
        return report;
    };

    if (!record(TeamsSelectors::profileButton(), idle, false))
        return cleanUp();
    openFlyout(u"selfTest.profileButton"_s);
    // Each of the two is optional by itself, since either one leads to the editor; the check below
    // requires at least one.
    const bool readout = record(TeamsSelectors::statusReadout(), flyoutOpen, true);
    const bool setItem = record(TeamsSelectors::setStatusItem(), flyoutOpen, true);
    if (!readout && !setItem) {
        pseudo(u"statusEntryPoint"_s, u"either statusReadout or setStatusItem must be present"_s, flyoutOpen);
        return cleanUp();
    }
    record(TeamsSelectors::editStatusButton(), flyoutOpen, true);

    // Up to three tries with a recovery after the first and second; the third failure ends the
    // test.
    for (int attempt = 1;; ++attempt) {
        // Looked up again on each try, as a recovery reopens the menu. The edit button is
        // preferred, and the set-status item stands in for it.
        auto entry = find(TeamsSelectors::editStatusButton());
        if (!entry)
            entry = find(TeamsSelectors::setStatusItem());
        if (entry
            && AXActivator::activate(*entry, keyboard, platform.clock, activationTimeout, u"selfTest.statusEntry"_s,
                                     [&] { return find(TeamsSelectors::composeBox()).has_value(); })
                   .didSucceed())
            break;
        // The message below writes the number of tries out, so keep it in step with editorTries.
        if (attempt == editorTries) {
            pseudo(u"statusEditorNavigation"_s,
                   u"the status editor could not be opened after 3 attempts \u2014 navigation problem, not "
                   u"necessarily a changed selector"_s,
                   u"opening editor"_s);
            Log::selfTest().error(u"selector self-test could not reach the status editor"_s);
            return cleanUp();
        }
        Log::selfTest().info(u"could not open the status editor (attempt %1); recovering"_s.arg(attempt));
        keyboard.send(AXKeyboard::Key::escape);
        try {
            m_accessibility.ensureHealthy(90);
        } catch (const Error &) {
            // The next try shows whether the editor can be reached.
        }
        m_accessibility.raiseForRecovery();
        openFlyout(u"selfTest.reopenFlyout"_s);
    }

    // The list carries no optional flag, so the counter is picked out by name.
    for (const AXSelector &selector : TeamsSelectors::editorSelectors())
        record(selector, editorOpen, selector.name == TeamsSelectors::characterCounter().name);
    record(TeamsSelectors::showWhenMessagedCheckbox(), editorOpen, true);

    // A busy Teams is judged in the clean-up.
    if (!busy()) {
        const QString version = report.teamsVersion.value_or(u"unknown"_s);
        const auto failures = report.failures();
        if (failures.isEmpty()) {
            Log::selfTest().info(u"selector self-test passed for Teams %1"_s.arg(version));
        } else {
            Log::selfTest().error(u"selector self-test FAILED for Teams %1"_s.arg(version));
            for (const auto &failure : failures)
                Log::selfTest().error(u"  missing: %1 \u2014 %2"_s.arg(failure.selector, failure.description));
        }
    }
    // Nothing has asked Teams anything since the check above, so cleanUp() reaches the same
    // verdict on busyness.
    return cleanUp();
}

} // namespace brevito
