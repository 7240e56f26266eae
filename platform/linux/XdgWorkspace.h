// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Workspace.h"
#include "platform/linux/DesktopUrlOpener.h"

#include <QTimer>

namespace brevito {

class ProcessTable;

// The workspace of a Linux desktop: the applications this program knows,
// found running in the process table by their executable's name, installed
// by their XDG desktop entries, opened by their Exec line; URLs open in the
// desktop's default handler. Launches and quits are noticed by looking at the
// process table now and then.
class XdgWorkspace : public Workspace {
    Q_OBJECT

public:
    struct KnownApplication {
        QString bundleIdentifier;
        QStringList executableNames;
        QStringList desktopEntryIds;
    };
    static const QList<KnownApplication> &knownApplications();

    // Without a scan interval, launches and quits are noticed only by scanNow().
    explicit XdgWorkspace(ProcessTable &processes, std::optional<int> scanIntervalMs = 2000, QObject *parent = nullptr);
    // Knowing only these applications.
    XdgWorkspace(ProcessTable &processes, QList<KnownApplication> applications,
                 std::optional<int> scanIntervalMs = 2000, QObject *parent = nullptr);

    QList<RunningApplication> runningApplications(const QString &bundleIdentifier) override;
    // Linux desktops do not say which application has the focus.
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    // The desktop entry's location.
    std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) override;
    // The entry's X-AppVersion, where it has one.
    std::optional<QString> bundleShortVersionString(const QUrl &bundleURL) override;
    void openApplication(const QUrl &url, const OpenConfiguration &configuration,
                         std::function<void(std::optional<QString>)> completion) override;
    // Through the desktop portal, else xdg-open.
    bool openURL(const QUrl &url) override;

    // Compares the running applications with the last look and announces the difference.
    void scanNow();

private:
    // XDG_DATA_HOME, then XDG_DATA_DIRS, each with its "applications" folder.
    static QStringList applicationDirectories();

    DesktopUrlOpener m_urls;
    ProcessTable &m_processes;
    const QList<KnownApplication> m_applications;
    QTimer m_scan;
    QList<RunningApplication> m_lastSeen;
};

} // namespace brevito
