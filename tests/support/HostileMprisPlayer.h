// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>
#include <QVariant>

namespace brevito {

// Answers GetAll on the player's object with whatever it is given, shaped or
// not as MPRIS says, the way any program that takes a player's bus name can.
class HostileMprisObject : public QDBusVirtualObject {
    Q_OBJECT

public:
    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    void setProperties(const QVariant &properties);

private:
    QMutex m_lock;
    QVariant m_properties;
};

class HostileMprisPlayer {
public:
    HostileMprisPlayer(const QString &busAddress, const QString &busName);
    ~HostileMprisPlayer();

    bool isOnBus() const { return m_onBus; }
    // The single argument of the GetAll reply.
    void answer(const QVariant &properties) { m_object->setProperties(properties); }

private:
    QThread m_thread;
    HostileMprisObject *m_object;
    QString m_connectionName;
    bool m_onBus = false;
};

} // namespace brevito
