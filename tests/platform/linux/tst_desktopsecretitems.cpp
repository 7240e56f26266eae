// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/KeychainStore.h"
#include "platform/linux/DesktopSecretItems.h"
#include "platform/sim/VirtualClock.h"
#include "tests/support/JsonNote.h"
#include "tests/support/PrivateSecretService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTest>
#include <memory>
#include <thread>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Note = JsonNote;

namespace {

// A Secret Service that takes every call and never answers, as one does while
// its unlock prompt waits for a user who is away.
class SilentSecretService : public QDBusVirtualObject {
public:
    explicit SilentSecretService(const PrivateSessionBus &bus) : m_connection(bus.connect(u"silent-secrets"_s))
    {
        m_connection.registerVirtualObject(u"/"_s, this, QDBusConnection::SubPath);
        m_connection.registerService(u"org.freedesktop.secrets"_s);
    }
    ~SilentSecretService() override
    {
        m_connection.unregisterService(u"org.freedesktop.secrets"_s);
        m_connection.unregisterObject(u"/"_s, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(u"silent-secrets"_s);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        ++m_calls;
        return message.type() == QDBusMessage::MethodCallMessage;
    }
    int calls() const { return m_calls; }

private:
    QDBusConnection m_connection;
    std::atomic<int> m_calls = 0;
};

} // namespace

// Talks to a real gnome-keyring-daemon on a private session bus. The bus is
// this process's session bus for its whole run, as the store keeps its
// connection to the first one it finds. Destroying the store at the end,
// with a call still unanswered, must not wait for it.
class DesktopSecretItemsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<PrivateSecretService> m_keyring;
    VirtualClock m_clock;
    DesktopSecretItems m_items{m_clock};

private Q_SLOTS:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isUp(), "dbus-daemon did not start");
        m_bus->becomeTheSessionBus();
    }

    // Runs first, while nobody serves the Secret Service on the bus.
    void anUnreachableStoreSaysSoAndWritesNothingElsewhere()
    {
        const KeychainStore store(m_items, u"io.brevito.Brevito.test"_s);
        for (const auto &operation : {0, 1, 2}) {
            try {
                if (operation == 0)
                    store.data(u"a"_s);
                else if (operation == 1)
                    store.setData("secret", u"a"_s);
                else
                    store.remove(u"a"_s);
                QFAIL("no error without a Secret Service");
            } catch (const KeychainStore::KeychainError &error) {
                QCOMPARE(error.status(), DesktopSecretItems::notAvailable);
                QCOMPARE(
                    error.errorDescription(),
                    u"Keychain error -25291: The desktop's secret store (Secret Service or KWallet) is not available."_s);
            }
        }
    }

    void startTheKeyring()
    {
        m_keyring = std::make_unique<PrivateSecretService>(*m_bus);
        QVERIFY2(m_keyring->isUp(), qPrintable(m_keyring->failure()));
    }

    void addThenUpdateKeepsOneItem()
    {
        const KeychainStore store(m_items, u"io.brevito.Brevito.test"_s);
        QCOMPARE(store.data(u"tokens"_s), std::nullopt);
        store.setValue(Note{u"first"_s}, u"tokens"_s);
        QCOMPARE(m_items.add(u"io.brevito.Brevito.test"_s, u"tokens"_s, "x"), SecureItemStore::duplicateItem);
        store.setValue(Note{u"second ♪"_s}, u"tokens"_s);
        QCOMPARE(store.value<Note>(u"tokens"_s), Note{u"second ♪"_s});
        QCOMPARE(KeychainStore(m_items, u"io.brevito.Brevito.other"_s).data(u"tokens"_s), std::nullopt);

        store.remove(u"tokens"_s);
        QCOMPARE(store.data(u"tokens"_s), std::nullopt);
        QCOMPARE(m_items.update(u"io.brevito.Brevito.test"_s, u"tokens"_s, "x"), SecureItemStore::itemNotFound);
    }

    void missingItemsReadAsNothingAndDeleteQuietly()
    {
        const KeychainStore store(m_items, u"io.brevito.Brevito.test"_s);
        QCOMPARE(store.data(u"never-written"_s), std::nullopt);
        store.remove(u"never-written"_s);
        QCOMPARE(m_items.remove(u"io.brevito.Brevito.test"_s, u"never-written"_s), SecureItemStore::itemNotFound);
    }

    void bytesComeBackExactlyAndUndecodableOnesFail()
    {
        const KeychainStore store(m_items, u"io.brevito.Brevito.test"_s);
        QByteArray binary;
        for (int i = 0; i < 256; ++i)
            binary.append(char(i));
        store.setData(binary, u"binary"_s);
        QCOMPARE(store.data(u"binary"_s), binary);
        try {
            store.value<Note>(u"binary"_s);
            QFAIL("decoded");
        } catch (const KeychainStore::KeychainError &error) {
            QCOMPARE(error.kind(), KeychainStore::KeychainError::Kind::decodingFailed);
        }
        QCOMPARE(store.data(u"binary"_s), binary); // the item stays
        store.remove(u"binary"_s);
    }

    // Unlocking needs the user, through the desktop's prompter; with none on
    // this bus the prompt ends unanswered, and the store says it is locked.
    void aLockedKeyringWhoseUnlockIsNotAllowedSaysLocked()
    {
        const KeychainStore store(m_items, u"io.brevito.Brevito.test"_s);
        store.setData("kept", u"locked"_s);
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QDBusMessage alias =
            bus.call(QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                    u"org.freedesktop.Secret.Service"_s, u"ReadAlias"_s)
                     << u"default"_s);
        const auto collection = alias.arguments().value(0).value<QDBusObjectPath>();
        const QDBusMessage locking =
            bus.call(QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                    u"org.freedesktop.Secret.Service"_s, u"Lock"_s)
                     << QVariant::fromValue(QList<QDBusObjectPath>{collection}));
        QCOMPARE(locking.type(), QDBusMessage::ReplyMessage);

        QCOMPARE(m_items.copyData(u"io.brevito.Brevito.test"_s, u"locked"_s).status, DesktopSecretItems::locked);
        QCOMPARE(m_items.add(u"io.brevito.Brevito.test"_s, u"locked"_s, "x"), DesktopSecretItems::locked);
        QCOMPARE(m_items.update(u"io.brevito.Brevito.test"_s, u"locked"_s, "x"), DesktopSecretItems::locked);
        QCOMPARE(m_items.remove(u"io.brevito.Brevito.test"_s, u"locked"_s), DesktopSecretItems::locked);
    }

    // Runs last: the keyring goes, and a store that never answers takes its name.
    void aStoreThatNeverAnswersIsGivenUpOnInTime()
    {
        m_keyring.reset();
        SilentSecretService silent(*m_bus);
        std::optional<SecureItemStore::Status> status;
        std::thread caller([&] { status = m_items.copyData(u"io.brevito.Brevito.test"_s, u"tokens"_s).status; });
        QTRY_COMPARE(m_clock.waitingCount(), 1);
        // The question has reached the store, which keeps it unanswered.
        QTRY_VERIFY(silent.calls() > 0);
        m_clock.advance(DesktopSecretItems::defaultTimeLimit + 1);
        caller.join();
        QCOMPARE(status, DesktopSecretItems::timedOut);

        // Going away ends a wait at once, and every later one: the clock does not move.
        std::thread waiting([&] { status = m_items.copyData(u"io.brevito.Brevito.test"_s, u"tokens"_s).status; });
        QTRY_COMPARE(m_clock.waitingCount(), 1);
        m_items.abandonWaits();
        waiting.join();
        QCOMPARE(status, DesktopSecretItems::timedOut);
        QCOMPARE(m_items.add(u"io.brevito.Brevito.test"_s, u"tokens"_s, "x"), DesktopSecretItems::timedOut);
    }
};

QTEST_GUILESS_MAIN(DesktopSecretItemsTest)
#include "tst_desktopsecretitems.moc"
