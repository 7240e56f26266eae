// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/AtspiBus.h"

#include "core/log/Log.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Finds and holds the connection to the accessibility bus, a separate bus whose address the
// session bus gives out. connection() opens it on first use and again after it is lost;
// applications() builds on it, while the enabled flag is read and written over the session bus.
// m_lock guards the opening, and waits for the address along with it.
constexpr int callTimeoutMs = 3000;

// The caller appends the interface and the property, and for Set also the value, in that order.
QDBusMessage statusCall(const QString &method)
{
    return QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.freedesktop.DBus.Properties"_s,
                                          method);
}

} // namespace

// Service first, then path, in one structure: the order is AT-SPI's, and reading below must match
// it.
QDBusArgument &operator<<(QDBusArgument &argument, const AtspiObjectRef &ref)
{
    argument.beginStructure();
    argument << ref.service << ref.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, AtspiObjectRef &ref)
{
    argument.beginStructure();
    argument >> ref.service >> ref.path;
    argument.endStructure();
    return argument;
}

// Replies holding these types cannot be decoded before they are registered, so the constructor
// comes here first. The static makes it happen once, whichever thread is first.
void AtspiBus::registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<AtspiObjectRef>();
        qDBusRegisterMetaType<QList<AtspiObjectRef>>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<uint>>();
        return true;
    }();
    Q_UNUSED(registered);
}

AtspiBus::AtspiBus(QDBusConnection sessionBus) : m_session(std::move(sessionBus)) { registerTypes(); }

// Qt keeps named connections in a table of its own, so letting go of m_bus alone would leave this
// one there.
AtspiBus::~AtspiBus()
{
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_busName);
}

QDBusConnection AtspiBus::connection()
{
    QMutexLocker guard(&m_lock);
    if (m_bus && m_bus->isConnected())
        return *m_bus;
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_busName);
    m_bus.reset();

    const QDBusMessage ask =
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s);
    const QDBusReply<QString> address = m_session.call(ask, QDBus::Block, callTimeoutMs);
    if (!address.isValid() || address.value().isEmpty()) {
        Log::accessibility().error(u"no accessibility bus in this session: %1"_s.arg(address.error().message()));
        // An unconnected object stands for failure, so callers must check isConnected(). m_bus
        // stays empty, and the next call asks again.
        return QDBusConnection(QString());
    }
    // Qt hands back the existing connection when a name is reused, so each opening gets a fresh
    // one.
    m_busName = u"io.brevito.atspi."_s + QUuid::createUuid().toString(QUuid::Id128);
    m_bus = QDBusConnection::connectToBus(address.value(), m_busName);
    return *m_bus;
}

std::optional<bool> AtspiBus::isEnabled() const
{
    QDBusMessage get = statusCall(u"Get"_s);
    get << u"org.a11y.Status"_s << u"IsEnabled"_s;
    const QDBusReply<QDBusVariant> reply = m_session.call(get, QDBus::Block, callTimeoutMs);
    // No answer is kept apart from a plain "off".
    if (!reply.isValid())
        return std::nullopt;
    return reply.value().variant().toBool();
}

bool AtspiBus::setEnabled(bool enabled)
{
    QDBusMessage set = statusCall(u"Set"_s);
    // Set takes its value as a variant, hence the extra wrapping.
    set << u"org.a11y.Status"_s << u"IsEnabled"_s << QVariant::fromValue(QDBusVariant(enabled));
    const QDBusMessage reply = m_session.call(set, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        Log::accessibility().error(u"could not switch accessibility on: %1"_s.arg(reply.errorMessage()));
        return false;
    }
    return true;
}

QList<std::pair<AtspiObjectRef, qint32>> AtspiBus::applications()
{
    QDBusConnection bus = connection();
    if (!bus.isConnected())
        return {};
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(registryService(), rootPath(), accessibleInterface(), u"GetChildren"_s);
    const QDBusReply<QList<AtspiObjectRef>> children = bus.call(ask, QDBus::Block, callTimeoutMs);
    if (!children.isValid())
        return {};
    QList<std::pair<AtspiObjectRef, qint32>> found;
    for (const AtspiObjectRef &application : children.value()) {
        // The bus itself is asked, not the application, so one that hangs still gets its pid. One
        // that has left in the meantime is skipped.
        const QDBusReply<uint> pid = bus.interface()->servicePid(application.service);
        if (pid.isValid())
            found.append({application, static_cast<qint32>(pid.value())});
    }
    return found;
}

} // namespace brevito
