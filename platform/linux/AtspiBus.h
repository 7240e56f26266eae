// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMutex>
#include <optional>

namespace brevito {

// An accessible object on the accessibility bus: its owner and its path, as
// AT-SPI hands references over.
struct AtspiObjectRef {
    QString service;
    QDBusObjectPath path;
};
QDBusArgument &operator<<(QDBusArgument &argument, const AtspiObjectRef &ref);
const QDBusArgument &operator>>(const QDBusArgument &argument, AtspiObjectRef &ref);

// The session's accessibility bus: where AT-SPI's registry and every
// accessible application meet, found through the session bus.
class AtspiBus {
public:
    explicit AtspiBus(QDBusConnection sessionBus);
    ~AtspiBus();

    // Connected on first use; not connected while the session has no accessibility bus.
    QDBusConnection connection();

    // Whether applications started from now on expose their accessibility trees.
    std::optional<bool> isEnabled() const;
    bool setEnabled(bool enabled);

    // The accessible applications on the bus, by the process that owns each.
    QList<std::pair<AtspiObjectRef, qint32>> applications();

    static QString registryService() { return QStringLiteral("org.a11y.atspi.Registry"); }
    static QString rootPath() { return QStringLiteral("/org/a11y/atspi/accessible/root"); }
    static QString accessibleInterface() { return QStringLiteral("org.a11y.atspi.Accessible"); }
    static void registerTypes();

private:
    QDBusConnection m_session;
    QMutex m_lock;
    std::optional<QDBusConnection> m_bus;
    QString m_busName;
};

} // namespace brevito

Q_DECLARE_METATYPE(brevito::AtspiObjectRef)
