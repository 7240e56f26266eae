// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsProcesses.h"

#include "core/platform/ProcessTable.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::TeamsProcesses {

// Finds Teams through the workspace by its bundle identifier, and its web-view helpers by a marker
// in their executable path. pid(), isRunning() and applicationURL() build on runningApp(), so they
// share its choice of copy, while isFrontmost() and installedVersion() ask the workspace
// themselves. Absent results mean that no such copy was found.
QString bundleIdentifier() { return u"com.microsoft.teams2"_s; }

QString webViewHelperMarker() { return u"Microsoft Teams WebView"_s; }

std::optional<RunningApplication> runningApp(Workspace &workspace)
{
    const auto running = workspace.runningApplications(bundleIdentifier());
    if (running.isEmpty())
        return std::nullopt;
    return running.first();
}

std::optional<qint32> pid(Workspace &workspace)
{
    const auto app = runningApp(workspace);
    return app ? std::optional<qint32>(app->pid) : std::nullopt;
}

bool isRunning(Workspace &workspace) { return runningApp(workspace).has_value(); }

bool isFrontmost(Workspace &workspace)
{
    const auto front = workspace.frontmostApplication();
    // With two copies running this is true for either, even the one pid() does not name.
    return front && front->bundleIdentifier == bundleIdentifier();
}

std::optional<QUrl> applicationURL(Workspace &workspace)
{
    // A running copy that gives no bundle URL falls through to the installed one.
    if (const auto app = runningApp(workspace); app && app->bundleURL)
        return app->bundleURL;
    return workspace.urlForApplication(bundleIdentifier());
}

std::optional<QString> installedVersion(Workspace &workspace)
{
    const auto url = workspace.urlForApplication(bundleIdentifier());
    if (!url)
        return std::nullopt;
    return workspace.bundleShortVersionString(*url);
}

QList<qint32> webViewHelperPIDs(ProcessTable &processes)
{
    QList<qint32> helpers;
    for (const qint32 pid : processes.allProcessIds()) {
        if (pid <= 0)
            continue;
        const auto path = processes.executablePath(pid);
        // The marker may stand anywhere in the path, in exactly this case; a process without a
        // path is passed over.
        if (path && path->contains(webViewHelperMarker()))
            helpers.append(pid);
    }
    return helpers;
}

} // namespace brevito::TeamsProcesses
