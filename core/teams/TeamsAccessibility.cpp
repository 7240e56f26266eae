// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsAccessibility.h"

#include "core/common/DesktopTexts.h"
#include "core/log/Log.h"
#include "core/platform/Clock.h"
#include "core/platform/KeyEventPoster.h"
#include "core/platform/ProcessTable.h"
#include "core/platform/ScriptHost.h"
#include "core/platform/Workspace.h"
#include "core/teams/AXKeyboard.h"
#include "core/teams/AXPoll.h"
#include "core/teams/TeamsAccessibilityError.h"
#include "core/teams/TeamsFlyout.h"
#include "core/teams/TeamsObserverThread.h"
#include "core/teams/TeamsProcesses.h"
#include "core/teams/TeamsSelectors.h"

#include <QSemaphore>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Limit for the searches that start at the Teams application element: the profile button in
// profileButton() and the status surface in dismissStaleFlyout().
constexpr int searchDepth = 45;
constexpr double pollInterval = 0.08;
constexpr double recoveryWait = 8;
constexpr double launchServicesWait = 8;
constexpr double windowRestoreWait = 6;
constexpr double escapeWait = 1.5;
constexpr int escapeAttempts = 3;
// Total number of reads in closeMenuWithProfileButton(), the first one included, before a "closed"
// answer given by a busy Teams is accepted.
constexpr int busyRereads = 3;
constexpr double raiseSettle = 3;
constexpr double enablerWaitCap = 15;
constexpr int observerStartWaitMs = 2000;
constexpr int treeTouchDepth = 12;

const QStringList &observedNotifications()
{
    static const QStringList notifications{
        u"AXFocusedUIElementChanged"_s, u"AXValueChanged"_s, u"AXWindowCreated"_s, u"AXApplicationActivated"_s,
        u"AXMainWindowChanged"_s,       u"AXCreated"_s,      u"AXLayoutChanged"_s,
    };
    return notifications;
}

// Walks the tree depth first just to have it asked for; the answers are dropped. With the root at
// depth 0 and a limit of 12, elements at depth 12 still have their role read but are not asked for
// children, so at most 13 levels are visited.
void touchTree(const AXElement &element, int depth)
{
    element.role();
    if (depth >= treeTouchDepth)
        return;
    for (const AXElement &child : element.children())
        touchTree(child, depth + 1);
}

} // namespace

TeamsAccessibility::TeamsAccessibility(const Platform &platform, AXSelector profileSelector)
    : m_platform(platform), m_profileSelector(std::move(profileSelector))
{ }

// Ends the current observer on this thread, then waits for those that earlier teardowns handed to
// helpers. With no observer in place, end() finds both pointers empty and does nothing.
TeamsAccessibility::~TeamsAccessibility()
{
    takeObserver().end();
    // An observer ends by leaving the platform's bookkeeping, which must still be there.
    std::list<std::future<void>> retiring;
    {
        // The list is moved out so that the waiting below happens without the lock.
        std::lock_guard guard(m_observerLock);
        retiring = std::move(m_retiring);
    }
    for (auto &ending : retiring)
        ending.wait();
}

// Looks the process up anew on each call, so after a restart the element belongs to the new
// process. Empty when Teams has no process.
std::optional<AXElement> TeamsAccessibility::teamsApplication() const
{
    const auto pid = TeamsProcesses::pid(m_platform.workspace);
    if (!pid)
        return std::nullopt;
    return AXElement::application(m_platform.accessibility, *pid);
}

// Tries the button remembered from an earlier call first and searches the tree only if that one no
// longer matches the selector. The result carries the element and its AXExpanded value, which
// stays empty when the button reports none.
std::optional<TeamsAccessibility::ProfileButton> TeamsAccessibility::profileButton() const
{
    // AXExpanded is added to what the selector needs, so the match and the menu state come from
    // the same reading of the button.
    const QStringList attributes = m_profileSelector.attributes + QStringList{u"AXExpanded"_s};
    std::optional<AXElement> remembered;
    {
        // The lock covers the copy alone; the questions to Teams that follow run without it.
        std::lock_guard guard(m_profileButtonLock);
        remembered = m_profileButton;
    }
    if (remembered) {
        const AXElement look = remembered->withAttributesRead(attributes);
        if (m_profileSelector.matches(look))
            return ProfileButton{*remembered, look.boolean(u"AXExpanded"_s)};
    }
    const auto application = teamsApplication();
    std::optional<bool> expanded;
    const auto match = application ? application->nearestDescendant(searchDepth, attributes,
                                                                    [&](const AXElement &seen) {
                                                                        if (!m_profileSelector.matches(seen))
                                                                            return false;
                                                                        // Taken inside the predicate because the attributes
                                                                        // read during the search are at hand here. Only a
                                                                        // matching element gets this far, so the value
                                                                        // belongs to the button that is returned.
                                                                        expanded = seen.boolean(u"AXExpanded"_s);
                                                                        return true;
                                                                    })
                                   : std::nullopt;
    if (!match)
        return std::nullopt;
    // Kept when no longer matched: a menu opened from it still closes through it.
    std::lock_guard guard(m_profileButtonLock);
    m_profileButton = match->element;
    return ProfileButton{match->element, expanded};
}

bool TeamsAccessibility::isProfileFound() const { return profileButton().has_value(); }

bool TeamsAccessibility::waitForProfile(double timeout)
{
    return AXPoll::wait(m_platform.clock, timeout, pollInterval, [this] { return isProfileFound(); });
}

QList<AXElement> TeamsAccessibility::windows(const AXElement &application) const
{
    return application.elements(u"AXWindows"_s);
}

// True for an empty list, as all_of is, so callers must rule out "no windows" first. A window that
// does not report AXMinimized counts as not minimized.
bool TeamsAccessibility::allMinimized(const QList<AXElement> &windows) const
{
    return std::all_of(windows.cbegin(), windows.cend(),
                       [](const AXElement &w) { return w.boolean(u"AXMinimized"_s).value_or(false); });
}

// Checks from the outside in, and the first obstacle found is the answer: permission, process,
// windows, minimized, sign-in, and last the profile button. The order matters: an empty window
// list would also pass allMinimized(), and the costlier tree search runs only when nothing simpler
// explains the state.
TeamsHealth TeamsAccessibility::health()
{
    if (!m_platform.accessibility.isProcessTrusted())
        return TeamsHealth::permissionMissing;
    const auto application = teamsApplication();
    if (!application)
        return TeamsHealth::notRunning;
    const auto windowList = windows(*application);
    if (windowList.isEmpty())
        return TeamsHealth::noWindow;
    if (allMinimized(windowList))
        return TeamsHealth::minimized;
    // One window with a sign-in title is enough, even if others are open beside it.
    for (const AXElement &window : windowList) {
        if (TeamsSelectors::titleIndicatesSignIn(window.title()))
            return TeamsHealth::signedOut;
    }
    return isProfileFound() ? TeamsHealth::healthy : TeamsHealth::treeUnavailable;
}

// Gives an empty list without the permission or without Teams, so both callers answer false in
// those cases.
QList<AXElement> TeamsAccessibility::trustedTeamsWindows() const
{
    if (!m_platform.accessibility.isProcessTrusted())
        return {};
    const auto application = teamsApplication();
    return application ? windows(*application) : QList<AXElement>();
}

bool TeamsAccessibility::isShowingSignIn()
{
    const auto windowList = trustedTeamsWindows();
    return std::any_of(windowList.cbegin(), windowList.cend(),
                       [](const AXElement &w) { return TeamsSelectors::titleIndicatesSignIn(w.title()); });
}

bool TeamsAccessibility::isMinimized()
{
    const auto windowList = trustedTeamsWindows();
    // The empty check is needed because allMinimized() is true for no windows at all.
    return !windowList.isEmpty() && allMinimized(windowList);
}

bool TeamsAccessibility::isTreeMaterialized() { return isProfileFound(); }

void TeamsAccessibility::materializeTree()
{
    if (const auto pid = TeamsProcesses::pid(m_platform.workspace))
        runEnabler(*pid);
}

// Repeats a cycle of reading the health and applying the matching repair until Teams is healthy.
// Missing permission, no process and a sign-in window have no repair here and throw at once. The
// timeout is checked only between rounds, so a round that has begun may run past it.
void TeamsAccessibility::ensureHealthy(double timeout)
{
    Clock &clock = m_platform.clock;
    const TimePoint start = clock.now();
    int attempts = 0;
    const auto elapsed = [&] { return secondsBetween(start, clock.now()); };
    // Gives a repair time to show. The first check skips the wait when the state has already
    // changed; any different state ends it, not just a healthy one, and the next round decides
    // what to do about that.
    const auto waitWhile = [&](TeamsHealth state) {
        if (health() == state)
            AXPoll::wait(clock, recoveryWait, pollInterval, [&] { return health() != state; });
    };

    while (elapsed() < timeout) {
        ++attempts;
        switch (health()) {
        case TeamsHealth::permissionMissing: throw TeamsAccessibilityError::permissionMissing();
        case TeamsHealth::notRunning: throw TeamsAccessibilityError::notRunning();
        case TeamsHealth::noWindow:
            Log::accessibility().info(u"Teams has no open window; requesting reopen without activation"_s);
            reopen();
            waitWhile(TeamsHealth::noWindow);
            break;
        case TeamsHealth::minimized:
            Log::accessibility().info(u"Teams window is minimized; restoring without activation"_s);
            restore();
            waitWhile(TeamsHealth::minimized);
            break;
        case TeamsHealth::treeUnavailable: {
            // Tried before the enabler, since an open flyout can be the reason the profile button
            // is not found. On success the break leaves the switch, and the next round reads the
            // health again.
            if (dismissStaleFlyout()) {
                Log::accessibility().info(u"dismissed a stale Teams flyout; tree restored"_s);
                break;
            }
            Log::accessibility().info(
                u"Teams WebView accessibility tree unavailable; running enabler (attempt %1)"_s.arg(attempts));
            const auto pid = TeamsProcesses::pid(m_platform.workspace);
            if (pid)
                runEnabler(*pid);
            if (pid && isProfileFound())
                break;
            // Later attempts wait longer: 7 on the first, 10 on the second, 13 on the third, and
            // from the fourth on 15, where the formula would give 16.
            waitForProfile(std::min(3.0 * attempts + 4, enablerWaitCap));
            break;
        }
        case TeamsHealth::signedOut:
            Log::accessibility().info(u"Teams is showing a sign-in window; standing down"_s);
            throw TeamsAccessibilityError::signedOut();
        case TeamsHealth::healthy:
            if (attempts >= 2)
                Log::accessibility().info(u"Teams accessibility recovered after %1 attempt(s)"_s.arg(attempts));
            return;
        }
    }
    // The last repair may have worked just as the time ran out, so the state is read once more
    // before giving up. With a timeout of zero the loop is skipped and this check alone decides.
    if (health() == TeamsHealth::healthy)
        return;
    Log::accessibility().error(u"Teams accessibility could not be established after %1 attempts"_s.arg(attempts));
    throw TeamsAccessibilityError::treeUnavailable(attempts, elapsed());
}

// Asks the workspace to open Teams without activating it, and falls back to an AppleScript reopen
// if no window turns up. It returns nothing; ensureHealthy() learns the outcome by reading the
// health again.
void TeamsAccessibility::reopen()
{
    const auto url = TeamsProcesses::applicationURL(m_platform.workspace);
    if (!url)
        return;
    // The completion may come late, after this wait gave up: it only touches shared state.
    struct Completion {
        QSemaphore done;
        std::mutex lock;
        std::optional<QString> error;
    };
    // Shared with the callback, so that whichever of the two finishes last frees it.
    auto completion = std::make_shared<Completion>();
    m_platform.workspace.openApplication(*url, {.activates = false, .addsToRecentItems = false},
                                         [completion](std::optional<QString> error) {
                                             {
                                                 std::lock_guard guard(completion->lock);
                                                 completion->error = std::move(error);
                                             }
                                             // Released after the error is stored, so once
                                             // tryAcquire() succeeds the error is there to be
                                             // read.
                                             completion->done.release();
                                         });
    if (AXPoll::wait(m_platform.clock, launchServicesWait, pollInterval,
                     [&] { return completion->done.tryAcquire(); })) {
        std::lock_guard guard(completion->lock);
        if (completion->error)
            Log::accessibility().error(u"reopen request failed: %1"_s.arg(*completion->error));
    }
    // Runs whether or not the request reported an error: a window that appears is what counts.
    // Teams quitting ends the wait too, as the state is then no longer noWindow.
    if (AXPoll::wait(m_platform.clock, windowRestoreWait, pollInterval,
                     [this] { return health() != TeamsHealth::noWindow; }))
        return;
    Log::accessibility().info(u"LaunchServices reopen did not restore a window; trying the AppleScript reopen verb"_s);
    const ScriptResult result =
        m_platform.scripts.run(u"tell application id \"%1\" to reopen"_s.arg(TeamsProcesses::bundleIdentifier()));
    if (result.kind == ScriptResult::Kind::error)
        Log::accessibility().error(u"AppleScript reopen failed (%1); Teams may need to be opened manually"_s.arg(
            result.errorNumber.value_or(0)));
}

// Takes every window out of the minimized state, waits for that to show, then raises one.
void TeamsAccessibility::restore()
{
    const auto application = teamsApplication();
    if (!application)
        return;
    const auto list = application->rawAttribute(u"AXWindows"_s);
    // An attribute that is missing or holds something other than a list of elements ends the
    // restore before anything is set or raised.
    if (!list || !std::holds_alternative<QList<AXRef>>(*list))
        return;
    const auto windowList = windows(*application);
    for (const AXElement &window : windowList)
        window.setAttribute(u"AXMinimized"_s, false);
    // Reads the windows afresh on each poll. Teams having quit counts as done, since waiting
    // longer would change nothing.
    const auto noneMinimized = [this] {
        const auto fresh = teamsApplication();
        if (!fresh)
            return true;
        const auto current = windows(*fresh);
        return std::none_of(current.cbegin(), current.cend(),
                            [](const AXElement &w) { return w.boolean(u"AXMinimized"_s).value_or(false); });
    };
    if (!noneMinimized())
        AXPoll::wait(m_platform.clock, windowRestoreWait, pollInterval, noneMinimized);
    raiseForRecovery();
}

// Raises the first window not known to be minimized and gives the profile button a moment to
// appear. Whether it did is left for the caller to find out.
void TeamsAccessibility::raiseForRecovery()
{
    Log::accessibility().info(u"raising the Teams window (recovery only)"_s);
    const auto application = teamsApplication();
    const auto windowList = application ? windows(*application) : QList<AXElement>();
    const auto window = std::find_if(windowList.cbegin(), windowList.cend(),
                                     [](const AXElement &w) { return w.boolean(u"AXMinimized"_s) != true; });
    if (window == windowList.cend()) {
        Log::accessibility().info(u"every Teams window is minimized; not raising any of them"_s);
        return;
    }
    window->performAction(u"AXRaise"_s);
    waitForProfile(raiseSettle);
}

// Acts only when the status surface is on show, so no Escape is sent to a Teams without one. On
// the Escape path success means the profile button can be found again; without a key source it
// means the menu has closed.
bool TeamsAccessibility::dismissStaleFlyout()
{
    const auto application = teamsApplication();
    if (!application)
        return false;
    if (!TeamsFlyout::showsStatusSurface(*application, searchDepth))
        return false;
    raiseForRecovery();
    for (int attempt = 1; attempt <= escapeAttempts; ++attempt) {
        // Looked up again before each key, as Teams may have quit or restarted since the last one.
        const auto pid = TeamsProcesses::pid(m_platform.workspace);
        if (!pid)
            return false;
        const AXKeyboard keyboard(m_platform.keys, *pid);
        // Without a key source no Escape can be sent, so the menu is closed by pressing the
        // profile button instead.
        if (!keyboard.hasSource())
            return closeMenuWithProfileButton(
                [&] { return TeamsFlyout::seesStatusSurface(*application, searchDepth); });
        keyboard.send(AXKeyboard::Key::escape);
        if (isProfileFound() || waitForProfile(escapeWait))
            return true;
    }
    return false;
}

// Pressing the button toggles the menu, so each press comes only after a reading that says it is
// open. Returns true once the menu reads as closed, including when it was closed from the start,
// and false when a press fails or three presses did not close it.
bool TeamsAccessibility::closeMenuWithProfileButton(const std::function<bool()> &menuShown)
{
    // A button that says its menu is open has one on its way, even before it shows. A busy Teams
    // hides what is open: a "closed" with busy replies is asked again, and left at that, as a press
    // on a closed menu would open it.
    const auto open = [&] {
        for (int read = 1;; ++read) {
            // The count is taken before the questions and compared after them. If it goes from 5
            // to 6 during a "closed" reading, that reading is doubtful and is repeated; if it
            // stays at 5, the answer stands.
            const quint64 busyMark = AXElement::busyReplies();
            const auto button = profileButton();
            if (menuShown() || (button && button->menuExpanded == true))
                return true;
            if (AXElement::busyReplies() == busyMark || read == busyRereads)
                return false;
        }
    };
    // The button the menu opened from closes it, even if Teams has renamed it since.
    std::optional<AXElement> lastKnown;
    {
        std::lock_guard guard(m_profileButtonLock);
        // Copied before the first open(), because the search in profileButton() may replace the
        // remembered button with another.
        lastKnown = m_profileButton;
    }
    for (int attempt = 1; attempt <= escapeAttempts; ++attempt) {
        if (!open())
            return true;
        const auto found = profileButton();
        // A button found now is preferred; the remembered one serves when the search finds
        // nothing.
        const auto button = found ? std::optional(found->element) : lastKnown;
        const int pressed = button ? button->performAction(u"AXPress"_s) : AXErrorCode::noValue;
        Log::debug(Log::accessibility(), [&] {
            return u"closing a menu with the profile button (attempt %1): %2"_s.arg(attempt).arg(
                !button                               ? u"no button"_s
                    : pressed == AXErrorCode::success ? u"pressed"_s
                                                      : u"press failed"_s);
        });
        // Covers a missing button as well, which was given noValue above.
        if (pressed != AXErrorCode::success)
            return false;
        // Waits for the menu to go before another press is considered, because a second press
        // during a slow close could open it again.
        if (AXPoll::wait(m_platform.clock, escapeWait, pollInterval, [&] { return !open(); }))
            return true;
    }
    return false;
}

// Sets up the observer first, then touches the helpers. A failed observer is logged and does not
// stop the second step.
void TeamsAccessibility::runEnabler(qint32 pid)
{
    ensureObserver(pid);
    touchWebViewHelpers();
}

// Keeps one observer per Teams process: the same pid with an observer in place is left alone, and
// a different pid replaces it.
void TeamsAccessibility::ensureObserver(qint32 pid)
{
    {
        std::lock_guard guard(m_observerLock);
        if (m_observedPID == pid && m_observer)
            return;
    }
    // Called after the block above has let go of m_observerLock: takeObserver() locks the same
    // mutex, which is not recursive.
    teardownObserver();
    AXObserverResult created = m_platform.accessibility.createObserver(pid);
    if (created.error != AXErrorCode::success || !created.observer) {
        Log::accessibility().error(u"AXObserverCreate failed for pid %1"_s.arg(pid));
        return;
    }
    const AXRef application = m_platform.accessibility.applicationElement(pid);
    for (const QString &notification : observedNotifications())
        created.observer->addNotification(application, notification);

    // Started before it is shared: from then on a teardown (from another
    // thread, when Teams launches or quits) may take it away at any moment.
    auto thread = std::make_unique<TeamsObserverThread>(*created.observer);
    thread->start(QThread::LowPriority);
    thread->waitUntilRunning(observerStartWaitMs);
    {
        std::lock_guard guard(m_observerLock);
        // The three fields change under one lock, so a teardown on another thread finds either all
        // of them or none.
        m_observer = std::move(created.observer);
        m_observedPID = pid;
        m_observerThread = std::move(thread);
    }
    Log::accessibility().info(u"AXObserver established on Teams pid %1"_s.arg(pid));
}

// Asks each helper process for its attribute names and the upper levels of its tree, then sets
// AXManualAccessibility. Results are not checked, so one helper that refuses does not keep the
// others from being touched.
void TeamsAccessibility::touchWebViewHelpers()
{
    const auto helpers = TeamsProcesses::webViewHelperPIDs(m_platform.processes);
    Log::debug(Log::accessibility(), [&]() -> QString {
        return u"touching "_s % QString::number(helpers.size()) % u" WebView helper process(es)"_s;
    });
    for (const qint32 helper : helpers) {
        const AXElement application = AXElement::application(m_platform.accessibility, helper);
        application.attributeNames();
        touchTree(application, 0);
        application.setAttribute(u"AXManualAccessibility"_s, true);
    }
}

// Hands ownership to the caller, who must see that end() is called. Clearing the pid in the same
// locked step makes the next ensureObserver() build a new observer, even for the same process.
TeamsAccessibility::RetiredObserver TeamsAccessibility::takeObserver()
{
    std::lock_guard guard(m_observerLock);
    m_observedPID.reset();
    return {std::move(m_observerThread), std::move(m_observer)};
}

// Blocks until the thread has finished. Either pointer may be empty.
void TeamsAccessibility::RetiredObserver::end()
{
    if (thread) {
        thread->quit();
        thread->wait();
    }
    // The observer goes only after the thread that carried it has ended.
    thread.reset();
    observer.reset();
}

void TeamsAccessibility::teardownObserver()
{
    // Shared because the lambda given to std::async is copied or moved, while the thread and
    // observer must have one owner until end() has run.
    auto retired = std::make_shared<RetiredObserver>(takeObserver());
    if (!retired->thread)
        return;
    retired->thread->quit();
    // Waiting for the thread's end is left to a short-lived helper: this may run on the main thread.
    auto ending = std::async(std::launch::async, [retired] { retired->end(); });
    std::lock_guard guard(m_observerLock);
    // Drops the futures that are finished. Destroying an unfinished one from std::async would
    // block until its task ends, which is also why the new future is stored rather than left to go
    // out of scope here.
    m_retiring.remove_if(
        [](const std::future<void> &f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    m_retiring.push_back(std::move(ending));
}

// Only takes the old observer down. The next runEnabler() sets up a new one for whatever process
// is running then.
void TeamsAccessibility::handleTeamsRestart()
{
    Log::accessibility().info(u"Teams restart detected; resetting accessibility observer"_s);
    teardownObserver();
}

// Empty when no observer is in place, also after a teardown whose thread is still ending.
std::optional<qint32> TeamsAccessibility::observedPID() const
{
    std::lock_guard guard(m_observerLock);
    return m_observedPID;
}

bool TeamsAccessibility::hasAccessibilityPermission(AccessibilityApi &api) { return api.isProcessTrusted(); }

bool TeamsAccessibility::requestAccessibilityPermission(AccessibilityApi &api) { return api.requestTrust(); }

void TeamsAccessibility::openAccessibilitySettings(Workspace &workspace)
{
    // With no settings address for this desktop nothing is opened.
    if (const QString &pane = DesktopTexts::current().accessibilitySettings; !pane.isEmpty())
        workspace.openURL(QUrl(pane));
}

} // namespace brevito
