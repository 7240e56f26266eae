#include "platform/linux/SecretServiceCipher.h"

#include <QTest>

using namespace brevito;

// Two ciphers stand for the two ends of a session: each must derive the key
// the other does, and refuse a public key that would give the secret away.
class SecretServiceCipherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothEndsAgreeOnTheKey()
    {
        SecretServiceCipher app;
        SecretServiceCipher service;
        QVERIFY(!app.publicKey().isEmpty());
        QVERIFY(app.publicKey() != service.publicKey());
        QVERIFY(!app.seal("early")); // nothing is sealed before a key is agreed
        QVERIFY(app.agree(service.publicKey()));
        QVERIFY(service.agree(app.publicKey()));

        for (const QByteArray &secret : {QByteArray(), QByteArray("{\"refreshToken\":\"r\"}"), QByteArray(16, 'x'),
                                         QByteArray(1000, '\0')}) {
            const auto sealed = app.seal(secret);
            QVERIFY(sealed);
            QCOMPARE(sealed->parameters.size(), 16);
            QCOMPARE(sealed->value.size() % 16, 0);
            QVERIFY(secret.isEmpty() || !sealed->value.contains(secret));
            QCOMPARE(service.open(*sealed), secret);
        }
        // Two seals of one secret differ, as each has its own vector.
        QVERIFY(app.seal("same")->value != app.seal("same")->value);

        SecretServiceCipher stranger;
        QVERIFY(stranger.agree(service.publicKey()));
        QCOMPARE(stranger.open(*app.seal("not yours")), std::nullopt);
    }

    void keysOutsideTheGroupAreRefused_data()
    {
        QTest::addColumn<QByteArray>("key");
        const QByteArray prime = QByteArray::fromHex(
            "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DDEF9519B3CD"
            "3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7E"
            "C6F44C42E9A637ED6B0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF");
        QByteArray primeLessOne = prime;
        primeLessOne[primeLessOne.size() - 1] = char(0xFE);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("zero") << QByteArray(128, '\0');
        QTest::newRow("one") << QByteArray(1, '\1');
        QTest::newRow("p - 1") << primeLessOne;
        QTest::newRow("p") << prime;
        QTest::newRow("beyond p") << QByteArray(129, '\xff');
    }

    void keysOutsideTheGroupAreRefused()
    {
        QFETCH(QByteArray, key);
        SecretServiceCipher cipher;
        QVERIFY(!cipher.agree(key));
        QVERIFY(!cipher.seal("secret"));
    }
};

QTEST_GUILESS_MAIN(SecretServiceCipherTest)
#include "tst_secretservicecipher.moc"
