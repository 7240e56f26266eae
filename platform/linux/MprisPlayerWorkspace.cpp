#include "platform/linux/MprisPlayerWorkspace.h"

#include "core/spotify/SpotifyLocalSource.h"

#include <QDBusConnectionInterface>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

MprisPlayerWorkspace::MprisPlayerWorkspace(Workspace &inner, QDBusConnection bus, QString playerBusName,
                                           QObject *parent)
    : Workspace(parent), m_inner(inner), m_bus(std::move(bus)), m_playerBusName(std::move(playerBusName))
{
    connect(&m_inner, &Workspace::applicationLaunched, this, &Workspace::applicationLaunched);
    connect(&m_inner, &Workspace::applicationTerminated, this, &Workspace::applicationTerminated);
}

std::optional<qint32> MprisPlayerWorkspace::playerProcess()
{
    QDBusConnectionInterface *bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!bus || !bus->isServiceRegistered(m_playerBusName))
        return std::nullopt;
    const QDBusReply<uint> pid = bus->servicePid(m_playerBusName);
    return pid.isValid() ? qint32(pid.value()) : 0;
}

QList<RunningApplication> MprisPlayerWorkspace::runningApplications(const QString &bundleIdentifier)
{
    if (bundleIdentifier != SpotifyLocalSource::bundleIdentifier())
        return m_inner.runningApplications(bundleIdentifier);
    const auto pid = playerProcess();
    if (!pid)
        return {};
    return {{*pid, bundleIdentifier, urlForApplication(bundleIdentifier)}};
}

std::optional<QUrl> MprisPlayerWorkspace::urlForApplication(const QString &bundleIdentifier)
{
    auto url = m_inner.urlForApplication(bundleIdentifier);
    if (url || bundleIdentifier != SpotifyLocalSource::bundleIdentifier() || !playerProcess())
        return url;
    // A player without a desktop entry is known by its bus name.
    return QUrl(u"dbus:"_s + m_playerBusName);
}

} // namespace brevito
