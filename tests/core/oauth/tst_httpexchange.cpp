// Limits that hold whatever a server does: a body past the cap is dropped and
// the exchange aborted, and an exchange ends at its time limit however the
// bytes trickle in. TLS is verified, and a header cannot smuggle in another.
#include "core/common/NetworkError.h"
#include "core/oauth/HttpExchange.h"
#include "platform/sim/VirtualClock.h"
#include "tests/support/FloodingHttpServer.h"
#include "tests/support/SpotifyWebFixture.h"

#include <QCoro/QCoroTask>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers the first request with the bytes it was given, and leaves the connection open.
class ScriptedServer : public QObject {
public:
    explicit ScriptedServer(QByteArray answer) : m_answer(std::move(answer))
    {
        // Port 0 lets the system pick a free port. url() reads the port back, so it means
        // something only once listen() has succeeded.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *connection = m_server.nextPendingConnection();
            connect(connection, &QTcpSocket::readyRead, this, [this, connection] {
                connection->readAll();
                // The request may arrive in several pieces, each with its own readyRead.
                // std::exchange returns the old flag, so the first piece gets the answer and later
                // ones are read and ignored. The flag belongs to the server, not the connection,
                // so a second connection would get no answer.
                if (std::exchange(m_answered, true))
                    return;
                connection->write(m_answer);
                // Runs once the answer is queued on the socket, so a test can act at the moment
                // the exchange has part of its answer. The hook is optional, and calling an empty
                // std::function would throw.
                if (onAnswer)
                    onAnswer();
            });
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort())); }
    std::function<void()> onAnswer;

private:
    QTcpServer m_server;
    QByteArray m_answer;
    bool m_answered = false;
};

// A TLS server on 127.0.0.1 with a certificate made for the test, answering every request alike.
class TlsServer : public QObject {
public:
    // Each failed step returns before listen(), the last step. The server then stays down and
    // isUp() tells the test, since a constructor can't return a result.
    explicit TlsServer(QByteArray answer) : m_answer(std::move(answer))
    {
        const QString key = m_dir.filePath(u"key.pem"_s), certificate = m_dir.filePath(u"certificate.pem"_s);
        QProcess openssl;
        // The certificate is self-signed, so it can serve as its own authority in the client's
        // list. The subjectAltName holds the address that url() uses, which the host check needs,
        // and -nodes leaves the key unencrypted so that QSslKey can read it without a passphrase.
        openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                                     u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                                     u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s,
                                     key, u"-out"_s, certificate});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        QFile keyFile(key), certificateFile(certificate);
        if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
            return;
        m_certificate = QSslCertificate(certificateFile.readAll());
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(m_certificate);
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        m_server.setSslConfiguration(tls);
        // QSslServer queues a connection once its handshake is done, and this signal reports that.
        // newConnection can come earlier, when nextPendingConnection() would still return null.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            auto *connection = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
            connect(connection, &QIODevice::readyRead, connection, [this, connection] {
                connection->readAll();
                connection->write(m_answer);
                // Closes after the queued answer has been written out, so the client still gets
                // all of it.
                connection->disconnectFromHost();
            });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    // A file that holds no readable certificate gives a null one without stopping the constructor,
    // so listening alone doesn't prove that the server can be used.
    bool isUp() const { return m_server.isListening() && !m_certificate.isNull(); }
    QUrl url() const { return QUrl(u"https://127.0.0.1:%1/v1/me"_s.arg(m_server.serverPort())); }
    const QSslCertificate &certificate() const { return m_certificate; }

private:
    QTemporaryDir m_dir;
    QSslServer m_server;
    QSslCertificate m_certificate;
    QByteArray m_answer;
};

} // namespace

class HttpExchangeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBodyPastTheCapIsDroppedWithoutWaitingForItsEnd()
    {
        // The body never ends and comes as fast as it is taken: only the cap can
        // end this exchange, and what the server got written is what was let in.
        FloodingHttpServer server;
        VirtualClock clock;
        // waitFor runs the event loop until the exchange ends, which lets the server in this same
        // thread answer. The virtual clock is never advanced here, so the limit of 15 seconds
        // isn't what ends it.
        const HttpResponse response =
            QCoro::waitFor(HttpExchange::send(QNetworkRequest(server.url()), "GET", {}, {}, clock, 15));
        QCOMPARE(response.status, 200);
        // Passing the cap is reported in the response and not thrown: the status survives, the
        // flag is set, and the part of the body already read is discarded.
        QVERIFY(response.bodyTooLarge);
        QVERIFY(response.body.isEmpty());
        // The exchange can return before the server has noticed the disconnect, so this polls
        // while the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(server.clientGone(), 30000);
        // The cap, the read-ahead and what the system's socket buffers hold; not hundreds of megabytes.
        QVERIFY2(server.bytesWritten() < 32 * 1024 * 1024,
                 qPrintable(QString::number(server.bytesWritten() / 1024 / 1024) + u" MiB were let in"_s));
    }

    void aTricklingBodyEndsAtTheTimeLimit()
    {
        VirtualClock clock;
        ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{");
        // The server has sent the head and 1 of the 1000 promised bytes when the clock jumps 15.5
        // seconds, past the limit of 15. Having begun to answer must not extend the time. The
        // clock is declared before the server because this hook refers to it.
        server.onAnswer = [&] { clock.advance(15.5); };
        const auto error = failureOf<NetworkError>(
            HttpExchange::send(QNetworkRequest(server.url()), "GET", {}, {}, clock, 15));
        QVERIFY2(error, "the exchange outlived its time limit");
        QCOMPARE(error->errorDescription(), u"no complete answer within 15 seconds"_s);
    }

    void anAnswerInTimeIsRead()
    {
        VirtualClock clock;
        // The server leaves the connection open, so the exchange has to end on Content-Length: the
        // two bytes of {} complete the answer.
        ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nRetry-After: 3\r\n\r\n{}");
        const HttpResponse response = QCoro::waitFor(
            HttpExchange::send(QNetworkRequest(server.url()), "GET", {}, {}, clock, 15));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("{}"));
        QCOMPARE(response.retryAfter, QByteArray("3"));
        clock.advance(60); // the watchdog is gone: nothing left to fire
    }

    void tlsIsVerified()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("this Qt has no TLS backend");
        TlsServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
        QVERIFY2(server.isUp(), "no certificate could be made for the test server");
        VirtualClock clock;
        QNetworkRequest trusting(server.url());
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the system's authorities with the server's own certificate for this request.
        // This accepted request shows that the server works, so the refusal further down comes
        // from trust and not from a broken server.
        tls.setCaCertificates({server.certificate()});
        trusting.setSslConfiguration(tls);
        const HttpResponse response =
            QCoro::waitFor(HttpExchange::send(trusting, "GET", {}, {}, clock, 15));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("{}"));

        // The same server, not vouched for by any authority the system trusts.
        const auto error = failureOf<NetworkError>(HttpExchange::send(QNetworkRequest(server.url()), "GET", {}, {}, clock, 15));
        QVERIFY2(error, "a certificate nobody vouches for was accepted");
    }

    void theRequestGoesOutAsWritten()
    {
        // The IPv6 address must keep its brackets in the Host header, or its colons would run into
        // the port. The query belongs to the request line, while the fragment after # is never
        // sent.
        QNetworkRequest request(QUrl(u"http://[::1]:8080/v1/me/player?market=from_token#ignored"_s));
        request.setRawHeader("Authorization", "Bearer abc");
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        const QByteArray bytes = HttpExchange::requestBytes(request, "POST", "{}");
        QVERIFY2(bytes.startsWith("POST /v1/me/player?market=from_token HTTP/1.1\r\nHost: [::1]:8080\r\n"), bytes);
        QVERIFY(bytes.contains("\r\nAuthorization: Bearer abc\r\n"));
        QVERIFY(bytes.contains("\r\nContent-Type: application/json\r\n"));
        QVERIFY(bytes.contains("\r\nContent-Length: 2\r\n"));
        QVERIFY(bytes.endsWith("\r\nConnection: close\r\n\r\n{}"));
    }

    void aHeaderCannotAddAnother_data()
    {
        QTest::addColumn<QByteArray>("value");
        // Each row holds one of the two characters alone, because a lenient server may take either
        // as the end of a line. A check for the pair would miss both.
        QTest::newRow("line feed") << QByteArray("Bearer abc\nX-Evil: 1");
        QTest::newRow("carriage return") << QByteArray("Bearer abc\rX-Evil: 1");
    }

    void aHeaderCannotAddAnother()
    {
        QFETCH(QByteArray, value);
        // A token server's access token ends up in this header.
        QNetworkRequest request(QUrl(u"http://127.0.0.1:1/"_s));
        request.setRawHeader("Authorization", value);
        // The refusal comes while the bytes are being built, before any connection, so nothing
        // needs to listen on port 1.
        QVERIFY_THROWS_EXCEPTION(NetworkError, HttpExchange::requestBytes(request, "GET", {}));
    }

    void retryAfterIsADecimalNumberOfSeconds_data()
    {
        QTest::addColumn<QByteArray>("header");
        // Qt Test checks the type of each streamed value against its column, so these must be
        // doubles: 30.0, not 30.
        QTest::addColumn<double>("seconds");
        QTest::newRow("whole") << QByteArray("30") << 30.0;
        QTest::newRow("fraction") << QByteArray("1.5") << 1.5;
        QTest::newRow("exponent") << QByteArray("1e2") << 100.0;
        // A header that is absent or can't be read as a number gives 5 seconds. One that can be
        // read is held between 0 and longestBackOff, so -5 gives 0 and 1e300 gives the longest
        // wait.
        QTest::newRow("missing") << QByteArray() << 5.0;
        QTest::newRow("HTTP date") << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << 5.0;
        QTest::newRow("leading space") << QByteArray(" 30") << 5.0;
        QTest::newRow("trailing text") << QByteArray("30s") << 5.0;
        QTest::newRow("decimal comma") << QByteArray("1,5") << 5.0;
        QTest::newRow("not a number") << QByteArray("nan") << 5.0;
        // Infinity counts as a very large number and gets the longest wait, whereas nan has no
        // order to clamp by and falls back to 5.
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
