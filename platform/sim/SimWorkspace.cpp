// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimWorkspace.h"

#include "platform/sim/SimDesktop.h"

#include <QPointer>

namespace brevito {

// Presents the simulated desktop through the Workspace interface. Queries turn the desktop's
// records into the interface's own types, and requests to open something are passed on to it. A
// listener registered on construction turns launches and ends into signals. Nothing is cached
// here, so answers follow the desktop's state at the time of the call.
SimWorkspace::SimWorkspace(SimDesktop &desktop, QObject *parent) : Workspace(parent), m_desktop(desktop)
{
    m_desktop.addApplicationListener(
        [self = QPointer<SimWorkspace>(this)](const RunningApplication &app, bool launched) {
            // The listener is not removed when the workspace is destroyed; the pointer is null
            // from then on and the event is dropped.
            if (!self)
                return;
            if (launched)
                Q_EMIT self->applicationLaunched(app);
            else
                Q_EMIT self->applicationTerminated(app);
        });
}

QList<RunningApplication> SimWorkspace::runningApplications(const QString &bundleIdentifier)
{
    QList<RunningApplication> running;
    for (const auto &process : m_desktop.processes()) {
        if (process.bundleIdentifier == bundleIdentifier)
            running.append({process.pid, process.bundleIdentifier, process.bundleURL});
    }
    return running;
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication()
{
    const auto pid = m_desktop.frontmostPid();
    const auto process = pid ? m_desktop.process(*pid) : std::nullopt;
    if (!process)
        return std::nullopt;
    return RunningApplication{process->pid, process->bundleIdentifier, process->bundleURL};
}

std::optional<QUrl> SimWorkspace::urlForApplication(const QString &bundleIdentifier)
{
    const auto bundle = m_desktop.installedBundle(bundleIdentifier);
    return bundle ? std::optional<QUrl>(bundle->url) : std::nullopt;
}

std::optional<QString> SimWorkspace::bundleShortVersionString(const QUrl &bundleURL)
{
    const auto bundle = m_desktop.bundleAt(bundleURL);
    // The result is empty both when no bundle is at the URL and when the bundle has no short
    // version.
    return bundle ? bundle->shortVersion : std::nullopt;
}

void SimWorkspace::openApplication(const QUrl &url, const OpenConfiguration &configuration,
                                   std::function<void(std::optional<QString> error)> completion)
{
    const auto error = m_desktop.openApplication({url, configuration.activates, configuration.addsToRecentItems});
    // The completion runs before this method returns, with the desktop's result. While completions
    // are withheld it is not called at all, though the open request has already been made.
    if (completion && !m_desktop.openCompletionsWithheld())
        completion(error);
}

bool SimWorkspace::openURL(const QUrl &url) { return m_desktop.openURL(url); }

} // namespace brevito
