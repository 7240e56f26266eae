// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Clock.h"
#include "core/platform/Workspace.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <mutex>

namespace brevito {

class SimAccessibleApp;

// The simulated machine: installed bundles, running processes, the frontmost
// application, this process's accessibility trust and the live accessibility
// observers. The port adapters (SimAccessibility, SimKeyEvents, SimWorkspace,
// SimProcessTable) all work on one desktop, under its one lock.
class SimDesktop {
public:
    struct Process {
        qint32 pid = 0;
        QString executablePath;
        std::optional<QString> bundleIdentifier;
        std::optional<QUrl> bundleURL;
        // The accessibility side of the process, if it has one.
        SimAccessibleApp *app = nullptr;
    };

    struct Bundle {
        QString bundleIdentifier;
        QUrl url;
        std::optional<QString> shortVersion;
        // What opening the bundle does (launch it, or reopen its window); the
        // answer is an error description, or nothing on success.
        std::function<std::optional<QString>(bool activates)> open;
    };

    struct OpenRequest {
        QUrl url;
        bool activates = true;
        bool addsToRecentItems = true;
        friend bool operator==(const OpenRequest &, const OpenRequest &) = default;
    };

    struct ObserverInfo {
        qint32 pid = 0;
        QStringList notifications;
        // objectName of the thread the observer was attached to, if any.
        std::optional<QString> threadName;
    };

    using ApplicationListener = std::function<void(const RunningApplication &, bool launched)>;

    explicit SimDesktop(Clock &clock) : m_clock(clock) { }

    Clock &clock() const { return m_clock; }
    std::recursive_mutex &mutex() const { return m_mutex; }

    void install(const Bundle &bundle);
    void uninstall(const QString &bundleIdentifier);
    std::optional<Bundle> installedBundle(const QString &bundleIdentifier) const;
    std::optional<Bundle> bundleAt(const QUrl &url) const;

    // A pid no process has had; an application can build its tree under it before it starts.
    qint32 allocatePid();
    // Starts a process (under a fresh pid unless it brings one from allocatePid);
    // an application (one with a bundle identifier) is announced to the listeners.
    qint32 startProcess(Process process);
    void endProcess(qint32 pid);
    QList<Process> processes() const;
    std::optional<Process> process(qint32 pid) const;
    SimAccessibleApp *appFor(qint32 pid) const;

    void setTrusted(bool trusted);
    bool isTrusted() const;
    // What the system's trust check with its prompt does: counts the prompt, answers the flag.
    bool requestTrust();
    int trustPrompts() const;

    // Brings an application to the front and records that it was activated.
    void activate(qint32 pid);
    std::optional<qint32> frontmostPid() const;
    QList<qint32> activations() const;

    void addApplicationListener(ApplicationListener listener);

    // The user's standing automation decision for an application, as the
    // consent query's status: 0 granted, -1744 undecided (the start), -1743
    // refused, or any other code the system may give.
    void setAutomationDecision(const QString &bundleIdentifier, int status);
    // What the user answers when asked about automation: grant, or refuse.
    void setAutomationPromptAnswer(bool grants);
    // The consent query: -600 while the application is not running; an
    // undecided user is asked (and counted) when asking is allowed.
    int determineAutomationPermission(const QString &bundleIdentifier, bool askUserIfNeeded);
    int automationPrompts() const;

    // Opening applications and URLs, as the workspace is asked to.
    std::optional<QString> openApplication(const OpenRequest &request);
    // Recorded even when refused, as a desktop without a browser would.
    bool openURL(const QUrl &url);
    void setOpensURLs(bool opens);
    // What the default browser does with an opened URL (by default nothing).
    void setURLHandler(std::function<void(const QUrl &)> handler);
    QList<OpenRequest> openRequests() const;
    QList<QUrl> openedURLs() const;
    // The system never reports back on open requests, as LaunchServices sometimes does not.
    void setOpenCompletionsWithheld(bool withheld);
    bool openCompletionsWithheld() const;

    // Bookkeeping of the simulated accessibility observers.
    int registerObserver(qint32 pid);
    void addObserverNotification(int observerId, const QString &notification);
    void attachObserver(int observerId, const QString &threadName);
    void unregisterObserver(int observerId);
    QList<ObserverInfo> observers() const;
    // An observer with at least one notification is registered for the pid.
    bool isObserved(qint32 pid) const;

private:
    static RunningApplication asRunningApplication(const Process &process);
    void announce(const Process &process, bool launched);

    Clock &m_clock;
    mutable std::recursive_mutex m_mutex;
    QList<Bundle> m_bundles;
    QList<Process> m_processes;
    qint32 m_nextPid = 501;
    bool m_trusted = true;
    int m_trustPrompts = 0;
    QHash<QString, int> m_automationDecisions;
    bool m_automationPromptGrants = true;
    int m_automationPrompts = 0;
    std::optional<qint32> m_frontmost;
    bool m_openCompletionsWithheld = false;
    QList<qint32> m_activations;
    QList<ApplicationListener> m_listeners;
    QList<OpenRequest> m_openRequests;
    QList<QUrl> m_openedURLs;
    bool m_opensURLs = true;
    std::function<void(const QUrl &)> m_urlHandler;
    QHash<int, ObserverInfo> m_observers;
    int m_nextObserverId = 1;
};

} // namespace brevito
