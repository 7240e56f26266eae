// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Workspace.h"

namespace brevito {

class MprisPlayerChoice;

// The workspace as the local source needs it on Linux: the chosen MPRIS player
// on the session bus stands for Spotify, so Spotify runs exactly while a player
// is there (its process), and counts as installed while it runs even without a
// desktop entry. Everything else is the inner workspace's.
class MprisPlayerWorkspace : public Workspace {
    Q_OBJECT

public:
    MprisPlayerWorkspace(Workspace &inner, const MprisPlayerChoice &players, QObject *parent = nullptr);

    QList<RunningApplication> runningApplications(const QString &bundleIdentifier) override;
    std::optional<RunningApplication> frontmostApplication() override { return m_inner.frontmostApplication(); }
    std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) override;
    std::optional<QString> bundleShortVersionString(const QUrl &bundleURL) override
    {
        return m_inner.bundleShortVersionString(bundleURL);
    }
    void openApplication(const QUrl &url, const OpenConfiguration &configuration,
                         std::function<void(std::optional<QString>)> completion) override
    {
        m_inner.openApplication(url, configuration, std::move(completion));
    }
    bool openURL(const QUrl &url) override { return m_inner.openURL(url); }

private:
    // The chosen player's bus name and process; 0 for a process the bus does not tell.
    std::optional<std::pair<QString, qint32>> player();

    Workspace &m_inner;
    const MprisPlayerChoice &m_players;
};

} // namespace brevito
