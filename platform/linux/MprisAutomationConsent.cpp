#include "platform/linux/MprisAutomationConsent.h"

#include "core/platform/Workspace.h"
#include "core/spotify/SpotifyLocalSource.h"

#include <QDBusConnectionInterface>

namespace brevito {

namespace {
constexpr int granted = 0;
constexpr int notRunning = -600;
} // namespace

int MprisAutomationConsent::determinePermission(const QString &bundleIdentifier, bool)
{
    if (bundleIdentifier == SpotifyLocalSource::bundleIdentifier()) {
        const bool onBus = m_bus.isConnected() && m_bus.interface()->isServiceRegistered(m_playerBusName).value();
        return onBus ? granted : notRunning;
    }
    return m_workspace.runningApplications(bundleIdentifier).isEmpty() ? notRunning : granted;
}

} // namespace brevito
