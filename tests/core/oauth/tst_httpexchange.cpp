// Limits that hold whatever a server does: a body past the cap is dropped and
// the exchange aborted, and an exchange ends at its time limit however the
// bytes trickle in.
#include "core/common/NetworkError.h"
#include "core/oauth/HttpExchange.h"
#include "platform/sim/VirtualClock.h"
#include "tests/support/SpotifyWebFixture.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers each request with a head, then writes what `feed` gives it each
// time the last write has gone out, until `feed` returns nothing.
class ScriptedServer : public QObject {
public:
    ScriptedServer(QByteArray head, std::function<QByteArray()> feed) : m_head(std::move(head)), m_feed(std::move(feed))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *connection = m_server.nextPendingConnection();
            connect(connection, &QTcpSocket::readyRead, this, [this, connection] {
                connection->readAll();
                if (std::exchange(m_answered, true))
                    return;
                connection->write(m_head);
                Q_EMIT headSent();
            });
            connect(connection, &QTcpSocket::bytesWritten, this, [this, connection] {
                if (connection->bytesToWrite() == 0)
                    connection->write(m_feed());
            });
            connect(connection, &QTcpSocket::disconnected, this, [this] { m_clientGone = true; });
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort())); }
    bool clientGone() const { return m_clientGone; }
    std::function<void()> onHead;

private:
    void headSent()
    {
        if (onHead)
            onHead();
    }

    QTcpServer m_server;
    QByteArray m_head;
    std::function<QByteArray()> m_feed;
    bool m_answered = false;
    bool m_clientGone = false;
};

} // namespace

class HttpExchangeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBodyPastTheCapIsDroppedWithoutWaitingForItsEnd()
    {
        // The body never ends: only the cap can end this exchange. The server stops
        // writing a little past the cap, since Qt hands a reply no data while a
        // flood in this same thread keeps its network thread ahead.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        qint64 sent = 0;
        ScriptedServer server("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", [&] {
            if (sent > HttpExchange::maximumBodyBytes + 2 * 0x10000)
                return QByteArray();
            sent += 0x10000;
            return chunk;
        });
        VirtualClock clock;
        QNetworkAccessManager session;
        const HttpResponse response = QCoro::waitFor(
            HttpExchange::send(session, QNetworkRequest(server.url()), "GET", {}, {}, clock, 15));
        QCOMPARE(response.status, 200);
        QVERIFY(response.bodyTooLarge);
        QVERIFY(response.body.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(server.clientGone(), 30000);
    }

    void aTricklingBodyEndsAtTheTimeLimit()
    {
        VirtualClock clock;
        ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{", [] { return QByteArray(); });
        server.onHead = [&] { clock.advance(15.5); };
        QNetworkAccessManager session;
        const auto error = failureOf<NetworkError>(
            HttpExchange::send(session, QNetworkRequest(server.url()), "GET", {}, {}, clock, 15));
        QVERIFY2(error, "the exchange outlived its time limit");
        QCOMPARE(error->errorDescription(), u"no complete answer within 15 seconds"_s);
    }

    void anAnswerInTimeIsRead()
    {
        VirtualClock clock;
        ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nRetry-After: 3\r\n\r\n{}", [] { return QByteArray(); });
        QNetworkAccessManager session;
        const HttpResponse response = QCoro::waitFor(
            HttpExchange::send(session, QNetworkRequest(server.url()), "GET", {}, {}, clock, 15));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("{}"));
        QCOMPARE(response.retryAfter, QByteArray("3"));
        clock.advance(60); // the watchdog is gone: nothing left to fire
    }

    void retryAfterIsADecimalNumberOfSeconds_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<double>("seconds");
        QTest::newRow("whole") << QByteArray("30") << 30.0;
        QTest::newRow("fraction") << QByteArray("1.5") << 1.5;
        QTest::newRow("exponent") << QByteArray("1e2") << 100.0;
        QTest::newRow("missing") << QByteArray() << 5.0;
        QTest::newRow("HTTP date") << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << 5.0;
        QTest::newRow("leading space") << QByteArray(" 30") << 5.0;
        QTest::newRow("trailing text") << QByteArray("30s") << 5.0;
        QTest::newRow("decimal comma") << QByteArray("1,5") << 5.0;
        QTest::newRow("not a number") << QByteArray("nan") << 5.0;
        QTest::newRow("infinite") << QByteArray("inf") << HttpExchange::longestBackOff;
        QTest::newRow("absurd") << QByteArray("1e300") << HttpExchange::longestBackOff;
        QTest::newRow("negative") << QByteArray("-5") << 0.0;
    }

    void retryAfterIsADecimalNumberOfSeconds()
    {
        QFETCH(QByteArray, header);
        QTEST(HttpExchange::backOff(header), "seconds");
    }
};

QTEST_GUILESS_MAIN(HttpExchangeTest)
#include "tst_httpexchange.moc"
