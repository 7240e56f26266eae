// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/FakeStatusNotifierHost.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Plays both sides of a tray panel on a bus: a watcher object that items register with, and a host
// that reads their menus and clicks them. The watcher lives on a thread of its own, so it can
// serve calls while the test thread blocks in one of the host's synchronous calls; its item list
// is shared between the two under a lock. An item string from the watcher is split back into
// service and path, the path leads to the item's menu, and the menu's layout yields labels and
// entry ids.
const QString watcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString itemInterface = u"org.kde.StatusNotifierItem"_s;
const QString menuInterface = u"com.canonical.dbusmenu"_s;

// One node of a dbusmenu layout: (ia{sv}av).
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

// Reads in the order of the signature, since a QDBusArgument is a cursor that can't go back. Each
// child comes wrapped in a variant that holds an argument of its own, which the recursion reads.
MenuNode readNode(const QDBusArgument &argument)
{
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.append(readNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

} // namespace

QStringList StatusNotifierWatcherObject::registeredItems() const
{
    std::lock_guard guard(m_lock);
    return m_items;
}

// Turns both forms into "service/path": "/Tray" sent by :1.42 becomes ":1.42/Tray", and
// "org.example.App" becomes "org.example.App/StatusNotifierItem".
void StatusNotifierWatcherObject::RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
{
    // An item may give its bus name or its path; the protocol's hosts take both.
    const QString item = service.startsWith(u'/') ? message.service() + service : service + u"/StatusNotifierItem"_s;
    {
        // The lock ends before the signal goes out, so a receiver that reads registeredItems() in
        // the same call does not deadlock on this non-recursive mutex.
        std::lock_guard guard(m_lock);
        // An item that registers twice is listed once and announced once.
        if (m_items.contains(item))
            return;
        m_items.append(item);
    }
    Q_EMIT StatusNotifierItemRegistered(item);
}

FakeStatusNotifierHost::FakeStatusNotifierHost(const QString &busAddress)
    : m_watcher(new StatusNotifierWatcherObject), m_connectionName(QUuid::createUuid().toString())
{
    m_watcher->moveToThread(&m_thread);
    m_thread.start();
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // Exporting signals gives the object a helper child, made on the object's own thread.
    QMetaObject::invokeMethod(
        m_watcher,
        [this, bus]() mutable {
            m_onBus = bus.registerObject(u"/StatusNotifierWatcher"_s, m_watcher,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                             | QDBusConnection::ExportAllProperties);
        },
        Qt::BlockingQueuedConnection);
    // The names are claimed only after the object is exported, so whoever sees the watcher appear
    // on the bus finds it ready to answer.
    m_onBus = m_onBus && bus.registerService(watcherService)
        && bus.registerService(u"org.kde.StatusNotifierHost-%1"_s.arg(QCoreApplication::applicationPid()));
}

FakeStatusNotifierHost::~FakeStatusNotifierHost()
{
    QDBusConnection bus(m_connectionName);
    bus.unregisterService(watcherService);
    // Blocks until the watcher's thread has run it, so that thread's event loop must still be
    // running here; quitting comes last.
    QMetaObject::invokeMethod(
        m_watcher, [bus]() mutable { bus.unregisterObject(u"/StatusNotifierWatcher"_s); },
        Qt::BlockingQueuedConnection);
    QDBusConnection::disconnectFromBus(m_connectionName);
    QMetaObject::invokeMethod(m_watcher, &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
}

QStringList FakeStatusNotifierHost::items() const { return m_watcher->registeredItems(); }

// Cuts at the first slash, which stays with the path: ":1.42/Tray" has it at 5 and gives ":1.42"
// and "/Tray". A bus name can't contain a slash, and registration puts one in every item.
FakeStatusNotifierHost::Address FakeStatusNotifierHost::split(const QString &item)
{
    const qsizetype slash = item.indexOf(u'/');
    return {item.left(slash), item.mid(slash)};
}

QString FakeStatusNotifierHost::menuPath(const Address &item) const
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(item.service, item.path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << itemInterface << u"Menu"_s;
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps its result in a variant, so the object path is taken out of that. An error reply
    // has already returned an empty path above.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
}

QStringList FakeStatusNotifierHost::menuLabels(const QString &item) const
{
    const Address address = split(item);
    const QString path = menuPath(address);
    if (path.isEmpty() || path == u"/NO_DBUSMENU")
        return {};
    QDBusMessage layout = QDBusMessage::createMethodCall(address.service, path, menuInterface, u"GetLayout"_s);
    // Asks from the root, id 0, to unlimited depth, -1, for just these properties. The reply holds
    // a revision number first and the layout second, hence the two arguments needed below.
    layout << 0 << -1 << QStringList{u"label"_s, u"type"_s, u"visible"_s};
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(layout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {};
    const MenuNode root = readNode(reply.arguments().at(1).value<QDBusArgument>());
    QStringList labels;
    for (const MenuNode &child : root.children) {
        // A missing type counts as an ordinary entry and a missing visible as true, so a plain
        // entry need not state either.
        if (child.properties.value(u"type"_s).toString() == u"separator"_s
            || !child.properties.value(u"visible"_s, true).toBool())
            continue;
        // Underscores mark access keys in dbusmenu labels: "_Quit" is listed as "Quit".
        labels << child.properties.value(u"label"_s).toString().remove(u'_');
    }
    return labels;
}

bool FakeStatusNotifierHost::activate(const QString &item, int x, int y) const
{
    const Address address = split(item);
    QDBusMessage click = QDBusMessage::createMethodCall(address.service, address.path, itemInterface, u"Activate"_s);
    click << x << y;
    // True means that the item replied without an error, not that the click had some effect.
    return QDBusConnection(m_connectionName).call(click).type() == QDBusMessage::ReplyMessage;
}

bool FakeStatusNotifierHost::clickMenuEntry(const QString &item, const QString &label) const
{
    const Address address = split(item);
    const QString path = menuPath(address);
    QDBusMessage layout = QDBusMessage::createMethodCall(address.service, path, menuInterface, u"GetLayout"_s);
    layout << 0 << -1 << QStringList{u"label"_s};
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(layout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return false;
    const MenuNode root = readNode(reply.arguments().at(1).value<QDBusArgument>());
    // Looks at the top level alone and clicks the first match; the label is compared without its
    // underscores, as menuLabels() lists it.
    for (const MenuNode &child : root.children) {
        if (child.properties.value(u"label"_s).toString().remove(u'_') != label)
            continue;
        QDBusMessage event = QDBusMessage::createMethodCall(address.service, path, menuInterface, u"Event"_s);
        // The types must fit the Event method: the id, the event's name, a variant of data and an
        // unsigned 32-bit time, so the 0 is wrapped and the seconds are cast.
        event << child.id << u"clicked"_s << QVariant::fromValue(QDBusVariant(0))
              << uint(QDateTime::currentSecsSinceEpoch());
        return QDBusConnection(m_connectionName).call(event).type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

} // namespace brevito
