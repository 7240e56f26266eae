// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/KeychainStore.h"
#include "platform/sim/InMemorySecureItems.h"
#include "tests/support/JsonNote.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Note = JsonNote;
using Op = InMemorySecureItems::Operation;

// Runs the store on an in-memory keychain that counts calls by operation, shows the raw bytes and
// can be told to fail. The tests can thus check what the store asks of the system as well as what
// it returns.
class KeychainStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstWriteAddsLaterWritesUpdateOneItem()
    {
        InMemorySecureItems items;
        const KeychainStore store(items, u"io.brevito.Brevito.spotify"_s);
        QCOMPARE(store.data(u"tokens"_s), std::nullopt);
        store.remove(u"tokens"_s); // deleting what was never written is no error

        store.setValue(Note{u"first"_s}, u"tokens"_s);
        QCOMPARE(items.calls(Op::add), 1);
        store.setValue(Note{u"second"_s}, u"tokens"_s);
        QCOMPARE(items.calls(Op::add), 1);
        // A write tries to update first and adds when there is nothing to update. The first write
        // therefore makes one update and one add, the second just an update, which gives two
        // updates, one add and a single item.
        QCOMPARE(items.calls(Op::update), 2);
        QCOMPARE(items.itemCount(), 1);
        QCOMPARE(store.value<Note>(u"tokens"_s), Note{u"second"_s});

        // Another store of the same service sees the same item; another service does not.
        QCOMPARE(KeychainStore(items, u"io.brevito.Brevito.spotify"_s).value<Note>(u"tokens"_s), Note{u"second"_s});
        QCOMPARE(KeychainStore(items, u"other"_s).data(u"tokens"_s), std::nullopt);

        store.remove(u"tokens"_s);
        QCOMPARE(store.value<Note>(u"tokens"_s), std::nullopt);
    }

    void bytesOfAnotherShapeFailToDecodeAndStay_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The rows fail at successive stages: parsing the text, finding an object at the top,
        // finding the field, and reading it as a string.
        QTest::newRow("not JSON") << QByteArray("\xff\xfe garbage");
        QTest::newRow("JSON array") << QByteArray("[1,2]");
        QTest::newRow("object without the field") << QByteArray(R"({"other":1})");
        QTest::newRow("field of the wrong type") << QByteArray(R"({"text":7})");
    }

    void bytesOfAnotherShapeFailToDecodeAndStay()
    {
        QFETCH(QByteArray, bytes);
        InMemorySecureItems items;
        const KeychainStore store(items, u"s"_s);
        // setData stores raw bytes without encoding them, which is how a value that no Note would
        // produce gets in.
        store.setData(bytes, u"a"_s);
        try {
            store.value<Note>(u"a"_s);
            QFAIL("decoded");
        } catch (const KeychainStore::KeychainError &error) {
            QCOMPARE(error, KeychainStore::KeychainError::decodingFailed());
            QCOMPARE(error.errorDescription(), u"Stored credentials could not be decoded."_s);
        }
        // A failed read must leave the item as it was, neither deleting nor rewriting it.
        QCOMPARE(items.stored(u"s"_s, u"a"_s), bytes);
    }

    void failingStatusesSurfaceWithTheSystemsMessage_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("description");
        QTest::newRow("read, known") << int(Op::copy) << -25308
                                     << u"Keychain error -25308: User interaction is not allowed."_s;
        QTest::newRow("read, unknown") << int(Op::copy) << -99999 << u"Keychain error -99999: unknown"_s;
        QTest::newRow("update") << int(Op::update) << -25291 << u"Keychain error -25291: No keychain is available."_s;
        // Reaches the add because the keychain is empty: the update before it finds nothing, and
        // that alone isn't an error.
        QTest::newRow("add") << int(Op::add) << -25299
                             << u"Keychain error -25299: The specified item already exists in the keychain."_s;
        QTest::newRow("delete") << int(Op::remove) << 7 << u"Keychain error 7: unknown"_s;
    }

    void failingStatusesSurfaceWithTheSystemsMessage()
    {
        QFETCH(int, operation);
        QFETCH(int, status);
        InMemorySecureItems items;
        const KeychainStore store(items, u"s"_s);
        // Set before the call, so the first use of this operation fails with the given status.
        items.failWith(Op(operation), status);
        try {
            switch (Op(operation)) {
            case Op::copy: store.data(u"a"_s); break;
            // Both go through setData, which tries the update and then the add. A status injected
            // into the update has to surface there and not be taken as a missing item.
            case Op::update:
            case Op::add: store.setData("x", u"a"_s); break;
            case Op::remove: store.remove(u"a"_s); break;
            }
            QFAIL("no error");
        } catch (const KeychainStore::KeychainError &error) {
            // The kind tells a refusal by the keychain from data that can't be decoded, and the
            // number is kept so that callers can test for it.
            QCOMPARE(error.kind(), KeychainStore::KeychainError::Kind::unexpectedStatus);
            QCOMPARE(error.status(), status);
            QTEST(error.errorDescription(), "description");
        }
    }
};

QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "tst_keychainstore.moc"
