// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/SessionSingleInstance.h"

#include "core/platform/Clock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

void ApplicationActivation::Activate(const QVariantMap &platformData)
{
    // A missing key gives an empty string, so the X11 key is tried next, and the signal carries an
    // empty token when neither was sent.
    QString token = platformData.value(u"activation-token"_s).toString();
    if (token.isEmpty())
        token = platformData.value(u"desktop-startup-id"_s).toString();
    Q_EMIT activated(token);
}

namespace {

// Delivers the request held back, unless the instance is gone meanwhile.
QCoro::Task<> activateLater(QPointer<SessionSingleInstance> instance, Clock &clock, TimePoint when,
                            std::function<void()> deliver)
{
    // The instance pointer, the time and the callback are by-value parameters, so they live in the
    // coroutine across the wait. The clock is a reference and has to outlive it.
    auto reached = clock.waitForDeadline(when, {});
    co_await reached;
    // The callback holds a bare `this`; QPointer turns null when the instance is destroyed, which
    // keeps the callback from touching it.
    if (instance)
        deliver();
}

} // namespace

QString SessionSingleInstance::objectPath() { return u"/io/brevito/Brevito"_s; }

SessionSingleInstance::SessionSingleInstance(QDBusConnection bus, QString serviceName, Clock &clock, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_clock(clock), m_serviceName(std::move(serviceName))
{
    connect(&m_activation, &ApplicationActivation::activated, this, &SessionSingleInstance::activationAsked);
}

// With requests at 0.0, 0.1 and 0.3 s, the first is signalled at once, the second starts a wait
// until 0.5 s, and the third only hands over its token. The signal at 0.5 s starts a new interval,
// so a request at 0.7 s is held until 1.0 s. A held request without a token leaves an earlier
// token in place.
void SessionSingleInstance::activationAsked(const QString &activationToken)
{
    const TimePoint now = m_clock.now();
    // Before the first activation the interval itself stands in, so that request passes at once.
    const double since = m_lastActivation ? secondsBetween(*m_lastActivation, now) : activationInterval;
    if (since >= activationInterval) {
        m_lastActivation = now;
        Q_EMIT activationRequested(activationToken);
        return;
    }
    // A token is good once: the newest stands for the burst.
    if (!activationToken.isEmpty())
        m_pendingToken = activationToken;
    // Sets the flag and tells whether it was set already, so a burst starts a single wait.
    if (std::exchange(m_activationPending, true))
        return;
    activateLater(this, m_clock, addSeconds(*m_lastActivation, activationInterval), [this] {
        // The flag and the time are updated before the signal, so a request arriving while it is
        // handled starts a wait of its own.
        m_activationPending = false;
        m_lastActivation = m_clock.now();
        Q_EMIT activationRequested(std::exchange(m_pendingToken, QString()));
    });
}

SessionSingleInstance::~SessionSingleInstance()
{
    if (!m_registered)
        return;
    // The name goes before the object, the reverse of claim, so the name is not left pointing at
    // nothing.
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(objectPath());
}

SessionSingleInstance::Claim SessionSingleInstance::claim()
{
    if (!m_bus.isConnected())
        return Claim::noBus;
    // The object first, so that whoever finds the name also finds what answers on it.
    if (!m_bus.registerObject(objectPath(), &m_activation, QDBusConnection::ExportScriptableSlots))
        return Claim::noBus;
    // DontQueueService gets an immediate refusal when the name is taken, instead of a place in
    // line for it; DontAllowReplacement keeps a later launch from taking it over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Claim::first;
    }
    m_bus.unregisterObject(objectPath());
    // A valid reply other than ServiceRegistered means that another connection owns the name; an
    // invalid one means that the bus gave no usable answer.
    return reply.isValid() ? Claim::alreadyRunning : Claim::noBus;
}

// Activate returns nothing, so the bare reply is the acknowledgement; an error reply or a timeout
// gives false.
bool SessionSingleInstance::activateRunning(int timeoutMs)
{
    QDBusMessage request =
        QDBusMessage::createMethodCall(m_serviceName, objectPath(), u"org.freedesktop.Application"_s, u"Activate"_s);
    QVariantMap platformData;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        platformData.insert(u"activation-token"_s, token);
    if (const QString startup = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !startup.isEmpty())
        platformData.insert(u"desktop-startup-id"_s, startup);
    request << platformData;
    // Events keep flowing meanwhile, so a copy in this very process could answer too.
    return m_bus.call(request, QDBus::BlockWithGui, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace brevito
