// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsFlyout.h"

#include "core/log/Log.h"
#include "core/platform/Clock.h"
#include "core/platform/Workspace.h"
#include "core/presence/PresenceTargetError.h"
#include "core/teams/AXPoll.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsAccessibilityError.h"
#include "core/teams/TeamsProcesses.h"
#include "core/teams/TeamsSelectors.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Drives Teams' profile menu through its accessibility tree: openProfileMenu() presses the profile
// button and remembers the menu, findElement() and activate() work inside it, and closeFlyout()
// ends the visit. A busy Teams can leave reads unanswered, so several methods note
// AXElement::busyReplies() before a search and compare it afterwards; a changed count means that a
// miss proves nothing. Trouble that may pass is thrown as notReady, a Teams that quit as
// notRunning, and a control that is really missing as elementNotFound.
constexpr int searchDepth = 45;
// Applies to each Escape separately, so closeFlyout() can spend it three times over.
constexpr double closeWait = 1;
constexpr double pollInterval = 0.08;
constexpr double profileButtonTimeout = 5;
// Status surfaces open right inside the pop-over layer.
constexpr int layerDepth = 4;

} // namespace

bool TeamsFlyout::showsStatusSurface(const AXElement &root, int maxDepth)
{
    // Must be read before the search, as the comparison counts only the busy replies that came in
    // between.
    const quint64 busyMark = AXElement::busyReplies();
    // Unless Teams answered every read, a surface may be there unseen.
    return seesStatusSurface(root, maxDepth) || AXElement::busyReplies() != busyMark;
}

bool TeamsFlyout::seesStatusSurface(const AXElement &root, int maxDepth)
{
    return AXSelector::findAny(TeamsSelectors::ourStatusSurfaces(), root, maxDepth).has_value();
}

std::optional<AXElement> TeamsFlyout::application() { return m_accessibility.teamsApplication(); }

// Looks the pid up anew on each call, so it also serves as a check that Teams still runs, with the
// value ignored.
qint32 TeamsFlyout::requirePid()
{
    const auto pid = TeamsProcesses::pid(m_accessibility.platform().workspace);
    if (!pid)
        throw TeamsAccessibilityError::notRunning();
    return *pid;
}

// A layer that no longer exists is forgotten here, which sends the next search to the whole
// application and lets openMenu() learn a new layer.
std::optional<AXElement> TeamsFlyout::surfaceLayer()
{
    if (m_surfaceLayer && !m_surfaceLayer->exists())
        m_surfaceLayer.reset();
    return m_surfaceLayer;
}

std::optional<AXElement> TeamsFlyout::findElement(const AXSelector &selector)
{
    if (m_flyoutScope) {
        if (auto found = selector.find(*m_flyoutScope, searchDepth))
            return found;
        // Later calls start at the layer, until openProfileMenu() remembers a menu again.
        m_flyoutScope.reset();
    }
    // A miss in a live layer is final; the application is not walked after it.
    if (const auto layer = surfaceLayer())
        return selector.find(*layer, searchDepth);
    const auto root = application();
    return root ? selector.find(*root, searchDepth) : std::nullopt;
}

AXElement TeamsFlyout::requireElement(const AXSelector &selector, const QString &stage)
{
    const quint64 busyMark = AXElement::busyReplies();
    if (auto found = findElement(selector))
        return *found;
    // isMenuShown() runs before reportMissing() reads the busy count, so a busy reply during this
    // check also makes the failure a passing one.
    reportMissing(selector, stage, busyMark, isMenuShown());
}

void TeamsFlyout::reportMissing(const AXSelector &selector, const QString &stage, quint64 busyMark,
                                std::optional<bool> menuShown)
{
    reportMissing(selector.name, stage,
                  u"selector '%1' not found while %2 \u2014 %3"_s.arg(selector.name, stage, selector.describedAs),
                  busyMark, menuShown);
}

void TeamsFlyout::reportMissing(const QString &name, const QString &stage, const std::optional<QString> &logLine,
                                quint64 busyMark, std::optional<bool> menuShown)
{
    // A search that Teams did not fully answer, or one in a menu that had
    // closed (by itself, or at a click of the user's), proves nothing missing.
    if (AXElement::busyReplies() != busyMark) {
        Log::teams().error(u"Teams was too busy to answer while looking for '%1' while %2"_s.arg(name, stage));
        throw PresenceTargetError::notReady(TargetAvailability::needsRecovery(u"Teams is busy"_s));
    }
    // An absent value does not equal false: openProfileMenu() passes none, as no menu is expected
    // yet, and so goes on to elementNotFound.
    if (menuShown == false) {
        Log::teams().error(u"the profile menu closed while looking for '%1' while %2"_s.arg(name, stage));
        throw PresenceTargetError::notReady(TargetAvailability::needsRecovery(u"the profile menu closed"_s));
    }
    if (logLine)
        Log::teams().error(*logLine);
    throw PresenceTargetError::elementNotFound(name, stage);
}

ActivationOutcome TeamsFlyout::press(const AXElement &control, const QString &label, double timeout,
                                     const std::function<bool()> &expecting, const std::function<bool()> &reacting)
{
    const Platform &platform = m_accessibility.platform();
    const auto outcome = AXActivator::activate(control, AXKeyboard(platform.keys, requirePid()), platform.clock,
                                               timeout, label, expecting, reacting);
    // A control that stopped responding because Teams quit is not a changed interface.
    if (!outcome.didSucceed())
        requirePid();
    return outcome;
}

// press() throws first when Teams has quit, so a menu missing after a failure is put down to the
// menu having closed. A failure with the menu still open is returned for the caller to judge.
ActivationOutcome TeamsFlyout::activate(const AXElement &control, const QString &label, double timeout,
                                        const std::function<bool()> &expecting, const std::function<bool()> &reacting)
{
    const auto outcome = press(control, label, timeout, expecting, reacting);
    // Nor is one that went with a menu that closed (by itself, or at a click of the user's).
    if (!outcome.didSucceed() && !isMenuShown()) {
        Log::teams().error(u"the profile menu closed while activating '%1'"_s.arg(label));
        throw PresenceTargetError::notReady(TargetAvailability::needsRecovery(u"the profile menu closed"_s));
    }
    return outcome;
}

void TeamsFlyout::openProfileMenu()
{
    if (m_flyoutScope)
        return;
    // A menu that is already open is adopted, because pressing the button of an open menu closes
    // it.
    m_flyoutScope = openMenu();
    if (m_flyoutScope)
        return;
    const quint64 busyMark = AXElement::busyReplies();
    const auto button = m_accessibility.profileButton();
    if (!button)
        reportMissing(u"profileButton"_s, u"opening the profile menu"_s,
                      u"selector 'profileButton' not found while opening the profile menu"_s, busyMark, std::nullopt);
    requirePid();
    const AXElement &control = button->element;
    // Uses press() and not activate(), which would report a menu that has yet to open as one that
    // closed.
    const auto outcome = press(
        control, u"profileButton"_s, profileButtonTimeout, [&] { return isMenuShown(); },
        // A slow menu is on its way once the button shows itself expanded.
        [&] { return control.boolean(u"AXExpanded"_s) == true; });
    if (!outcome.didSucceed())
        throw PresenceTargetError::activationFailed(u"profile button"_s);
    // The check during the press finds the menu but does not store it, so it is looked up once
    // more here. If it has closed since, the scope stays empty and findElement() starts at the
    // layer.
    if (!m_flyoutScope)
        m_flyoutScope = openMenu();
}

std::optional<AXElement> TeamsFlyout::openMenu()
{
    const AXSelector &dialog = TeamsSelectors::profileDialog();
    if (m_flyoutScope && dialog.stillMatches(*m_flyoutScope))
        return m_flyoutScope;
    // A button that says its menu is closed spares the walk that would prove it.
    const auto button = m_accessibility.profileButton();
    // A button that does not say whether its menu is open leaves this absent, and the search goes
    // ahead.
    if (button && button->menuExpanded == false)
        return std::nullopt;
    if (const auto layer = surfaceLayer())
        return dialog.find(*layer, layerDepth);
    const auto root = application();
    const auto match = root ? dialog.findNearest(*root, AXActivator::flyoutSearchDepth) : std::nullopt;
    if (!match)
        return std::nullopt;
    // Keeping the parent shortens later searches: while it exists, a reopened menu is looked for
    // within 4 levels of it instead of across the application.
    m_surfaceLayer = match->parent;
    return match->element;
}

bool TeamsFlyout::isMenuShown() { return openMenu().has_value(); }

bool TeamsFlyout::isGoneFromOpenMenu(const AXSelector &selector)
{
    const quint64 busyMark = AXElement::busyReplies();
    if (findElement(selector))
        return false;
    // A miss that Teams did not fully answer proves nothing gone.
    return isMenuShown() && AXElement::busyReplies() == busyMark;
}

// Errs towards open, so that closeFlyout() does not take an unanswered read for a closed menu.
bool TeamsFlyout::isAnySurfaceOpen() { return searchSurfaces(&TeamsFlyout::showsStatusSurface); }

// Meant for closeMenuWithProfileButton(), which judges busy replies itself.
bool TeamsFlyout::isAnySurfaceSeen() { return searchSurfaces(&TeamsFlyout::seesStatusSurface); }

// The depth follows the starting point: 4 levels from the layer, 45 from the application. Without
// Teams the answer is false, as nothing can be open.
bool TeamsFlyout::searchSurfaces(bool (*search)(const AXElement &, int))
{
    if (const auto layer = surfaceLayer())
        return search(*layer, layerDepth);
    const auto root = application();
    return root && search(*root, searchDepth);
}

// Each way out forgets the remembered menu, even when closing failed, so the next
// openProfileMenu() looks for it afresh. The layer is kept, since surfaceLayer() checks it before
// use. A Teams that is not running counts as nothing to close, not as an error.
void TeamsFlyout::closeFlyout()
{
    const auto root = application();
    if (!root) {
        m_flyoutScope.reset();
        return;
    }
    if (!isAnySurfaceOpen()) {
        Log::debug(Log::teams(), []() -> QString {
            return u"closeFlyout: none of our status UI is open \u2014 not sending Escape"_s;
        });
        m_flyoutScope.reset();
        return;
    }
    const auto pid = TeamsProcesses::pid(m_accessibility.platform().workspace);
    if (!pid) {
        m_flyoutScope.reset();
        return;
    }
    const Platform &platform = m_accessibility.platform();
    const AXKeyboard keyboard(platform.keys, *pid);
    // Without a key source no Escape can be sent, so the button that opened the menu has to close
    // it.
    if (!keyboard.hasSource()) {
        closeWithProfileButton();
        return;
    }
    for (int attempt = 1; attempt <= 3; ++attempt) {
        keyboard.send(AXKeyboard::Key::escape);
        // Another Escape follows only if a surface still shows, or may be hidden by busy replies,
        // when the wait ends.
        if (AXPoll::wait(platform.clock, closeWait, pollInterval, [&] { return !isAnySurfaceOpen(); })) {
            if (attempt >= 2)
                Log::debug(Log::teams(), [attempt]() -> QString {
                    return u"closeFlyout: closed after "_s % QString::number(attempt) % u" Escape attempts"_s;
                });
            m_flyoutScope.reset();
            return;
        }
    }
    Log::teams().error(u"closeFlyout: the status flyout is still open after 3 Escape attempts"_s);
    m_flyoutScope.reset();
}

void TeamsFlyout::closeWithProfileButton()
{
    if (!m_accessibility.closeMenuWithProfileButton([this] { return isAnySurfaceSeen(); }))
        Log::teams().error(u"closeFlyout: the status flyout is still open after pressing the profile button"_s);
    m_flyoutScope.reset();
}

} // namespace brevito
