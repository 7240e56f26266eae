// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/PrivateBrowser.h"

#include "platform/linux/AtspiBus.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Runs Chromium with a session bus, runtime folder and profile of its own, on a given display or a
// new one, with accessibility switched on. The constructor goes through display, bus, environment,
// accessibility bus and browser in that order, and the first step to fail leaves its reason in
// m_failure and ends the setup. The launcher and the browser share one environment, which must be
// complete before either starts.
const QString launcherPath = u"/usr/libexec/at-spi-bus-launcher"_s;

void stop(QProcess &process)
{
    // Setup may have ended before this process was started. Otherwise it gets 5 seconds to end by
    // itself and 2 more once killed, so a stop waits 7 seconds at most.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

// The random part of the connection's name keeps two browsers in one test process from sharing a
// connection.
PrivateBrowser::PrivateBrowser(const QString &url, const QStringList &extraArguments, const QString &display)
    : m_displayName(display),
      m_sessionBus(m_bus.connect(u"browser-session-"_s + QUuid::createUuid().toString(QUuid::Id128)))
{
    if (m_displayName.isEmpty()) {
        m_display.emplace();
        m_displayName = m_display->name();
    }
    if (m_displayName.isEmpty() || !m_bus.isUp() || !m_sessionBus.isConnected()) {
        m_failure = u"no private display or session bus"_s;
        return;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(u"DISPLAY"_s, m_displayName);
    m_environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_bus.address());
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    // Inherited values of these two would lead the child processes to the user's own display
    // server or accessibility bus.
    m_environment.remove(u"WAYLAND_DISPLAY"_s);
    m_environment.remove(u"AT_SPI_BUS_ADDRESS"_s);
    // The accessibility switch is kept in GSettings: the test's stays in memory, not in the user's.
    m_environment.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    if (!startAccessibilityBus())
        return;

    const QString browser = u"/usr/bin/chromium"_s;
    if (!QFileInfo(browser).isExecutable()) {
        m_failure = browser + u" is not installed (scripts/install-dependencies installs it)"_s;
        return;
    }
    m_browser.setProcessEnvironment(m_environment);
    m_browser.setStandardOutputFile(QProcess::nullDevice());
    m_browser.setStandardErrorFile(QProcess::nullDevice());
    // No sandbox: tests run as root in CI, where Chromium's sandbox refuses to start.
    m_browser.start(browser, QStringList{u"--no-sandbox"_s, u"--no-first-run"_s, u"--no-default-browser-check"_s,
                                         u"--disable-gpu"_s, u"--password-store=basic"_s,
                                         u"--user-data-dir="_s + m_profile.path(), u"--window-size=1000,700"_s}
                                 + extraArguments + QStringList{url});
    // Tells only that the process runs; the page may not have loaded yet.
    if (!m_browser.waitForStarted(10000))
        m_failure = u"chromium did not start"_s;
}

bool PrivateBrowser::startAccessibilityBus()
{
    m_launcher.setProcessEnvironment(m_environment);
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.setStandardErrorFile(QProcess::nullDevice());
    m_launcher.start(launcherPath, {u"--launch-immediately"_s});
    if (!m_launcher.waitForStarted(5000)) {
        m_failure = launcherPath + u" did not start (package at-spi2-core)"_s;
        return false;
    }
    const QDeadlineTimer deadline(15000);
    // A started launcher has not yet claimed its name, so this polls every 20 ms for up to 15
    // seconds, with events still handled in between.
    while (!m_sessionBus.interface()->isServiceRegistered(u"org.a11y.Bus"_s)) {
        if (deadline.hasExpired()) {
            m_failure = u"the accessibility bus did not come up"_s;
            return false;
        }
        QTest::qWait(20);
    }
    // Done before the constructor goes on to start the browser, which therefore starts with
    // accessibility already requested.
    if (!AtspiBus(m_sessionBus).setEnabled(true)) {
        m_failure = u"accessibility could not be switched on"_s;
        return false;
    }
    return true;
}

PrivateBrowser::~PrivateBrowser()
{
    // The browser goes first, while the accessibility bus it was started with is still up.
    stop(m_browser);
    stop(m_launcher);
    // The browser leaves read-only files in its profile, which the folder's removal would skip.
    QDirIterator files(m_profile.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        QFile::setPermissions(files.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString name = m_sessionBus.name();
    // Lets go of the member's own reference before the connection is closed by name; the name is
    // read beforehand because the replacement no longer has it.
    m_sessionBus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

QString PrivateBrowser::teamsFixtureUrl(const QString &query)
{
    // The fixture's path is fixed at compile time by the macro; a query of "a=1" gives a file URL
    // ending in "?a=1".
    QUrl url = QUrl::fromLocalFile(QStringLiteral(BREVITO_TEAMS_FIXTURE));
    url.setQuery(query);
    return url.toString();
}

} // namespace brevito
