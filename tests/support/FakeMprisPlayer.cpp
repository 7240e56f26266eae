// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/FakeMprisPlayer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUuid>

namespace brevito {

// Publishes a player object on a private, uniquely named bus connection and lets a worker thread
// own that object, so property reads are answered there. set() changes the values on the worker
// and then announces them from the caller's thread. hang() parks the worker on a semaphore until
// recover() releases it, and the destructor relies on that release before it can stop the thread.
FakeMprisPlayer::FakeMprisPlayer(const QString &busAddress, const QString &busName)
    : m_object(new FakeMprisPlayerObject), m_connectionName(QUuid::createUuid().toString()), m_busName(busName)
{
    m_object->moveToThread(&m_thread);
    m_thread.start();
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // The object goes up before the name, so a reader that sees the name appear finds the
    // properties already there.
    m_onBus =
        bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), m_object, QDBusConnection::ExportAllProperties)
        && bus.registerService(busName);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    // A worker still parked by hang() would never leave its event loop, and the wait() below would
    // not return.
    recover();
    // Unregistered first: QtDBus would otherwise hear of the object's end on its
    // own thread after the connection it belonged to had gone.
    QDBusConnection bus(m_connectionName);
    bus.unregisterService(m_busName);
    bus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(m_connectionName);
    QMetaObject::invokeMethod(m_object, &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
}

void FakeMprisPlayer::set(const QString &playbackStatus, const QVariantMap &metadata, qlonglong position)
{
    // Blocks until the worker has stored the values, so a reader woken by the signal finds the new
    // ones. During a hang this call waits until another thread calls recover().
    QMetaObject::invokeMethod(
        m_object,
        [=, this] {
            m_object->playbackStatus = playbackStatus;
            m_object->metadata = metadata;
            m_object->position = position;
        },
        Qt::BlockingQueuedConnection);
    // Position is left out because MPRIS does not announce its changes; readers have to ask for
    // it.
    announce({{QStringLiteral("PlaybackStatus"), playbackStatus}, {QStringLiteral("Metadata"), metadata}});
}

void FakeMprisPlayer::announce(const QVariantMap &changed, const QStringList &invalidated)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << invalidated;
    QDBusConnection(m_connectionName).send(signal);
}

void FakeMprisPlayer::hang()
{
    m_hung = true;
    QMetaObject::invokeMethod(m_object, [this] { m_recovered.acquire(); });
}

void FakeMprisPlayer::recover()
{
    // Releases only if a hang is pending. A spare permit would let the next hang() pass straight
    // through.
    if (std::exchange(m_hung, false))
        m_recovered.release();
}

} // namespace brevito
