// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Workspace.h"

namespace brevito {

// Declares a Workspace that answers from a simulated desktop and signals its launches and ends.
class SimDesktop;

class SimWorkspace : public Workspace {
    Q_OBJECT

public:
    explicit SimWorkspace(SimDesktop &desktop, QObject *parent = nullptr);

    QList<RunningApplication> runningApplications(const QString &bundleIdentifier) override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) override;
    std::optional<QString> bundleShortVersionString(const QUrl &bundleURL) override;
    // The completion may be empty; otherwise it is called before this returns, unless the desktop
    // withholds completions.
    void openApplication(const QUrl &url, const OpenConfiguration &configuration,
                         std::function<void(std::optional<QString> error)> completion) override;
    bool openURL(const QUrl &url) override;

private:
    // Held by reference and not owned, so the desktop must outlive calls made here.
    SimDesktop &m_desktop;
};

} // namespace brevito
