// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/DesktopSecretItems.h"

#include "core/log/Log.h"
#include "core/platform/Clock.h"
#include "core/platform/Completion.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <qt6keychain/keychain.h>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Whether any secret store QtKeychain can speak to is on the session bus, or can be started there.
bool storeOnTheBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QStringList stores{u"org.freedesktop.secrets"_s, u"org.kde.kwalletd6"_s, u"org.kde.kwalletd5"_s};
    const QStringList activatable = bus.interface()->activatableServiceNames();
    return std::ranges::any_of(stores, [&](const QString &store) {
        return bus.interface()->isServiceRegistered(store) || activatable.contains(store);
    });
}

// QtKeychain reads an item of a locked Secret Service collection, whose unlock
// was refused, as missing. The service itself tells the two apart, by the
// attributes QtKeychain files its items under.
bool lockedInTheSecretService(const QString &service, const QString &account)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                         u"org.freedesktop.Secret.Service"_s, u"SearchItems"_s);
    search << QVariant::fromValue(QMap<QString, QString>{{u"user"_s, account}, {u"server"_s, service}});
    const QDBusMessage found = QDBusConnection::sessionBus().call(search, QDBus::Block, 5000);
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().size() != 2)
        return false;
    return !qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(1)).isEmpty();
}

SecureItemStore::Status statusOf(QKeychain::Error error, const QString &message)
{
    switch (error) {
    case QKeychain::NoError: return SecureItemStore::success;
    case QKeychain::EntryNotFound: return SecureItemStore::itemNotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return DesktopSecretItems::locked;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return DesktopSecretItems::notAvailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError: break;
    }
    // QtKeychain says only "other error" for a store that is not there at all.
    Log::debug(Log::keychain(), [&]() -> QString { return u"Secret store: "_s + message; });
    return storeOnTheBus() ? DesktopSecretItems::internalFailure : DesktopSecretItems::notAvailable;
}

} // namespace

QKeychain::Job *DesktopSecretItems::jobFor(Operation operation, const QString &service, const QByteArray &data)
{
    switch (operation) {
    case Operation::read: return new QKeychain::ReadPasswordJob(service);
    case Operation::write: {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setBinaryData(data);
        return job;
    }
    case Operation::remove: break;
    }
    return new QKeychain::DeletePasswordJob(service);
}

DesktopSecretItems::DesktopSecretItems(Clock &clock, double timeLimit)
    : m_clock(clock), m_timeLimit(timeLimit), m_context(new QObject), m_jobs(std::make_shared<Jobs>())
{
    m_jobs->clock = &clock;
    m_context->moveToThread(&storeThread());
}

DesktopSecretItems::~DesktopSecretItems()
{
    // A job still waiting for a prompt is left behind: quitting does not wait for the user.
    {
        std::lock_guard guard(m_jobs->lock);
        m_jobs->clock = nullptr;
    }
    m_context->deleteLater();
}

QThread &DesktopSecretItems::storeThread()
{
    // QtKeychain queues every job of the process on the thread that first ran
    // one, so the store has one thread for the whole process, ended as the
    // application ends.
    static QThread *const thread = [] {
        auto *started = new QThread;
        started->setObjectName(u"io.brevito.Brevito.secrets"_s);
        started->start();
        qAddPostRoutine([] {
            thread->quit();
            thread->wait();
        });
        return started;
    }();
    return *thread;
}

SecureItemStore::CopyResult DesktopSecretItems::run(Operation operation, const QString &service, const QString &account,
                                                    const QByteArray &data)
{
    // Filled in on the store's thread, read here once it is complete.
    struct Answer {
        QKeychain::Error error = QKeychain::NoError;
        QString message;
        QByteArray data;
        // Set once the rest is; an abandoned wait ends without it.
        std::atomic_bool given = false;
    };
    auto answer = std::make_shared<Answer>();
    auto answered = std::make_shared<Completion>();
    {
        std::lock_guard guard(m_jobs->lock);
        if (!m_jobs->clock)
            return {timedOut, std::nullopt};
        std::erase_if(m_jobs->waits, [](const auto &wait) { return wait.expired(); });
        m_jobs->waits.push_back(answered);
    }
    QMetaObject::invokeMethod(
        m_context,
        [answer, answered, jobs = m_jobs, operation, service, account, data] {
            QKeychain::Job *job = jobFor(operation, service, data);
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            job->setKey(account);
            QObject::connect(job, &QKeychain::Job::finished, job, [answer, answered, jobs](QKeychain::Job *done) {
                const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done);
                answer->error = done->error();
                answer->message = done->errorString();
                answer->data = read ? read->binaryData() : QByteArray();
                answer->given = true;
                std::lock_guard guard(jobs->lock);
                if (jobs->clock)
                    answered->complete(jobs->clock->now());
            });
            job->start();
        },
        Qt::QueuedConnection);
    if (!m_clock.waitUntil(answered, addSeconds(m_clock.now(), m_timeLimit))) {
        Log::keychain().error(u"the secret store did not answer within %1 seconds"_s.arg(m_timeLimit));
        return {timedOut, std::nullopt};
    }
    if (!answer->given) {
        Log::keychain().info(u"stopped waiting for the secret store's answer"_s);
        return {timedOut, std::nullopt};
    }
    Status status = statusOf(answer->error, answer->message);
    if (status == itemNotFound && lockedInTheSecretService(service, account))
        status = locked;
    return {status, status == success && operation == Operation::read ? std::optional(answer->data) : std::nullopt};
}

SecureItemStore::CopyResult DesktopSecretItems::copyData(const QString &service, const QString &account)
{
    return run(Operation::read, service, account);
}

// The store itself only replaces or writes anew, so the port's update and add look first.
SecureItemStore::Status DesktopSecretItems::update(const QString &service, const QString &account,
                                                   const QByteArray &data)
{
    const Status found = copyData(service, account).status;
    return found == success ? run(Operation::write, service, account, data).status : found;
}

SecureItemStore::Status DesktopSecretItems::add(const QString &service, const QString &account, const QByteArray &data)
{
    const Status found = copyData(service, account).status;
    if (found == success)
        return duplicateItem;
    return found == itemNotFound ? run(Operation::write, service, account, data).status : found;
}

SecureItemStore::Status DesktopSecretItems::remove(const QString &service, const QString &account)
{
    const Status found = copyData(service, account).status;
    return found == success ? run(Operation::remove, service, account).status : found;
}

void DesktopSecretItems::abandonWaits()
{
    std::lock_guard guard(m_jobs->lock);
    for (const auto &wait : m_jobs->waits) {
        if (const auto waiting = wait.lock())
            waiting->complete(m_clock.now());
    }
    m_jobs->waits.clear();
    m_jobs->clock = nullptr;
}

std::optional<QString> DesktopSecretItems::errorMessage(Status status) const
{
    switch (status) {
    case success: return u"No error."_s;
    case itemNotFound: return u"The specified item could not be found in the secret store."_s;
    case duplicateItem: return u"The specified item already exists in the secret store."_s;
    case notAvailable: return u"The desktop's secret store (Secret Service or KWallet) is not available."_s;
    case locked: return u"The secret store is locked, and unlocking it was not allowed."_s;
    case internalFailure: return u"The secret store failed to carry out the request."_s;
    case timedOut: return u"The secret store did not answer in time; an unlock prompt may still be waiting."_s;
    default: return std::nullopt;
    }
}

} // namespace brevito
