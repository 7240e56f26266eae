// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/HostileMprisPlayer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>

namespace brevito {

// Replies to a D-Bus GetAll with the value a test last set, from an object on a thread of its own.
// The test thread stores the value and the object's side reads it, so both take the lock.
QString HostileMprisObject::introspect(const QString &) const { return {}; }

bool HostileMprisObject::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // False leaves other calls to QtDBus, which replies with an error.
    if (message.member() != QStringLiteral("GetAll"))
        return false;
    QMutexLocker guard(&m_lock);
    // The value goes out with the type it has: a string stays a string, not a property map.
    connection.send(message.createReply(m_properties));
    return true;
}

void HostileMprisObject::setProperties(const QVariant &properties)
{
    QMutexLocker guard(&m_lock);
    m_properties = properties;
}

HostileMprisPlayer::HostileMprisPlayer(const QString &busAddress, const QString &busName)
    : m_object(new HostileMprisObject), m_connectionName(QUuid::createUuid().toString())
{
    m_object->moveToThread(&m_thread);
    m_thread.start();
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // Object first, name second, so a caller that sees the name finds something to answer it.
    m_onBus =
        bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), m_object) && bus.registerService(busName);
}

HostileMprisPlayer::~HostileMprisPlayer()
{
    // Unregistered first, so QtDBus never hears of the object's end after its connection has gone.
    QDBusConnection(m_connectionName).unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(m_connectionName);
    QMetaObject::invokeMethod(m_object, &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
}

} // namespace brevito
