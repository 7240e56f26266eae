// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/TrayWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <xcb/xcb.h>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Finds out whether a tray exists, and waits for one if not. A StatusNotifierItem host is asked
// for over the session bus, an XEmbed tray through the X selection it owns. While waiting, bus
// notices and, where there is an X connection, a timer all lead to the same check, which looks
// again and, on success, stops the waiting before it announces the tray.
const QString watcherService = u"org.kde.StatusNotifierWatcher"_s;

// Blocks the caller for up to 1000 milliseconds. An error reply, as when no watcher runs, counts
// as no host.
bool statusNotifierHostIsThere()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(watcherService, u"/StatusNotifierWatcher"_s,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    ask << watcherService << u"IsStatusNotifierHostRegistered"_s;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 1000);
    // Properties.Get wraps its answer in a variant, which has to be opened before the boolean can
    // be read.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// The XEmbed tray of the display's default screen owns the selection _NET_SYSTEM_TRAY_S<screen>.
bool xembedTrayIsThere(QNativeInterface::QX11Application &x11)
{
    xcb_connection_t *connection = x11.connection();
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype dot = display.lastIndexOf(u'.');
    // The screen number follows a dot after the last colon: ":1.2" gives 2, while ":0" gives 0. A
    // dot before the colon belongs to the host name and is ignored.
    const int screen = dot > display.lastIndexOf(u':') ? display.mid(dot + 1).toInt() : 0;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    // With true the atom is only looked up, not created, so a name nobody has used yet comes back
    // as XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    // xcb hands its replies over to the caller, who must free them; free also accepts the null of
    // a failed request.
    free(owner);
    return owned;
}

} // namespace

TrayWatch::TrayWatch(QObject *parent) : QObject(parent)
{
    m_xembedPoll.setInterval(xembedPollMilliseconds);
    connect(&m_xembedPoll, &QTimer::timeout, this, &TrayWatch::check);
}

bool TrayWatch::trayIsThere()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb"_s && !platform.startsWith(u"wayland"_s))
        return QSystemTrayIcon::isSystemTrayAvailable();
    if (statusNotifierHostIsThere())
        return true;
    // Null where Qt has no X connection, as on Wayland, and then only the host's answer counts.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && xembedTrayIsThere(*x11);
}

void TrayWatch::watch()
{
    // A second call while already waiting changes nothing.
    if (m_watching)
        return;
    m_watching = true;
    m_statusNotifierWatcher.setConnection(QDBusConnection::sessionBus());
    m_statusNotifierWatcher.addWatchedService(watcherService);
    m_statusNotifierWatcher.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
    connect(&m_statusNotifierWatcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatch::check);
    // A watcher may come before its host, which it then announces.
    QDBusConnection::sessionBus().connect(watcherService, u"/StatusNotifierWatcher"_s, watcherService,
                                          u"StatusNotifierHostRegistered"_s, this, SLOT(check()));
    // The timer covers the XEmbed tray, which the bus does not announce.
    if (qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        m_xembedPoll.start();
}

void TrayWatch::check()
{
    // A notice that arrives after the waiting has ended is dropped here, so appeared is not raised
    // twice for one wait.
    if (!m_watching || !trayIsThere())
        return;
    m_watching = false;
    m_xembedPoll.stop();
    m_statusNotifierWatcher.removeWatchedService(watcherService);
    QDBusConnection::sessionBus().disconnect(watcherService, u"/StatusNotifierWatcher"_s, watcherService,
                                             u"StatusNotifierHostRegistered"_s, this, SLOT(check()));
    Q_EMIT appeared();
}

} // namespace brevito
