// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/LoopbackCallbackServer.h"
#include "platform/sim/VirtualClock.h"
#include "tests/support/RawHttpClient.h"

#include <QNetworkInterface>
#include <QTcpSocket>

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Parameters = LoopbackCallbackServer::Parameters;
// QTest stores table values through Qt's meta-type system. The columns below hold this type inside
// std::optional, so that "no callback at all" and "a callback without parameters" stay apart.
Q_DECLARE_METATYPE(Parameters)

namespace {

// The success page in full, compared as a whole by theWholePageIsExact. The tables only look for a
// sentence in the body, so a change of markup or style shows up against this text alone.
const QString connectedPage =
    u"<!doctype html><html><head><meta charset=\"utf-8\"><title>Brevito</title></head>"
    u"<body style=\"font:16px -apple-system,system-ui,sans-serif;padding:3rem;color:#1d1d1f\">"
    u"<h2 style=\"font-weight:600\">Brevito</h2><p>Spotify connected. You can close this tab and return to "
    u"Brevito.</p></body></html>"_s;

// One wait in flight, its outcome collected as the test's event loop runs.
struct Waiter {
    // An empty map is a result too: "GET /callback" without a query ends the wait with no
    // parameters. Whether the optional is set decides, not what it holds.
    std::optional<Parameters> parameters;
    std::optional<OAuthSignInError> error;
    // Its token goes into the wait, so request_stop() ends this one wait and leaves other Waiters
    // alone.
    std::stop_source stop;

    // A QCoro task starts at once and runs to its first suspension inside the call. The wait is
    // therefore under way when run() returns, and a test can send its request right after without
    // keeping the task.
    QCoro::Task<> run(LoopbackCallbackServer &server, double timeout)
    {
        try {
            auto waited = server.waitForCallback(timeout, stop.get_token());
            // The parameters are stored before answerSignIn is called. A request that carries a
            // code gets its page only after that call, so without it the browser side would still
            // be waiting.
            parameters = co_await waited;
            // As the sign-in does once its tokens are in.
            server.answerSignIn(std::nullopt);
        } catch (const OAuthSignInError &failure) {
            // A timeout or a cancellation leaves co_await as an exception. It is kept as a value
            // here so the test can compare it after the event loop has run.
            error = failure;
        }
    }
    bool done() const { return parameters || error; }
};

// The server works with a reference to the clock, so the clock is declared first: it is built
// before the server and destroyed after it. Port 0 lets the system pick a free port, and
// listeningPort() tells which one, so no test depends on a fixed port being free.
struct Server {
    VirtualClock clock;
    LoopbackCallbackServer server{clock, u"Spotify"_s, 0, u"/callback"_s};
    Server() { server.start(); }
    // Sends one request and waits for its whole answer. Tests that must act while the connection
    // is still open call sendRaw and awaitAnswer themselves, with their steps in between.
    QByteArray send(const QByteArray &request)
    {
        auto answer = sendRaw(server.listeningPort(), request);
        return awaitAnswer(answer);
    }
};

} // namespace

// These tests speak raw HTTP to a real listening socket, while time moves only when a test
// advances the virtual clock. A limit of 180 seconds thus costs no real waiting. Outcomes arrive
// through the event loop: QTRY_ macros run it until a condition holds, and processEvents runs
// before a check that something has not happened.
class LoopbackCallbackServerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The callback column decides what the wait must do: a value means it ends with exactly these
    // parameters, an empty optional means it goes on.
    void requestsAreAnsweredAndTheRightPathEndsTheWait_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QString>("bodyHas");
        QTest::addColumn<std::optional<Parameters>>("callback");

        // The blank line at the end completes the request head. Rows that do not append this text
        // bring their own ending.
        const QByteArray headers = "Host: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
        QTest::newRow("code and state") << "GET /callback?code=abc&state=xyz HTTP/1.1\r\n" + headers
                                        << QByteArray("200 OK")
                                        << u"Spotify connected. You can close this tab and return to Brevito."_s
                                        << std::optional(Parameters{{u"code"_s, u"abc"_s}, {u"state"_s, u"xyz"_s}});
        // The right path without a code still gets 200 and ends the wait, but the page says that
        // the sign-in was not completed.
        QTest::newRow("no query") << "GET /callback HTTP/1.1\r\n" + headers << QByteArray("200 OK")
                                  << u"Sign-in was not completed. You can close this tab and try again."_s
                                  << std::optional(Parameters{});
        // "a%20b+c" becomes "a b+c": the escape is decoded, the plus is no space. "flag" without
        // an equals sign gets an empty value, and of code=1 and code=2 the later one stays.
        QTest::newRow("decoded, plus kept, last repeat wins, bare name")
            << "GET /callback?state=a%20b+c&flag&code=1&code=2 HTTP/1.1\r\n" + headers << QByteArray("200 OK")
            << u"Spotify connected."_s
            << std::optional(Parameters{{u"state"_s, u"a b+c"_s}, {u"flag"_s, u""_s}, {u"code"_s, u"2"_s}});
        QTest::newRow("bare line feeds") << QByteArray("GET /callback?code=lf HTTP/1.1\nHost: x\n\n")
                                         << QByteArray("200 OK") << u"Spotify connected."_s
                                         << std::optional(Parameters{{u"code"_s, u"lf"_s}});
        QTest::newRow("any method") << "POST /callback?code=p HTTP/1.1\r\n" + headers << QByteArray("200 OK")
                                    << u"Spotify connected."_s << std::optional(Parameters{{u"code"_s, u"p"_s}});
        // 100000 filler bytes make the head too long to count on one read bringing all of it. The
        // request must be answered all the same.
        QTest::newRow("headers beyond the first chunk")
            << "GET /callback?code=big HTTP/1.1\r\nX-Filler: " + QByteArray(100000, 'x') + "\r\n\r\n"
            << QByteArray("200 OK") << u"Spotify connected."_s << std::optional(Parameters{{u"code"_s, u"big"_s}});
        // Browsers ask for this icon by themselves. Such a request must not use up the wait that
        // the real redirect needs.
        QTest::newRow("another path") << "GET /favicon.ico HTTP/1.1\r\n" + headers << QByteArray("404 Not Found")
                                      << u"Not found."_s << std::optional<Parameters>();
        QTest::newRow("path differs in case")
            << "GET /Callback?code=x HTTP/1.1\r\n" + headers << QByteArray("404 Not Found") << u"Not found."_s
            << std::optional<Parameters>();
        // "%zz" is no valid escape, so the target cannot be read as a URL. It is treated like an
        // unknown path, with 404 and not 400, and the wait goes on although the path looks right.
        QTest::newRow("target that is no URL")
            << "GET /callback?code=%zz HTTP/1.1\r\n" + headers << QByteArray("404 Not Found") << u"Not found."_s
            << std::optional<Parameters>();
        // 400 is for a request line without a target. The two rows below reach the same answer
        // with an empty line and with nothing but separators.
        QTest::newRow("method alone") << QByteArray("GET\r\n\r\n") << QByteArray("400 Bad Request")
                                      << u"Malformed request."_s << std::optional<Parameters>();
        QTest::newRow("only line breaks") << QByteArray("\r\n\r\n\r\n") << QByteArray("400 Bad Request")
                                          << u"Malformed request."_s << std::optional<Parameters>();
        QTest::newRow("ten thousand spaces")
            << QByteArray(10000, ' ') + "\r\n\r\n"
            << QByteArray("400 Bad Request") << u"Malformed request."_s << std::optional<Parameters>();
    }

    void requestsAreAnsweredAndTheRightPathEndsTheWait()
    {
        QFETCH(QByteArray, request);
        QFETCH(std::optional<Parameters>, callback);
        Server s;
        Waiter waiter;
        // The wait starts before the request is sent. The clock stands still in this test, so the
        // 180 seconds cannot run out and only the request can end it.
        waiter.run(s.server, 180);

        const RawHttpAnswer answer = parseAnswer(s.send(request));
        QTEST(answer.statusLine, "statusLine");
        QFETCH(QString, bodyHas);
        QVERIFY2(QString::fromUtf8(answer.body).contains(bodyHas), answer.body.constData());
        // Both sides count bytes, not characters, which matters as soon as a page holds text
        // outside ASCII.
        QCOMPARE(answer.contentLength, answer.body.size());
        QCOMPARE(answer.contentType,
                 answer.statusLine == "200 OK" ? QByteArray("text/html; charset=utf-8")
                                               : QByteArray("text/plain; charset=utf-8"));
        if (callback) {
            QTRY_VERIFY(waiter.done());
            QCOMPARE(waiter.parameters, callback);
        } else {
            // Pending events run first, so that a wait which wrongly ended gets the chance to show
            // it before the check.
            QCoreApplication::processEvents();
            QVERIFY(!waiter.done());
        }
    }

    void theWholePageIsExact()
    {
        Server s;
        Waiter waiter;
        waiter.run(s.server, 180);
        const RawHttpAnswer answer = parseAnswer(s.send("GET /callback?code=abc HTTP/1.1\r\n\r\n"));
        QCOMPARE(QString::fromUtf8(answer.body), connectedPage);
    }

    void undecodableOrEmptyRequestsAreClosedWithoutAnswer()
    {
        Server s;
        // The bytes FF and FE never occur in UTF-8. Such a request gets no status line at all, not
        // even 400: the connection just closes.
        QCOMPARE(s.send("GET /callback?code=\xff\xfe HTTP/1.1\r\n\r\n"), QByteArray());
        // A connection that sends nothing is closed when the server stops.
        auto idle = sendRaw(s.server.listeningPort(), {});
        // Gives the server time to accept the connection, so that stop() meets an open one.
        QTest::qWait(20);
        s.server.stop();
        QCOMPARE(awaitAnswer(idle), QByteArray());
    }

    // A fast browser may call back before the wait begins; its answer is kept.
    void aCallbackBeforeTheWaitIsKeptAndLaterOnesAreDropped()
    {
        Server s;
        // No wait exists yet, and the answer is ignored here. What counts is that the server has
        // taken in the first code.
        s.send("GET /callback?code=first HTTP/1.1\r\n\r\n");
        // The second browser tab still gets a proper page, although its code is dropped.
        const RawHttpAnswer second = parseAnswer(s.send("GET /callback?code=second HTTP/1.1\r\n\r\n"));
        QCOMPARE(second.statusLine, QByteArray("200 OK"));
        Waiter waiter;
        waiter.run(s.server, 180);
        QTRY_VERIFY(waiter.done());
        QCOMPARE(waiter.parameters, std::optional(Parameters{{u"code"_s, u"first"_s}}));
    }

    void theWaitEndsByTheClockOrByCancelling()
    {
        Server s;
        Waiter timed;
        timed.run(s.server, 180);
        // The first step leaves a tenth of a second of the 180, so the wait must still be open.
        // The second step reaches the limit exactly.
        s.clock.advance(179.9);
        QCoreApplication::processEvents();
        QVERIFY(!timed.done());
        s.clock.advance(0.1);
        QTRY_VERIFY(timed.done());
        QCOMPARE(timed.error, OAuthSignInError::timedOut(u"Spotify"_s));
        // The wait is over for good: a late callback changes nothing.
        QCOMPARE(parseAnswer(s.send("GET /callback?code=late HTTP/1.1\r\n\r\n")).statusLine, QByteArray("200 OK"));

        Server other;
        Waiter cancelled;
        cancelled.run(other.server, 180);
        // This server has a clock of its own that is never advanced, so only the stop request can
        // end the wait.
        cancelled.stop.request_stop();
        QTRY_VERIFY(cancelled.done());
        QCOMPARE(cancelled.error, OAuthSignInError::cancelled(u"Spotify"_s));
        QCOMPARE(cancelled.error->errorDescription(), u"Spotify sign-in was cancelled."_s);
    }

    void aTakenPortIsReported()
    {
        Server s;
        VirtualClock clock;
        // Building the server on a taken port is still fine, which is why this line stands outside
        // the try block. The error is expected from start().
        LoopbackCallbackServer second(clock, u"Spotify"_s, s.server.listeningPort(), u"/callback"_s);
        try {
            second.start();
            QFAIL("started on a taken port");
        } catch (const OAuthSignInError &error) {
            QCOMPARE(error, OAuthSignInError::portUnavailable(u"Spotify"_s, s.server.listeningPort()));
            QCOMPARE(error.errorDescription(),
                     u"Port "_s + QString::number(s.server.listeningPort())
                         + u" is already in use, so the Spotify sign-in could not receive its response. Close "
                           u"whatever is using it and try again."_s);
        }
    }

    void onlyTheLoopbackInterfaceIsServed()
    {
        Server s;
        QHostAddress outside;
        // Keeps the last IPv4 address that is not loopback. Without one there is nothing to
        // connect from outside with, and the test is skipped rather than failed.
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
                outside = address;
        }
        if (outside.isNull())
            QSKIP("this machine has no address besides the loopback one");
        auto answer = sendRaw(s.server.listeningPort(), "GET /callback?code=x HTTP/1.1\r\n\r\n", outside);
        // The test client reports "refused" in place of answer bytes. A server listening on all
        // interfaces would send a page here.
        QCOMPARE(awaitAnswer(answer), QByteArray("refused"));
    }

    // Any web page can open connections to the port while the sign-in waits.
    void answeredConnectionsAreClosedAndFreed()
    {
        Server s;
        for (int i = 0; i < 20; ++i)
            QCOMPARE(parseAnswer(s.send("GET /favicon.ico HTTP/1.1\r\n\r\n")).statusLine, QByteArray("404 Not Found"));
        // The sockets are children of the server, so this counts the connections it still holds.
        // The count is polled because it may reach zero only after the event loop has run.
        QTRY_COMPARE(s.server.findChildren<QTcpSocket *>().size(), 0);
    }

    void openConnectionsAreBoundedAndTheRedirectStillGetsIn()
    {
        Server s;
        Waiter waiter;
        waiter.run(s.server, 180);
        const int extra = 8;
        // The futures are kept so that the test can see which connections the server has closed.
        std::vector<std::future<QByteArray>> idle;
        for (int i = 0; i < LoopbackCallbackServer::maximumOpenConnections + extra; ++i)
            idle.push_back(sendRaw(s.server.listeningPort(), {}));
        // A wait of zero seconds only asks for the state and never blocks. These connections send
        // nothing, so a ready future means that the server closed its connection.
        const auto closed = [&] {
            return std::count_if(idle.begin(), idle.end(), [](std::future<QByteArray> &f) {
                return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            });
        };
        // With the maximum plus 8 connections opened, exactly 8 must be closed and the rest stay
        // open.
        QTRY_COMPARE(closed(), extra);
        QVERIFY(s.server.findChildren<QTcpSocket *>().size() <= LoopbackCallbackServer::maximumOpenConnections);

        // The server is at its limit now, and the redirect must get through nevertheless.
        QCOMPARE(parseAnswer(s.send("GET /callback?code=real HTTP/1.1\r\n\r\n")).statusLine, QByteArray("200 OK"));
        QTRY_VERIFY(waiter.done());
        QCOMPARE(waiter.parameters, std::optional(Parameters{{u"code"_s, u"real"_s}}));
        s.server.stop();
        for (auto &connection : idle)
            QCOMPARE(awaitAnswer(connection), QByteArray());
    }

    void aConnectionIdleTooLongIsClosed()
    {
        Server s;
        auto idle = sendRaw(s.server.listeningPort(), {});
        // The connection must have been accepted before the clock moves. Otherwise its idle time
        // would begin after the jump and the limit would not be reached.
        QTRY_COMPARE(s.server.findChildren<QTcpSocket *>().size(), 1);
        s.clock.advance(LoopbackCallbackServer::idleLimit);
        // This request has no code, so its page comes at once, with no wait and no answerSignIn.
        QCOMPARE(parseAnswer(s.send("GET /callback?state=x HTTP/1.1\r\n\r\n")).statusLine, QByteArray("200 OK"));
        QCOMPARE(awaitAnswer(idle), QByteArray());
    }

    // The page for a code tells how the sign-in ended, however long the exchange took.
    void aCodeIsAnsweredOnceTheSignInHasEnded_data()
    {
        QTest::addColumn<std::optional<QString>>("refusal");
        QTest::addColumn<QString>("says");
        QTest::newRow("connected") << std::optional<QString>()
                                   << u"Spotify connected. You can close this tab and return to Brevito."_s;
        // The reason comes from outside and goes into HTML, so its markup must arrive escaped:
        // "<b>" is shown as "&lt;b&gt;".
        QTest::newRow("refused") << std::optional(u"invalid_grant: <b>expired</b>"_s)
                                 << u"Spotify not connected: invalid_grant: &lt;b&gt;expired&lt;/b&gt;. You can close "
                                    u"this tab and try again."_s;
    }

    void aCodeIsAnsweredOnceTheSignInHasEnded()
    {
        QFETCH(std::optional<QString>, refusal);
        Server s;
        LoopbackCallbackServer::Parameters parameters;
        // Waiter would call answerSignIn by itself, so this coroutine only collects the
        // parameters. They are passed as arguments, not captured: the lambda object is gone after
        // this statement while the coroutine is still suspended, and captures would go with it.
        [](LoopbackCallbackServer &server, LoopbackCallbackServer::Parameters &into) -> QCoro::Task<> {
            auto waited = server.waitForCallback(180, {});
            into = co_await waited;
        }(s.server, parameters);
        auto answer = sendRaw(s.server.listeningPort(), "GET /callback?code=abc HTTP/1.1\r\n\r\n");
        QTRY_VERIFY(parameters.contains(u"code"_s));
        // The exchange takes its time; the browser's connection is no idle one to drop.
        s.clock.advance(2 * LoopbackCallbackServer::idleLimit);
        // A second request keeps the server busy after the clock has jumped, which gives it the
        // occasion to drop the first connection. The next line shows that the first one is still
        // open and unanswered.
        QCOMPARE(parseAnswer(s.send("GET /favicon.ico HTTP/1.1\r\n\r\n")).statusLine, QByteArray("404 Not Found"));
        QCOMPARE(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

        s.server.answerSignIn(refusal);
        const RawHttpAnswer page = parseAnswer(awaitAnswer(answer));
        QCOMPARE(page.statusLine, QByteArray("200 OK"));
        QFETCH(QString, says);
        QVERIFY2(QString::fromUtf8(page.body).contains(says), page.body.constData());
    }

    // A server that stops while the browser waits does not leave it hanging nor pass it off as connected.
    void aStopWhileTheBrowserWaitsSaysNotConnected()
    {
        Server s;
        auto answer = sendRaw(s.server.listeningPort(), "GET /callback?code=abc HTTP/1.1\r\n\r\n");
        // One socket proves that the connection was accepted, not that its request was read. The
        // short wait after it leaves time for that.
        QTRY_COMPARE(s.server.findChildren<QTcpSocket *>().size(), 1);
        QTest::qWait(20);
        s.server.stop();
        QVERIFY(QString::fromUtf8(parseAnswer(awaitAnswer(answer)).body).contains(u"Spotify not connected"_s));
    }

    void aFirstChunkCutInsideACharacterIsAnswered()
    {
        Server s;
        Waiter waiter;
        waiter.run(s.server, 180);
        // E2 99 are the first two bytes of a three-byte character, and no line end follows. Unlike
        // the invalid bytes further up, a cut character must not cost the request its answer: the
        // code arrives whole and the title empty.
        QCOMPARE(parseAnswer(s.send("GET /callback?code=abc&title=\xE2\x99")).statusLine, QByteArray("200 OK"));
        QTRY_VERIFY(waiter.done());
        QCOMPARE(waiter.parameters, std::optional(Parameters{{u"code"_s, u"abc"_s}, {u"title"_s, QString()}}));
    }

    // The time limit's wait has ended by the time the wait returns, so the
    // clock may go with the server (ASan sees it otherwise).
    void theTimeLimitDoesNotOutliveTheClock()
    {
        // Both objects sit on the heap so that the test itself decides when each one goes: first
        // the server, then the clock.
        auto clock = std::make_unique<VirtualClock>();
        auto server = std::make_unique<LoopbackCallbackServer>(*clock, u"Spotify"_s, 0, u"/callback"_s);
        server->start();
        Waiter waiter;
        waiter.run(*server, 180);
        auto answer = sendRaw(server->listeningPort(), "GET /callback?code=x HTTP/1.1\r\n\r\n");
        QTRY_VERIFY(waiter.done());
        server.reset();
        clock.reset();
        awaitAnswer(answer);
        // Events still queued run now that both are gone, so a leftover timer that touches the
        // clock would be caught here.
        QCoreApplication::processEvents();
        QCOMPARE(waiter.parameters, std::optional(Parameters{{u"code"_s, u"x"_s}}));
    }

    void anEmptyPathMeansTheRoot()
    {
        VirtualClock clock;
        // The server is never started, so port 8888 is not opened and need not be free.
        QCOMPARE(LoopbackCallbackServer(clock, u"Spotify"_s, 8888, QString()).path(), u"/"_s);
    }
};

// Sockets and coroutines need an event loop but no display, so the test runs with a
// QCoreApplication.
QTEST_GUILESS_MAIN(LoopbackCallbackServerTest)
#include "tst_loopbackcallbackserver.moc"
