// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QVariantMap>

namespace brevito {

// The player object as MPRIS publishes it; its properties are what a reader gets.
class FakeMprisPlayerObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus MEMBER playbackStatus)
    Q_PROPERTY(QVariantMap Metadata MEMBER metadata)
    Q_PROPERTY(qlonglong Position MEMBER position)

public:
    QString playbackStatus = QStringLiteral("Stopped");
    QVariantMap metadata;
    qlonglong position = 0;
};

// A media player on a bus, serving from a thread of its own so that the
// test's thread can make blocking calls to it.
class FakeMprisPlayer {
public:
    FakeMprisPlayer(const QString &busAddress, const QString &busName);
    ~FakeMprisPlayer();

    bool isOnBus() const { return m_onBus; }
    // Sets the properties and announces the change, as players do.
    void set(const QString &playbackStatus, const QVariantMap &metadata = {}, qlonglong position = 0);
    // Announces a change of these properties of the player interface.
    void announce(const QVariantMap &changed, const QStringList &invalidated = {});
    // The player stops answering until recover().
    void hang();
    void recover();

private:
    QThread m_thread;
    FakeMprisPlayerObject *m_object;
    QString m_connectionName;
    QString m_busName;
    QSemaphore m_recovered;
    bool m_hung = false;
    bool m_onBus = false;
};

} // namespace brevito
