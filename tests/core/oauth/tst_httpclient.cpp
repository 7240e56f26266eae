// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Limits that hold whatever a server does: a body past the cap is dropped and
// the exchange aborted, and an exchange ends at its time limit however the
// bytes trickle in. TLS is verified, connections are kept, compressed answers
// are read decoded, no redirect is followed, and a header cannot
// smuggle in another.
#include "core/common/Cancelled.h"
#include "core/common/NetworkError.h"
#include "core/oauth/HttpClient.h"
#include "platform/sim/VirtualClock.h"
#include "tests/support/FakeGraph.h"
#include "tests/support/FloodingHttpServer.h"
#include "tests/support/SpotifyWebFixture.h"
#include "tests/support/TestCertificate.h"

#include <QCoro/QCoroTask>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers the first request with the bytes it was given, and leaves the connection open.
class ScriptedServer : public QObject {
public:
    // Takes the whole answer, status line and headers included, and sends it without looking at
    // what was asked. As the connection stays open, a client can tell the end of the body only
    // from Content-Length.
    explicit ScriptedServer(QByteArray answer) : m_answer(std::move(answer))
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *connection = m_server.nextPendingConnection();
            connect(connection, &QTcpSocket::readyRead, this, [this, connection] {
                connection->readAll();
                // exchange() sets the flag and hands back its old value. A request arriving in
                // several pieces therefore gets one answer, and as the flag belongs to the server,
                // so does a second connection get none.
                if (std::exchange(m_answered, true))
                    return;
                connection->write(m_answer);
                if (onAnswer)
                    onAnswer();
            });
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort())); }
    // Called right after the answer is handed to the socket. A test sets it before sending, for
    // instance to move the clock at that moment.
    std::function<void()> onAnswer;

private:
    QTcpServer m_server;
    QByteArray m_answer;
    bool m_answered = false;
};

// A TLS server on 127.0.0.1 answering every request alike.
class TlsServer : public QObject {
public:
    TlsServer(const TestCertificate &certificate, QByteArray answer) : m_answer(std::move(answer))
    {
        m_server.setSslConfiguration(certificate.serverConfiguration());
        // For a TLS server this signal comes when a connection is ready to be taken from the
        // queue, after the handshake. newConnection can come earlier, when there is nothing to
        // take yet.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            auto *connection = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
            // The socket is also the context object, so the handler goes away together with it.
            connect(connection, &QIODevice::readyRead, connection, [this, connection] {
                connection->readAll();
                connection->write(m_answer);
                if (onAnswer)
                    onAnswer();
            });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const { return QUrl(u"https://127.0.0.1:%1/v1/me"_s.arg(m_server.serverPort())); }
    std::function<void()> onAnswer;

private:
    QSslServer m_server;
    QByteArray m_answer;
};

// Pipes the text through the system's gzip program. If that program is missing or takes longer
// than ten seconds, the result can be empty, so the caller checks it.
QByteArray gzipped(const QByteArray &text)
{
    QProcess gzip;
    gzip.start(u"gzip"_s, {u"-c"_s});
    gzip.write(text);
    // gzip reads until its input ends. Without this it would go on waiting for more, and the wait
    // below would run out.
    gzip.closeWriteChannel();
    gzip.waitForFinished(10000);
    return gzip.readAllStandardOutput();
}

} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT

    HttpClient m_http;
    // One client and one clock serve all the tests here, and time moved on in one test stays moved
    // for the next. A limit therefore has to count from the start of its own exchange.
    VirtualClock m_clock;

    // Runs the exchange to its end in an event loop on this thread, which the local servers need
    // as well. The limit of 15 seconds is counted on the simulated clock and passes only when a
    // test advances it.
    HttpResponse get(const QNetworkRequest &request)
    {
        return QCoro::waitFor(m_http.send(request, "GET", {}, {}, m_clock, 15));
    }

    // Sends the same request as get(), for tests that expect it to fail. An empty result means
    // that no NetworkError came.
    std::optional<NetworkError> failureOfGet(const QNetworkRequest &request)
    {
        return failureOf<NetworkError>(m_http.send(request, "GET", {}, {}, m_clock, 15));
    }

private Q_SLOTS:
    void aBodyPastTheCapIsDroppedWithoutWaitingForItsEnd_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void aBodyPastTheCapIsDroppedWithoutWaitingForItsEnd()
    {
        QFETCH(bool, tls);
        const auto certificate = TestCertificate::forLoopback();
        QVERIFY2(certificate, "openssl made no certificate");
        // The body never ends and comes as fast as it is taken: only the cap can
        // end this exchange, and what the server got written is what was let in.
        FloodingHttpServer server(tls ? std::optional(certificate->serverConfiguration()) : std::nullopt);
        QNetworkRequest request(server.url());
        if (tls)
            request.setSslConfiguration(certificate->trustingIt());
        // A body past the cap is not an error to the caller: the response still comes back with
        // its status, marked as too large and with an empty body.
        const HttpResponse response = get(request);
        QCOMPARE(response.status, 200);
        QVERIFY(response.bodyTooLarge);
        QVERIFY(response.body.isEmpty());
        // The server notices the closed connection only as events are handled, so this keeps the
        // event loop running for up to 30 seconds until it does.
        QTRY_VERIFY_WITH_TIMEOUT(server.clientGone(), 30000);
        // The cap, the read-ahead and what the system's socket buffers hold; not hundreds of megabytes.
        QVERIFY(server.bytesWritten() > HttpClient::maximumBodyBytes);
        // 32 MiB is a generous upper bound and not the cap itself, as bytes already buffered when
        // the exchange is aborted count as written too.
        QVERIFY2(server.bytesWritten() < 32 * 1024 * 1024,
                 qPrintable(QString::number(server.bytesWritten() / 1024 / 1024) + u" MiB were let in"_s));
    }

    void aTricklingBodyEndsAtTheTimeLimit_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void aTricklingBodyEndsAtTheTimeLimit()
    {
        QFETCH(bool, tls);
        const auto certificate = TestCertificate::forLoopback();
        QVERIFY2(certificate, "openssl made no certificate");
        // Headers and the first byte of a body that never comes whole.
        const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{";
        // Both servers are set up in either row, and the row decides which one gets the request.
        ScriptedServer plain(answer);
        TlsServer secure(*certificate, answer);
        // Half a second past the limit, at the moment the answer is sent. The client has one byte
        // of the promised 1000 and the connection stays open, so only the limit can end the
        // exchange, and the test itself does not wait 15 seconds.
        plain.onAnswer = secure.onAnswer = [&] { m_clock.advance(15.5); };
        QNetworkRequest request(tls ? secure.url() : plain.url());
        request.setSslConfiguration(certificate->trustingIt());
        const auto error = failureOfGet(request);
        QVERIFY2(error, "the exchange outlived its time limit");
        QCOMPARE(error->errorDescription(), u"no complete answer within 15 seconds"_s);
    }

    void anAnswerInTimeIsRead()
    {
        // The two announced bytes complete the answer although the server does not close the
        // connection.
        ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nRetry-After: 3\r\n\r\n{}");
        const HttpResponse response = get(QNetworkRequest(server.url()));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("{}"));
        QCOMPARE(response.retryAfter, QByteArray("3"));
        m_clock.advance(60); // the watchdog is gone: nothing left to fire
    }

    void aCompressedAnswerIsReadDecoded()
    {
        const QByteArray json = R"({"is_playing":true,"item":{"name":"Dreams"}})";
        const QByteArray body = gzipped(json);
        // Stops here when gzip gave nothing, so a missing tool is not mistaken for a decoding
        // failure.
        QVERIFY(!body.isEmpty());
        // Content-Length counts the compressed bytes as they travel, while the caller gets the
        // original JSON.
        ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QCOMPARE(get(QNetworkRequest(server.url())).body, json);
    }

    // Borrows the plain and TLS rows, as both tests need the same column.
    void requestsInARowShareOneConnection_data() { aTricklingBodyEndsAtTheTimeLimit_data(); }

    void requestsInARowShareOneConnection()
    {
        QFETCH(bool, tls);
        const auto certificate = TestCertificate::forLoopback();
        QVERIFY2(certificate, "openssl made no certificate");
        FakeGraph graph;
        if (tls)
            graph.serveTls(certificate->serverConfiguration());
        QNetworkRequest request(graph.url().resolved(QUrl(FakeGraph::presencePath)));
        request.setSslConfiguration(certificate->trustingIt());
        // No token is sent, so the fake server refuses with 401. Checking the status each time
        // shows that all ten requests were really answered, before the connections are counted.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(get(request).status, 401);
        QCOMPARE(graph.connectionsAccepted(), 1);
    }

    void tlsIsVerified_data()
    {
        QTest::addColumn<QString>("host");
        // Both day columns are offsets from now: -1 and 3 mean valid since yesterday and for three
        // more days.
        QTest::addColumn<int>("validFromDays");
        QTest::addColumn<int>("validUntilDays");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("trusted, for this host") << u"127.0.0.1"_s << -1 << 3 << true << true;
        // From here on each row breaks one condition and keeps the others, so a failing row points
        // at the check that is missing: the issuer, the host name, the end date or the start date.
        QTest::newRow("nobody vouches for it") << u"127.0.0.1"_s << -1 << 3 << false << false;
        QTest::newRow("made for another host") << u"api.spotify.com"_s << -1 << 3 << true << false;
        QTest::newRow("expired") << u"127.0.0.1"_s << -30 << -2 << true << false;
        QTest::newRow("not valid yet") << u"127.0.0.1"_s << 2 << 30 << true << false;
    }

    void tlsIsVerified()
    {
        QFETCH(QString, host);
        QFETCH(int, validFromDays);
        QFETCH(int, validUntilDays);
        QFETCH(bool, trusted);
        QFETCH(bool, accepted);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto certificate = TestCertificate::make(host, now.addDays(validFromDays), now.addDays(validUntilDays));
        QVERIFY2(certificate, "openssl made no certificate");
        TlsServer server(*certificate, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
        QNetworkRequest request(server.url());
        // Without this the request keeps the default configuration, which does not know the
        // certificate made for this test.
        if (trusted)
            request.setSslConfiguration(certificate->trustingIt());
        if (accepted) {
            QCOMPARE(get(request).body, QByteArray("{}"));
            return;
        }
        // The refusal has to surface as a NetworkError. A response of any kind would mean that the
        // handshake went through.
        QVERIFY2(failureOfGet(request), "a certificate that should not be trusted was accepted");
    }

    void aRedirectIsNotFollowed()
    {
        const auto certificate = TestCertificate::forLoopback();
        QVERIFY2(certificate, "openssl made no certificate");
        FakeGraph plain;
        // Down to plain HTTP, the bearer token would travel in the clear.
        TlsServer downgrading(*certificate,
                              "HTTP/1.1 302 Found\r\nLocation: " + plain.url().toEncoded()
                                  + "/moved\r\nContent-Length: 0\r\n\r\n");
        QNetworkRequest request(downgrading.url());
        request.setSslConfiguration(certificate->trustingIt());
        request.setRawHeader("Authorization", "Bearer BQ-secret");
        // The redirect comes back to the caller as an ordinary response with its own status.
        QCOMPARE(get(request).status, 302);
        // The target of the redirect saw no request at all, so the Authorization header did not
        // reach it.
        QVERIFY(plain.requests().isEmpty());
    }

    void aRequestThatCannotGoOutAsWrittenFails_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("authorization");
        // A token server's access token ends up in this header.
        QTest::newRow("line feed") << QUrl(u"http://127.0.0.1:1/"_s) << QByteArray("Bearer abc\nX-Evil: 1");
        QTest::newRow("carriage return") << QUrl(u"http://127.0.0.1:1/"_s) << QByteArray("Bearer abc\rX-Evil: 1");
        // Qt's network classes can open local files through the same request type, so a URL that
        // is not HTTP must end as a failure and not as a file's content.
        QTest::newRow("not HTTP") << QUrl(u"file:///etc/passwd"_s) << QByteArray("Bearer abc");
    }

    void aRequestThatCannotGoOutAsWrittenFails()
    {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, authorization);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", authorization);
        // The header is set without complaint above, and the failure is expected from sending.
        QVERIFY(failureOfGet(request));
    }

    void aStopEndsTheExchangeAtOnce()
    {
        // An empty answer writes nothing, so the exchange stays open with neither headers nor
        // body.
        ScriptedServer silent({});
        std::stop_source stop;
        // Three outcomes can be told apart: empty while the exchange has not ended, false when it
        // ended normally, true when it was cancelled.
        std::optional<bool> cancelled;
        auto waiting = [&]() -> QCoro::Task<> {
            try {
                auto sent = m_http.send(QNetworkRequest(silent.url()), "GET", {}, stop.get_token(), m_clock, 15);
                co_await sent;
                cancelled = false;
            } catch (const Cancelled &) {
                cancelled = true;
            }
        }();
        // Runs on real time, 50 ms after the event loop starts turning. The simulated clock stands
        // still here, so the time limit cannot be what ends the exchange.
        QTimer::singleShot(50, this, [&] { stop.request_stop(); });
        QCoro::waitFor(waiting);
        QCOMPARE(cancelled, true);
    }

    void retryAfterIsADecimalNumberOfSeconds_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<double>("seconds");
        QTest::newRow("whole") << QByteArray("30") << 30.0;
        QTest::newRow("fraction") << QByteArray("1.5") << 1.5;
        QTest::newRow("exponent") << QByteArray("1e2") << 100.0;
        // Five seconds is the fallback whenever the header is missing or is not a number as a
        // whole. Spaces, units, a decimal comma and the date form all lead to it.
        QTest::newRow("missing") << QByteArray() << 5.0;
        QTest::newRow("HTTP date") << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << 5.0;
        QTest::newRow("leading space") << QByteArray(" 30") << 5.0;
        QTest::newRow("trailing text") << QByteArray("30s") << 5.0;
        QTest::newRow("decimal comma") << QByteArray("1,5") << 5.0;
        // Not-a-number would slip through comparisons with the limits, so it counts as unreadable
        // and gets the fallback.
        QTest::newRow("not a number") << QByteArray("nan") << 5.0;
        // Infinity does count as a number and is cut down to the longest wait, just like 1e300.
        QTest::newRow("infinite") << QByteArray("inf") << HttpClient::longestBackOff;
        QTest::newRow("absurd") << QByteArray("1e300") << HttpClient::longestBackOff;
        // A negative wait is raised to zero, so the caller may try again at once and does not get
        // the five-second fallback.
        QTest::newRow("negative") << QByteArray("-5") << 0.0;
    }

    void retryAfterIsADecimalNumberOfSeconds()
    {
        QFETCH(QByteArray, header);
        QTEST(HttpClient::backOff(header), "seconds");
    }
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_httpclient.moc"
