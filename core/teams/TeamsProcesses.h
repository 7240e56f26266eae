// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Workspace.h"

namespace brevito {

class ProcessTable;

// Which process Teams is, and where it lives. Nothing is cached: every call
// asks the system again, so a restart is seen at once.
namespace TeamsProcesses {

QString bundleIdentifier();
// Part of the executable path of Teams' web-view helper processes.
QString webViewHelperMarker();

// The first Teams the workspace lists.
std::optional<RunningApplication> runningApp(Workspace &workspace);
std::optional<qint32> pid(Workspace &workspace);
bool isRunning(Workspace &workspace);
bool isFrontmost(Workspace &workspace);
// The running copy's bundle, else the installed one.
std::optional<QUrl> applicationURL(Workspace &workspace);
// The installed copy's short version string.
std::optional<QString> installedVersion(Workspace &workspace);
// In process-list order.
QList<qint32> webViewHelperPIDs(ProcessTable &processes);

} // namespace TeamsProcesses

} // namespace brevito
