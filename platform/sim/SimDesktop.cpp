// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimDesktop.h"

#include <algorithm>

namespace brevito {

// Holds the state of a simulated desktop: installed bundles, processes, trust and automation
// decisions, opened URLs and accessibility observers. One mutex guards it all, and since methods
// call each other with it held, it must be one that the same thread can lock again. Starting or
// ending a process that has a bundle identifier calls the listeners, while requests and prompts
// are recorded so that they can be read back later. Queries return copies, which don't follow
// later changes.
void SimDesktop::install(const Bundle &bundle)
{
    std::lock_guard guard(m_mutex);
    // Dropping the earlier bundle first keeps one entry per identifier, so installing again
    // replaces it.
    uninstall(bundle.bundleIdentifier);
    m_bundles.append(bundle);
}

void SimDesktop::uninstall(const QString &bundleIdentifier)
{
    std::lock_guard guard(m_mutex);
    m_bundles.removeIf([&](const Bundle &b) { return b.bundleIdentifier == bundleIdentifier; });
}

std::optional<SimDesktop::Bundle> SimDesktop::installedBundle(const QString &bundleIdentifier) const
{
    std::lock_guard guard(m_mutex);
    for (const Bundle &bundle : m_bundles) {
        if (bundle.bundleIdentifier == bundleIdentifier)
            return bundle;
    }
    return std::nullopt;
}

std::optional<SimDesktop::Bundle> SimDesktop::bundleAt(const QUrl &url) const
{
    std::lock_guard guard(m_mutex);
    for (const Bundle &bundle : m_bundles) {
        if (bundle.url == url)
            return bundle;
    }
    return std::nullopt;
}

// Reserves a pid without starting anything. It draws on the same counter as startProcess(), so
// neither hands out a number the other has already taken from it.
qint32 SimDesktop::allocatePid()
{
    std::lock_guard guard(m_mutex);
    return m_nextPid++;
}

qint32 SimDesktop::startProcess(Process process)
{
    std::lock_guard guard(m_mutex);
    // A positive pid is kept as given; zero or less asks for the next free number.
    if (process.pid <= 0)
        process.pid = m_nextPid++;
    // Added before the announcement, so a listener that looks up the pid finds the process.
    // Processes without a bundle identifier start and end silently.
    m_processes.append(process);
    if (process.bundleIdentifier)
        announce(process, true);
    return process.pid;
}

void SimDesktop::endProcess(qint32 pid)
{
    std::lock_guard guard(m_mutex);
    const auto it =
        std::find_if(m_processes.begin(), m_processes.end(), [pid](const Process &p) { return p.pid == pid; });
    if (it == m_processes.end())
        return;
    // Copied because erasing invalidates the iterator and the announcement still needs the
    // details. By then the process is gone and no longer frontmost, so listeners see the final
    // state.
    const Process ended = *it;
    m_processes.erase(it);
    if (m_frontmost == pid)
        m_frontmost.reset();
    if (ended.bundleIdentifier)
        announce(ended, false);
}

QList<SimDesktop::Process> SimDesktop::processes() const
{
    std::lock_guard guard(m_mutex);
    return m_processes;
}

std::optional<SimDesktop::Process> SimDesktop::process(qint32 pid) const
{
    std::lock_guard guard(m_mutex);
    for (const Process &process : m_processes) {
        if (process.pid == pid)
            return process;
    }
    return std::nullopt;
}

// Null means either that no such process exists or that it has no accessibility tree.
SimAccessibleApp *SimDesktop::appFor(qint32 pid) const
{
    const auto found = process(pid);
    return found ? found->app : nullptr;
}

void SimDesktop::setTrusted(bool trusted)
{
    std::lock_guard guard(m_mutex);
    m_trusted = trusted;
}

bool SimDesktop::isTrusted() const
{
    std::lock_guard guard(m_mutex);
    return m_trusted;
}

// Asking only counts a prompt and reports the current state; trust itself changes through
// setTrusted().
bool SimDesktop::requestTrust()
{
    std::lock_guard guard(m_mutex);
    if (!m_trusted)
        ++m_trustPrompts;
    return m_trusted;
}

int SimDesktop::trustPrompts() const
{
    std::lock_guard guard(m_mutex);
    return m_trustPrompts;
}

void SimDesktop::setAutomationDecision(const QString &bundleIdentifier, int status)
{
    std::lock_guard guard(m_mutex);
    m_automationDecisions.insert(bundleIdentifier, status);
}

void SimDesktop::setAutomationPromptAnswer(bool grants)
{
    std::lock_guard guard(m_mutex);
    m_automationPromptGrants = grants;
}

int SimDesktop::determineAutomationPermission(const QString &bundleIdentifier, bool askUserIfNeeded)
{
    constexpr int undecided = -1744;
    std::lock_guard guard(m_mutex);
    // A process without a bundle identifier never matches here.
    const bool running = std::any_of(m_processes.cbegin(), m_processes.cend(),
                                     [&](const Process &p) { return p.bundleIdentifier == bundleIdentifier; });
    if (!running)
        return -600;
    const int decision = m_automationDecisions.value(bundleIdentifier, undecided);
    // An undecided answer without permission to ask is returned as it is and not stored, so a
    // later call may still prompt.
    if (decision != undecided || !askUserIfNeeded)
        return decision;
    ++m_automationPrompts;
    const int answer = m_automationPromptGrants ? 0 : -1743;
    // Remembering the answer means the user is asked once: with granting on, the first asking call
    // makes the prompt count 1 and returns 0, and the next returns 0 with the count still 1.
    m_automationDecisions.insert(bundleIdentifier, answer);
    return answer;
}

int SimDesktop::automationPrompts() const
{
    std::lock_guard guard(m_mutex);
    return m_automationPrompts;
}

// The pid isn't checked against the process list, and repeated activations are each recorded.
void SimDesktop::activate(qint32 pid)
{
    std::lock_guard guard(m_mutex);
    m_frontmost = pid;
    m_activations.append(pid);
}

std::optional<qint32> SimDesktop::frontmostPid() const
{
    std::lock_guard guard(m_mutex);
    return m_frontmost;
}

QList<qint32> SimDesktop::activations() const
{
    std::lock_guard guard(m_mutex);
    return m_activations;
}

void SimDesktop::addApplicationListener(ApplicationListener listener)
{
    std::lock_guard guard(m_mutex);
    m_listeners.append(std::move(listener));
}

std::optional<QString> SimDesktop::openApplication(const OpenRequest &request)
{
    std::lock_guard guard(m_mutex);
    // Recorded before the lookup, so requests for unknown bundles show up as well.
    m_openRequests.append(request);
    const auto bundle = bundleAt(request.url);
    if (!bundle)
        return QStringLiteral("The application can't be opened because it can't be found.");
    // No value means success, also for a bundle without an open function. The function runs with
    // the lock held but may call back into the desktop from this thread, for example to start the
    // process.
    return bundle->open ? bundle->open(request.activates) : std::nullopt;
}

void SimDesktop::setOpenCompletionsWithheld(bool withheld)
{
    std::lock_guard guard(m_mutex);
    m_openCompletionsWithheld = withheld;
}

bool SimDesktop::openCompletionsWithheld() const
{
    std::lock_guard guard(m_mutex);
    return m_openCompletionsWithheld;
}

bool SimDesktop::openURL(const QUrl &url)
{
    std::function<void(const QUrl &)> handler;
    {
        std::lock_guard guard(m_mutex);
        // Refused URLs are recorded too, since this comes before the check.
        m_openedURLs.append(url);
        if (!m_opensURLs)
            return false;
        handler = m_urlHandler;
    }
    // Called on a copy after the lock is released, so a slow handler doesn't hold up other threads
    // and may itself be replaced meanwhile.
    if (handler)
        handler(url);
    return true;
}

void SimDesktop::setOpensURLs(bool opens)
{
    std::lock_guard guard(m_mutex);
    m_opensURLs = opens;
}

void SimDesktop::setURLHandler(std::function<void(const QUrl &)> handler)
{
    std::lock_guard guard(m_mutex);
    m_urlHandler = std::move(handler);
}

QList<SimDesktop::OpenRequest> SimDesktop::openRequests() const
{
    std::lock_guard guard(m_mutex);
    return m_openRequests;
}

QList<QUrl> SimDesktop::openedURLs() const
{
    std::lock_guard guard(m_mutex);
    return m_openedURLs;
}

RunningApplication SimDesktop::asRunningApplication(const Process &process)
{
    return {process.pid, process.bundleIdentifier, process.bundleURL};
}

// Listeners run on the caller's thread with the lock held, so one that waits for another thread
// which needs the desktop would deadlock.
void SimDesktop::announce(const Process &process, bool launched)
{
    for (const auto &listener : m_listeners)
        listener(asRunningApplication(process), launched);
}

int SimDesktop::registerObserver(qint32 pid)
{
    std::lock_guard guard(m_mutex);
    const int id = m_nextObserverId++;
    m_observers.insert(id, ObserverInfo{pid, {}, std::nullopt});
    return id;
}

void SimDesktop::addObserverNotification(int observerId, const QString &notification)
{
    std::lock_guard guard(m_mutex);
    // An unknown or already unregistered id is ignored.
    if (auto it = m_observers.find(observerId); it != m_observers.end())
        it->notifications.append(notification);
}

void SimDesktop::attachObserver(int observerId, const QString &threadName)
{
    std::lock_guard guard(m_mutex);
    if (auto it = m_observers.find(observerId); it != m_observers.end())
        it->threadName = threadName;
}

void SimDesktop::unregisterObserver(int observerId)
{
    std::lock_guard guard(m_mutex);
    m_observers.remove(observerId);
}

QList<SimDesktop::ObserverInfo> SimDesktop::observers() const
{
    std::lock_guard guard(m_mutex);
    return m_observers.values();
}

// Registering is not enough: an observer counts only once it has asked for at least one
// notification. Whether it was attached to a thread makes no difference.
bool SimDesktop::isObserved(qint32 pid) const
{
    std::lock_guard guard(m_mutex);
    return std::any_of(m_observers.cbegin(), m_observers.cend(),
                       [pid](const ObserverInfo &o) { return o.pid == pid && !o.notifications.isEmpty(); });
}

} // namespace brevito
