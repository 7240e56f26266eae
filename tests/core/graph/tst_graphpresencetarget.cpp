// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The Graph target against a fake Microsoft on 127.0.0.1: the whole sign-in,
// the message set, read and cleared, and every way Graph refuses.
#include "core/common/OffThread.h"
#include "core/graph/GraphError.h"
#include "tests/support/GraphFixture.h"
#include "tests/support/LogCapture.h"

#include <QJsonDocument>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Answer = FakeGraph::Answer;

namespace {

// Runs GraphPresenceTarget over real HTTP against a local fake server and checks both what the
// caller gets back and what the server received. Tests that need a signed-in target build their
// own TargetFixture, so tokens, message and request counts start afresh in each. They queue
// answers or change the server's state first, then call the target, then look at the message, the
// expiry, the request counts or the error that failureOf caught. Waits and expiries follow the
// simulated clock, which tests move by hand instead of sleeping.
struct TargetFixture {
    // Members are built from top to bottom: the platform exists before GraphFixture takes it, and
    // the capture is in place before the constructor signs in, so the sign-in's own log lines are
    // searched too. Destruction runs the other way round.
    SimPlatform sim;
    LogCapture log;
    GraphFixture f{sim};

    // The sign-in leaves two requests at the fake server, one of them to the token path. Totals
    // counted later in a test include them.
    TargetFixture() { f.signIn(); }
};

// Turns a thrown GraphError into a value, so that a test can look at its kind and text. No throw
// gives nullopt, and an exception of another type passes through to the test runner.
template <typename Work> std::optional<GraphError> failureOf(Work work)
{
    try {
        work();
    } catch (const GraphError &error) {
        return error;
    }
    return std::nullopt;
}

// Goes through milliseconds since the epoch, so a QDateTime in local time becomes the same instant
// whatever the machine's time zone.
TimePoint at(const QDateTime &time) { return TimePoint(std::chrono::milliseconds(time.toMSecsSinceEpoch())); }

} // namespace

// Qt Test runs each private slot as a test on this one object. A slot ending in _data supplies the
// rows for the slot of the same name without the ending.
class GraphPresenceTargetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signsInAndSetsReadsAndClearsTheMessage()
    {
        TargetFixture t;
        GraphFixture &f = t.f;

        // The sign-in went to the work-or-school tenant with PKCE and a loopback redirect on a free port.
        const QUrl opened = t.sim.desktop.openedURLs().constFirst();
        QCOMPARE(opened.path(), u"/organizations/oauth2/v2.0/authorize"_s);
        const QUrlQuery query(opened);
        // FullyDecoded turns the percent-encoded space between the two scopes back into a plain
        // one. The offline_access scope is what makes Microsoft issue a refresh token, which the
        // refresh tests further down depend on.
        QCOMPARE(query.queryItemValue(u"scope"_s, QUrl::FullyDecoded), u"Presence.ReadWrite offline_access"_s);
        QCOMPARE(query.queryItemValue(u"code_challenge_method"_s), u"S256"_s);
        const QUrl redirect(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        QCOMPARE(redirect.host(), u"localhost"_s);
        QVERIFY(redirect.port() > 0);
        // OAuth wants the redirect address in the token request to be the same as in the
        // authorization request. The port is picked at run time, so the two are compared with each
        // other and not with a fixed text.
        QCOMPARE(f.graph.requests(FakeGraph::tokenPath)
                     .constFirst()
                     .form()
                     .queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded),
                 redirect.toString());
        QVERIFY(t.sim.secureItems.stored(MicrosoftAuth::keychainService(), MicrosoftAuth::keychainAccount()));
        QVERIFY(f.target.availability().isReady());

        // No message reads as nullopt, not as an empty string. The same holds after clearStatus,
        // which leaves an empty message on the server.
        QCOMPARE(f.target.readCurrentStatus(), std::nullopt);
        const QString status = u"\u266A Dreams by Fleetwood Mac"_s;
        f.target.apply(status);
        QCOMPARE(f.graph.message(), status);
        // No clear-after choice has been made on this target, so the message goes out without an
        // expiry.
        QCOMPARE(f.graph.expiry(), std::nullopt);
        QCOMPARE(f.target.readCurrentStatus(), std::optional(status));
        f.target.clearStatus();
        QCOMPARE(f.graph.message(), QString());
        QCOMPARE(f.target.readCurrentStatus(), std::nullopt);

        const auto sets = f.graph.requests(FakeGraph::setMessagePath);
        QCOMPARE(sets.first().headers.value("content-type"), QByteArray("application/json"));
        // Each secret the fake server handed out is looked for in each captured line, sign-in
        // included. The offending line is printed on failure.
        for (const QString &secret : f.graph.secretsIssued()) {
            for (const auto &entry : t.log.entries())
                QVERIFY2(!entry.text.contains(secret), qPrintable(entry.text));
        }
    }

    // As the coordinator runs it: on a worker, while the main thread goes on.
    void runsOnAWorkerThread()
    {
        TargetFixture t;
        QThreadPool pool;
        // waitFor runs an event loop on this thread until the task is done, so the fake server
        // living here can answer while apply() is still busy on the worker. Blocking this thread
        // instead would leave the request without an answer.
        QCoro::waitFor(runOffThread(pool, [&] { t.f.target.apply(u"\u266A Dreams"_s); }));
        QCOMPARE(t.f.graph.message(), u"\u266A Dreams"_s);
        // Makes the next call refresh its token too, so the refresh path is also run from the
        // worker.
        t.f.graph.expireAccessTokens();
        QCOMPARE(QCoro::waitFor(runOffThread(pool, [&] { return t.f.target.readCurrentStatus(); })),
                 std::optional(u"\u266A Dreams"_s));
    }

    void notSignedInIsSaidPlainly()
    {
        SimPlatform sim;
        GraphFixture f(sim);
        QCOMPARE(f.target.availability().kind(), TargetAvailability::Kind::needsRecovery);
        // The refusal comes before any traffic: the count below shows that no message request was
        // sent.
        const auto error = failureOf([&] { f.target.apply(u"x"_s); });
        QCOMPARE(error->kind(), GraphError::Kind::notSignedIn);
        QCOMPARE(f.requestsTo(FakeGraph::setMessagePath), 0);
    }

    void anExpiryFollowsTheClearAfterChoice_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expiry"); // invalid: none
        // A Wednesday in local time. The day and week limits below are local midnights too, so the
        // rows hold in any time zone.
        const QDateTime wednesday(QDate(2026, 12, 16), QTime(9, 30));
        QTest::newRow("never") << u"Never"_s << wednesday << QDateTime();
        // A custom choice yields no computed expiry, just like "Never".
        QTest::newRow("custom") << u"Custom"_s << wednesday << QDateTime();
        QTest::newRow("1 hour") << u"1 hour"_s << wednesday << wednesday.addSecs(3600);
        QTest::newRow("4 hours") << u"4 hours"_s << wednesday << wednesday.addSecs(4 * 3600);
        QTest::newRow("today") << u"Today"_s << wednesday << QDateTime(QDate(2026, 12, 17), QTime(0, 0));
        // The week ends at the midnight that begins Monday: from Wednesday the 16th that is the
        // 21st. The Sunday row, at 23:00 on the 20th, gets the same Monday, one hour away and not
        // eight days.
        QTest::newRow("this week") << u"This week"_s << wednesday << QDateTime(QDate(2026, 12, 21), QTime(0, 0));
        QTest::newRow("this week, on a Sunday") << u"This week"_s << QDateTime(QDate(2026, 12, 20), QTime(23, 0))
                                                << QDateTime(QDate(2026, 12, 21), QTime(0, 0));
    }

    void anExpiryFollowsTheClearAfterChoice()
    {
        QFETCH(QString, label);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expiry);
        const auto computed = GraphPresenceTarget::expiryFor(label, at(now));
        // Presence is compared first, so that a row without an expiry fails here if one is
        // computed, and the value is read only when there is one.
        QCOMPARE(computed.has_value(), expiry.isValid());
        if (computed)
            QCOMPARE(*computed, expiry.toUTC());
    }

    void theMessageCarriesItsExpiry()
    {
        TargetFixture t;
        t.f.target.setClearAfter(u"1 hour"_s);
        t.f.target.apply(u"\u266A Dreams"_s);
        // One hour is 3,600,000 ms on top of the simulated now. The text carries whole seconds and
        // no offset, because the zone travels in its own field.
        const QDateTime expected = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(t.sim.clock.now().time_since_epoch()).count()
                + 3600000,
            Qt::UTC);
        QCOMPARE(t.f.graph.expiry(),
                 std::optional(QJsonObject{{u"dateTime"_s, expected.toString(u"yyyy-MM-ddTHH:mm:ss"_s)},
                                           {u"timeZone"_s, u"UTC"_s}}));
        // Clearing sets no expiry.
        t.f.target.clearStatus();
        QCOMPARE(t.f.graph.expiry(), std::nullopt);
    }

    // The user's own message goes back with the expiry Graph showed for it, whatever the clear-after choice.
    void theUsersMessageComesBackWithItsExpiry()
    {
        TargetFixture t;
        t.f.graph.setMessage(u"In a meeting"_s);
        t.f.graph.setExpiry(QJsonObject{{u"dateTime"_s, u"2026-01-01T15:00:00.0000000"_s},
                                        {u"timeZone"_s, u"Pacific Standard Time"_s}});
        // Would give the restored message an expiry one hour ahead if restore() used the choice.
        t.f.target.setClearAfter(u"1 hour"_s);
        // This read has to come before apply(), which replaces both message and expiry on the
        // server. What restore() sends back can then only come from what was seen here.
        QCOMPARE(t.f.target.readCurrentStatus(), std::optional(u"In a meeting"_s));
        t.f.target.apply(u"\u266A Dreams"_s);
        t.f.target.restore(u"In a meeting"_s);
        QCOMPARE(t.f.graph.message(), u"In a meeting"_s);
        // Pacific Standard Time is eight hours behind UTC in January, so 15:00 there goes back as
        // 23:00 UTC, without the fraction of a second.
        QCOMPARE(t.f.graph.expiry(),
                 std::optional(QJsonObject{{u"dateTime"_s, u"2026-01-01T23:00:00"_s}, {u"timeZone"_s, u"UTC"_s}}));

        // A message that never expires comes back without an expiry.
        t.f.graph.setExpiry(QJsonObject{{u"dateTime"_s, u"9999-12-31T23:59:59.9999999"_s}, {u"timeZone"_s, u"UTC"_s}});
        // The last moment of the year 9999 is taken to mean no expiry. Reading again also replaces
        // the expiry remembered from the first round, which would otherwise be sent once more.
        QCOMPARE(t.f.target.readCurrentStatus(), std::optional(u"In a meeting"_s));
        t.f.target.apply(u"\u266A Dreams"_s);
        t.f.target.restore(u"In a meeting"_s);
        QCOMPARE(t.f.graph.expiry(), std::nullopt);
    }

    // Past its expiry the message would have ended by itself: nothing is given back.
    void aMessageWhoseExpiryHasPassedIsNotGivenBack()
    {
        TargetFixture t;
        t.f.graph.setMessage(u"Back at 3"_s);
        t.f.graph.setExpiry(QJsonObject{{u"dateTime"_s, u"2026-01-01T00:30:00Z"_s}, {u"timeZone"_s, u"UTC"_s}});
        QCOMPARE(t.f.target.readCurrentStatus(), std::optional(u"Back at 3"_s));
        t.f.target.apply(u"\u266A Dreams"_s);
        // Moves the clock on by 1800 seconds, after which the 00:30 expiry counts as passed.
        t.sim.clock.advance(30 * 60);
        t.f.target.restore(u"Back at 3"_s);
        // The song text is gone as well: restore() leaves the status empty instead of keeping what
        // apply() wrote.
        QCOMPARE(t.f.graph.message(), QString());
        QVERIFY(t.log.texts(u"graph"_s).join(u'\n').contains(u"expired at 2026-01-01T00:30:00Z"_s));
    }

    // An expiry in a zone no one knows is the user's message all the same.
    void anUnreadableExpiryKeepsTheMessage()
    {
        TargetFixture t;
        t.f.graph.setMessage(u"Lunch"_s);
        t.f.graph.setExpiry(
            QJsonObject{{u"dateTime"_s, u"2026-01-01T15:00:00"_s}, {u"timeZone"_s, u"Mars Standard Time"_s}});
        // A zone name that cannot be resolved does not make the read fail. Just the expiry is
        // lost, so the message goes back without one.
        QCOMPARE(t.f.target.readCurrentStatus(), std::optional(u"Lunch"_s));
        t.f.target.restore(u"Lunch"_s);
        QCOMPARE(t.f.graph.expiry(), std::nullopt);
    }

    void anExpiredTokenIsRefreshedOnce()
    {
        TargetFixture t;
        // The tokens expire on the server alone. The client learns of it from the refusal, which
        // is why the message path sees two requests: the refused one and the repeat with the new
        // token.
        t.f.graph.expireAccessTokens();
        t.f.target.apply(u"\u266A Dreams"_s);
        QCOMPARE(t.f.graph.message(), u"\u266A Dreams"_s);
        QCOMPARE(t.f.requestsTo(FakeGraph::tokenPath), 2); // the sign-in, and one refresh
        QCOMPARE(t.f.requestsTo(FakeGraph::setMessagePath), 2);
    }

    void aSecondRefusalAsksForANewSignIn()
    {
        TargetFixture t;
        const Answer refused = Answer::json(401, R"({"error":{"code":"InvalidAuthenticationToken","message":"no"}})");
        // One queued answer serves one request, so two are needed to refuse both the first attempt
        // and its repeat. The count of 2 at the end shows that no third attempt follows.
        t.f.graph.enqueue(FakeGraph::setMessagePath, refused);
        t.f.graph.enqueue(FakeGraph::setMessagePath, refused);
        const auto error = failureOf([&] { t.f.target.apply(u"x"_s); });
        QCOMPARE(error->kind(), GraphError::Kind::signInExpired);
        QCOMPARE(error->errorDescription(), u"Your Microsoft sign-in has expired. Sign in again to continue."_s);
        QCOMPARE(t.f.requestsTo(FakeGraph::setMessagePath), 2);
    }

    void aRefusedRefreshSignsOut()
    {
        TargetFixture t;
        t.f.graph.expireAccessTokens();
        // With the refresh token refused as well, nothing is left to renew the sign-in. The stored
        // item is then removed and the account counts as signed out, so a new sign-in is needed.
        t.f.graph.revokeRefreshTokens();
        QCOMPARE(failureOf([&] { t.f.target.readCurrentStatus(); })->kind(), GraphError::Kind::signInExpired);
        QVERIFY(!t.f.auth.isAuthorized());
        QCOMPARE(t.sim.secureItems.stored(MicrosoftAuth::keychainService(), MicrosoftAuth::keychainAccount()),
                 std::nullopt);
    }

    void aPersonalAccountIsToldWhyPlainly()
    {
        TargetFixture t;
        t.f.graph.enqueue(
            FakeGraph::setMessagePath,
            Answer::json(403,
                         R"({"error":{"code":"Forbidden","message":"This API is not supported for MSA accounts."}})"));
        // The error text puts Graph's own message first and then adds which kind of account and
        // permission is needed.
        const auto error = failureOf([&] { t.f.target.apply(u"x"_s); });
        QCOMPARE(error->kind(), GraphError::Kind::forbidden);
        QCOMPARE(
            error->errorDescription(),
            u"Microsoft Graph refused access to your status: This API is not supported for MSA accounts. Setting the "
            u"Teams status needs a work or school account with the Presence.ReadWrite permission; personal "
            u"Microsoft accounts are not supported."_s);
    }

    void aRequestToWaitIsHonoured_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("429") << 429;
        QTest::newRow("503") << 503;
    }

    void aRequestToWaitIsHonoured()
    {
        QFETCH(int, status);
        TargetFixture t;
        t.f.graph.enqueue(FakeGraph::presencePath, {status, {}, {{"Retry-After", "30"}}});
        QCOMPARE(failureOf([&] { t.f.target.readCurrentStatus(); })->kind(), GraphError::Kind::rateLimited);
        // The target does not sleep and try again by itself: one request went out, and the caller
        // got the error.
        QCOMPARE(t.f.requestsTo(FakeGraph::presencePath), 1);

        // At 29 of 30 seconds the wait still holds, and it covers the whole target: a refused read
        // also stops apply(), without a request being sent.
        t.sim.clock.advance(29);
        QCOMPARE(failureOf([&] { t.f.target.apply(u"x"_s); })->kind(), GraphError::Kind::rateLimited);
        QCOMPARE(t.f.target.availability().kind(), TargetAvailability::Kind::needsRecovery);
        QCOMPARE(t.f.graph.requests().size(), 3); // the sign-in's two, and the refused read

        // The thirtieth second ends the wait, so the limit itself is already allowed.
        t.sim.clock.advance(1);
        t.f.target.apply(u"x"_s);
        QCOMPARE(t.f.graph.message(), u"x"_s);
    }

    void otherFailuresSayWhatHappened()
    {
        TargetFixture t;
        t.f.graph.enqueue(FakeGraph::presencePath,
                          Answer::json(500, R"({"error":{"code":"InternalServerError","message":"boom"}})"));
        const auto serverError = failureOf([&] { t.f.target.readCurrentStatus(); });
        QCOMPARE(serverError->errorDescription(), u"Microsoft Graph returned an error (500): boom."_s);

        // Valid JSON with status 200, but the content is a number where text is expected. It is
        // reported as malformed and not turned into "7".
        t.f.graph.enqueue(FakeGraph::presencePath, Answer::json(200, R"({"statusMessage":{"message":{"content":7}}})"));
        QCOMPARE(failureOf([&] { t.f.target.readCurrentStatus(); })->kind(), GraphError::Kind::malformedAnswer);

        // Shares the valid sign-in but points at a port where nothing is expected to listen, so
        // the failure comes from the connection and not from the account.
        GraphPresenceTarget unreachable(t.f.auth, t.sim.clock, QUrl(u"http://127.0.0.1:1"_s));
        QCOMPARE(failureOf([&] { unreachable.readCurrentStatus(); })->kind(), GraphError::Kind::network);
    }
};

// A QCoreApplication is enough for sockets and timers, so the test needs no display. The include
// below brings in the moc output for the Q_OBJECT class defined in this source.
QTEST_GUILESS_MAIN(GraphPresenceTargetTest)
#include "tst_graphpresencetarget.moc"
