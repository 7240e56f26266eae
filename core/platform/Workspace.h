// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace brevito {

struct RunningApplication {
    qint32 pid = 0;
    std::optional<QString> bundleIdentifier;
    std::optional<QUrl> bundleURL;

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

// Running applications, the frontmost one, installed bundles, and
// notifications when applications launch or quit.
class Workspace : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // In launch order.
    virtual QList<RunningApplication> runningApplications(const QString &bundleIdentifier) = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Where the installed application with this identifier lives, running or not.
    virtual std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) = 0;
    // The bundle's short version string, when the bundle opens and has one.
    virtual std::optional<QString> bundleShortVersionString(const QUrl &bundleURL) = 0;

    struct OpenConfiguration {
        bool activates = true;
        bool addsToRecentItems = true;
    };
    // Opens (or reopens) the application at the URL. The completion gets an
    // error description, or nothing on success; it may run on any thread.
    virtual void openApplication(const QUrl &url, const OpenConfiguration &configuration,
                                 std::function<void(std::optional<QString> error)> completion) = 0;
    // Hands the URL to the default browser or handler; false when nothing could take it.
    virtual bool openURL(const QUrl &url) = 0;

Q_SIGNALS:
    void applicationLaunched(const brevito::RunningApplication &application);
    void applicationTerminated(const brevito::RunningApplication &application);
};

} // namespace brevito
