// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/PrivateSecretService.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Starts a keyring daemon in a temporary home on the given bus, hands it a password, then polls
// until the daemon owns the Secret Service's name or ten seconds pass. The bus must be up before
// this runs. Only seeing the name sets isUp(); every other way out leaves its reason in failure().
PrivateSecretService::PrivateSecretService(const PrivateSessionBus &bus)
{
    const QString home = m_home.path();
    QDir(home).mkpath(u"data"_s);
    QDir(home).mkpath(u"run"_s);
    // The XDG rules want the runtime directory open to its owner alone.
    QFile::setPermissions(home + u"/run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the test's environment, PATH included, is kept; these four entries turn the
    // daemon away from the user's own bus and keyrings.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, home + u"/run"_s);
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(u"gnome-keyring-daemon"_s, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
    if (!m_daemon.waitForStarted(5000)) {
        m_failure = u"gnome-keyring-daemon did not start: "_s + m_daemon.errorString();
        return;
    }
    m_daemon.write("keyring-test-password");
    m_daemon.waitForBytesWritten(5000);
    // The daemon reads the password up to the end of its input, so the channel has to be closed,
    // and no newline is sent.
    m_daemon.closeWriteChannel();

    // Ready once it owns the Secret Service's name.
    QDBusConnection connection = bus.connect(u"secret-service-watch"_s);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        if (connection.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s)) {
            m_up = true;
            break;
        }
        QThread::msleep(20);
    }
    // Connection names are shared by the whole process, so this one is given back for the next
    // instance.
    QDBusConnection::disconnectFromBus(u"secret-service-watch"_s);
    if (!m_up)
        m_failure = u"gnome-keyring-daemon never took the Secret Service's name"_s;
}

PrivateSecretService::~PrivateSecretService()
{
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
}

} // namespace brevito
