// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Workspace.h"
#include "platform/linux/BrowserTeams.h"

namespace brevito {

// A workspace where Teams is the browser showing it: asked for Teams, it
// answers with that browser's process; opening Teams opens its web address
// in the user's browser. Everything else, and Teams too while `inUse` says
// no, is the inner workspace's.
class TeamsInBrowserWorkspace : public Workspace {
    Q_OBJECT

public:
    TeamsInBrowserWorkspace(Workspace &inner, BrowserTeams &teams, std::function<bool()> inUse = [] { return true; },
                            QObject *parent = nullptr);

    QList<RunningApplication> runningApplications(const QString &bundleIdentifier) override;
    std::optional<RunningApplication> frontmostApplication() override { return m_inner.frontmostApplication(); }
    std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) override;
    std::optional<QString> bundleShortVersionString(const QUrl &bundleURL) override;
    void openApplication(const QUrl &url, const OpenConfiguration &configuration,
                         std::function<void(std::optional<QString>)> completion) override;
    bool openURL(const QUrl &url) override { return m_inner.openURL(url); }

private:
    bool concernsTeams(const QString &bundleIdentifier) const;

    Workspace &m_inner;
    BrowserTeams &m_teams;
    std::function<bool()> m_inUse;
};

} // namespace brevito
