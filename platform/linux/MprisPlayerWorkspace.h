#pragma once

#include "core/platform/Workspace.h"

#include <QDBusConnection>

namespace brevito {

// The workspace as the local source needs it on Linux: the MPRIS player on the
// session bus stands for Spotify, so Spotify runs exactly while that player's
// name has an owner (its process), and counts as installed while it runs even
// without a desktop entry. Everything else is the inner workspace's.
class MprisPlayerWorkspace : public Workspace {
    Q_OBJECT

public:
    MprisPlayerWorkspace(Workspace &inner, QDBusConnection bus, QString playerBusName, QObject *parent = nullptr);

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
    void openURL(const QUrl &url) override { m_inner.openURL(url); }

private:
    std::optional<qint32> playerProcess();

    Workspace &m_inner;
    QDBusConnection m_bus;
    const QString m_playerBusName;
};

} // namespace brevito
