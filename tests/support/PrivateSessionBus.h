// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

namespace brevito {

// A D-Bus session bus of the test's own: a dbus-daemon on a private socket,
// stopped when the object goes.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isUp() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under a name unique in this process.
    QDBusConnection connect(const QString &name) const;
    // Makes this bus the process's session bus, for Qt and for GLib (the secret
    // store's libsecret), and keeps GLib from ending the process when the bus stops.
    void becomeTheSessionBus() const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace brevito
