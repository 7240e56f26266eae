#pragma once

#include "core/platform/AutomationConsent.h"

#include <QDBusConnection>

namespace brevito {

class Workspace;

// Linux asks no consent before one program drives another: an application
// may be automated whenever it runs. The player counts as running while its
// name is on the session bus.
class MprisAutomationConsent : public AutomationConsent {
public:
    MprisAutomationConsent(QDBusConnection bus, QString playerBusName, Workspace &workspace)
        : m_bus(std::move(bus)), m_playerBusName(std::move(playerBusName)), m_workspace(workspace) {}

    int determinePermission(const QString &bundleIdentifier, bool askUserIfNeeded) override;

private:
    QDBusConnection m_bus;
    QString m_playerBusName;
    Workspace &m_workspace;
};

} // namespace brevito
