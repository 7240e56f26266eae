// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/common/Cancelled.h"
#include "core/log/Log.h"
#include "core/oauth/HttpClient.h"
#include "core/presence/PresenceSourceError.h"
#include "core/spotify/SpotifyWebAPISource.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SpotifyWebFixture.h"

#include <QTemporaryFile>
#include <QTest>
#include <unistd.h>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Answer = FakeSpotify::Answer;
using Presence = std::optional<TrackPresence>;
// Qt Test stores data columns through Qt's meta-type system, so the two optional types used as
// columns in the first test are declared to it here.
Q_DECLARE_METATYPE(Presence)
Q_DECLARE_METATYPE(std::optional<PresenceSourceError>)

namespace {

// The player endpoint. Answers are queued for this path and requests are counted on it, so token
// traffic to /api/token never enters the counts.
const QString playerPath = u"/v1/me/player/currently-playing"_s;

// A signed-in source talking to a local fake server on a simulated clock. The declaration order
// matters: web is built from sim, and source from web.auth, sim.clock and the server's URL.
// Destruction runs in reverse, so the source goes before what it was built from.
struct SourceFixture {
    SimPlatform sim;
    LogCapture log;
    SpotifyWebFixture web{sim};
    SpotifyWebAPISource source{web.auth, sim.clock, web.spotify.url()};

    // Waits for the sign-in to finish, so every test starts with one issued access token, the one
    // numbered 1 in the Bearer header.
    SourceFixture() { QCoro::waitFor(web.auth.authorize(SpotifyAuth::signInTimeout)); }

    // Blocks until the coroutine ends. The empty stop token has no stop state, so a fetch made
    // this way cannot be cancelled.
    Presence fetch() { return QCoro::waitFor(source.fetch({})); }
    // Hands back the expected error as a value, so that a test can compare it with QCOMPARE
    // instead of catching an exception.
    std::optional<PresenceSourceError> failure() { return failureOf<PresenceSourceError>(source.fetch({})); }
    qsizetype playerRequests() const { return web.spotify.requests(playerPath).size(); }
};

// Builds a player answer around one fixed item. The extra text is pasted in front of "item", so it
// must be empty or a run of JSON members that ends in a comma.
QByteArray track(const QByteArray &extra = R"("is_playing":true,"currently_playing_type":"track",)")
{
    return "{" + extra
        + R"("item":{"id":"4iV5W9uYEdYUVa79Axb7Rh","name":"Dreams","artists":[{"name":"Fleetwood Mac"},{"name":"Stevie Nicks"}],"album":{"name":"Rumours"}}})";
}

// What the source must make of the default track() body. The two have to be changed together.
const TrackPresence dreams{
    u"Dreams"_s, {u"Fleetwood Mac"_s, u"Stevie Nicks"_s}, u"Rumours"_s, true, u"4iV5W9uYEdYUVa79Axb7Rh"_s};

} // namespace

// Drives the source against the fake server and checks the presence or error that comes out, and
// also how many requests and tokens it took. The request counts matter as much as the results:
// they show when a fetch is repeated after a refresh and when it is refused without touching the
// network. Sign-in happens in the fixture, and time moves only when a test advances the simulated
// clock.
class SpotifyWebAPISourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty presence without an error means that nothing can be shown. A 200 with an unusable
    // body belongs there just like a 204, while the 4xx and 5xx rows are errors. Rows with an
    // error leave the presence column empty, because the test does not read it for them.
    void answersMapToAPresenceOrAnError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Presence>("presence");
        QTest::addColumn<std::optional<PresenceSourceError>>("error");
        using E = PresenceSourceError;
        const auto none = std::optional<E>();

        // A missing is_playing counts as paused, and a missing currently_playing_type still counts
        // as a track. The row built from track("") expects both.
        TrackPresence paused = dreams;
        paused.isPlaying = false;
        // The name is the one part an item must have: absent artists become an empty list, and an
        // absent album and a null id become nullopt.
        TrackPresence bare{u"Intro"_s, {}, std::nullopt, true, std::nullopt};

        QTest::newRow("playing track") << 200 << track() << Presence(dreams) << none;
        QTest::newRow("no type, is_playing absent") << 200 << track("") << Presence(paused) << none;
        QTest::newRow("bare item") << 200 << QByteArray(R"({"is_playing":true,"item":{"name":"Intro","id":null}})")
                                   << Presence(bare) << none;
        // The item here is as complete as in the playing row, so the type alone must rule it out.
        QTest::newRow("episode") << 200 << track(R"("is_playing":true,"currently_playing_type":"episode",)")
                                 << Presence() << none;
        QTest::newRow("ad without item") << 200
                                         << QByteArray(
                                                R"({"is_playing":true,"currently_playing_type":"ad","item":null})")
                                         << Presence() << none;
        QTest::newRow("item without name") << 200 << QByteArray(R"({"item":{"id":"x"}})") << Presence() << none;
        // One nameless artist discards the whole item and not just that artist, unlike the bare
        // item above, which has no artists member and is accepted.
        QTest::newRow("artist without name")
            << 200 << QByteArray(R"({"item":{"name":"x","artists":[{}]}})") << Presence() << none;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << Presence() << none;
        QTest::newRow("JSON of another shape") << 200 << QByteArray(R"([{"item":1}])") << Presence() << none;
        // 50 * 1024 * 1024 is 52,428,800 blanks, which hold no JSON value. A body of this size
        // must still end in an empty presence rather than an error.
        QTest::newRow("50 MB") << 200 << QByteArray(50 * 1024 * 1024, ' ') << Presence() << none;
        QTest::newRow("no playback") << 204 << QByteArray() << Presence() << none;
        // Without a message from the server the error carries the text "forbidden"; the next row
        // shows the server's own wording taking its place.
        QTest::newRow("403 without body")
            << 403 << QByteArray() << Presence() << std::optional(E::permissionsMissing(u"forbidden"_s));
        QTest::newRow("403 with message")
            << 403 << QByteArray(R"({"error":{"status":403,"message":"Player command failed"}})") << Presence()
            << std::optional(E::permissionsMissing(u"Player command failed"_s));
        // A 401 usually stands for a stale token and leads to a refresh. This message must be told
        // apart from that, or the result would be authorizationExpired.
        QTest::newRow("401 naming a permission")
            << 401 << QByteArray(R"({"error":{"status":401,"message":"Permissions missing"}})") << Presence()
            << std::optional(E::permissionsMissing(u"Permissions missing"_s));
        QTest::newRow("503 with message")
            << 503 << QByteArray(R"({"error":{"status":503,"message":"Service unavailable"}})") << Presence()
            << std::optional(E::serviceError(503, u"Service unavailable"_s));
        QTest::newRow("503 without envelope")
            << 503 << QByteArray("oops") << Presence() << std::optional(E::serviceError(503, std::nullopt));
        // A message that is a number is dropped and not turned into the text "5"; the status code
        // is still reported.
        QTest::newRow("envelope of the wrong shape") << 500 << QByteArray(R"({"error":{"message":5}})") << Presence()
                                                     << std::optional(E::serviceError(500, std::nullopt));
    }

    void answersMapToAPresenceOrAnError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<PresenceSourceError>, error);
        SourceFixture f;
        f.web.spotify.setPlaying(Answer::json(status, body));
        if (error) {
            QCOMPARE(f.failure(), error);
        } else {
            // QTEST compares with the named column of the current row, so presence needs no QFETCH
            // of its own.
            QTEST(f.fetch(), "presence");
        }
        // Holds for error rows too: whatever the answer, the request carried the token from
        // sign-in, used GET and had no query.
        const auto request = f.web.spotify.requests(playerPath).constFirst();
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer BQ-access-1-Xy7"));
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(request.query.isEmpty());
    }

    // A 401 leads to one refresh and one repeat within the same fetch. The caller sees an error
    // only if the repeat is refused as well.
    void anExpiredTokenIsRefreshedOnceAndTriedAgain()
    {
        SourceFixture f;
        f.web.spotify.setPlaying(Answer::json(200, track()));
        // The server now refuses the token although the simulated clock has not moved, so the
        // source learns of it only from the 401.
        f.web.spotify.expireAccessTokens();
        QCOMPARE(f.fetch(), Presence(dreams));
        // One refused request and one repeat, the latter with the second token.
        QCOMPARE(f.playerRequests(), 2);
        QCOMPARE(f.web.spotify.requests(playerPath).last().headers.value("authorization"),
                 QByteArray("Bearer BQ-access-2-Xy7"));

        // Refused again after the refresh: final, no third request.
        f.web.spotify.enqueue(playerPath,
                              Answer::json(401, R"({"error":{"status":401,"message":"The access token expired"}})"));
        f.web.spotify.enqueue(playerPath,
                              Answer::json(401, R"({"error":{"status":401,"message":"Invalid access token"}})"));
        QCOMPARE(f.failure(), PresenceSourceError::authorizationExpired());
        QCOMPARE(f.playerRequests(), 4);
        // Sign-in issued the first token and each of the two fetches refreshed once: 1 + 1 + 1 =
        // 3.
        QCOMPARE(f.web.spotify.tokensIssued(), 3);
    }

    // When the refresh itself is refused the session is over. The first fetch reports
    // authorizationExpired, later ones notAuthorized, and these fail before a request is sent, so
    // the count stays at 1.
    void aRejectedRefreshEndsTheSession()
    {
        SourceFixture f;
        f.web.spotify.expireAccessTokens();
        f.web.spotify.revokeRefreshTokens();
        QCOMPARE(f.failure(), PresenceSourceError::authorizationExpired());
        QVERIFY(!f.source.isAuthorized());
        QCOMPARE(f.failure(), PresenceSourceError::notAuthorized());
        QCOMPARE(f.playerRequests(), 1);
    }

    // While a limit runs, a fetch fails locally with the seconds that remain: 30 at first, then 20
    // after 10 s, with still only one request on the server.
    void aRateLimitKeepsTheSourceQuietUntilItPasses()
    {
        SourceFixture f;
        f.web.spotify.enqueue(playerPath, {429, {}, {{"Retry-After", "30"}}});
        QCOMPARE(f.failure(), PresenceSourceError::rateLimited(30));
        QCOMPARE(f.log.texts(u"spotify"_s), QStringList{u"rate limited by Spotify; backing off 30s"_s});

        f.sim.clock.advance(10);
        QCOMPARE(f.failure(), PresenceSourceError::rateLimited(20));
        QCOMPARE(f.playerRequests(), 1);

        // 10 + 20 s is exactly the end of the limit, and at that moment the source may ask again.
        f.sim.clock.advance(20);
        f.web.spotify.setPlaying(Answer::json(204, {}));
        QCOMPARE(f.fetch(), Presence());
        QCOMPARE(f.source.rateLimitedUntil(), std::nullopt);
        QCOMPARE(f.playerRequests(), 2);
    }

    // Qt can parse "inf" as a number, and a wait of that length would never end. The wait is
    // capped at longestBackOff, 3600 s by the log line, and a fetch succeeds once that time has
    // passed.
    void anAbsurdRetryAfterStillEnds()
    {
        SourceFixture f;
        f.web.spotify.enqueue(playerPath, {429, {}, {{"Retry-After", "inf"}}});
        QCOMPARE(f.failure(), PresenceSourceError::rateLimited(HttpClient::longestBackOff));
        QCOMPARE(f.log.texts(u"spotify"_s), QStringList{u"rate limited by Spotify; backing off 3600s"_s});
        f.sim.clock.advance(HttpClient::longestBackOff);
        f.web.spotify.setPlaying(Answer::json(200, track()));
        QCOMPARE(f.fetch(), Presence(dreams));
    }

    void failuresBeforeAnyAnswer()
    {
        // No authorize() call here, so the fetch must fail before any request, even one for a
        // token, reaches the server.
        SimPlatform sim;
        SpotifyWebFixture web(sim);
        SpotifyWebAPISource signedOut(web.auth, sim.clock, web.spotify.url());
        QCOMPARE(failureOf<PresenceSourceError>(signedOut.fetch({})), PresenceSourceError::notAuthorized());
        QCOMPARE(web.spotify.requests().size(), 0);

        SourceFixture f;
        // Borrows the signed-in auth of the fixture, so that the unused port is the only reason to
        // fail. Just the kind is compared, not the details of the network error.
        SpotifyWebAPISource unreachable(f.web.auth, f.sim.clock,
                                        QUrl(u"http://127.0.0.1:"_s + QString::number(SpotifyWebFixture::freePort())));
        const auto error = failureOf<PresenceSourceError>(unreachable.fetch({}));
        QVERIFY(error);
        QCOMPARE(error->kind(), PresenceSourceError::Kind::network);

        // A stop requested while the request is out cancels it; that is no failure.
        std::stop_source stop;
        // No event loop runs between starting the fetch and requesting the stop, so no answer has
        // been handled by then.
        auto fetching = f.source.fetch(stop.get_token());
        stop.request_stop();
        QVERIFY(failureOf<Cancelled>(std::move(fetching)));
    }

    // Sign-in, refresh and reads with debug logging on: no token, code, state or
    // verifier may reach a log line or standard error.
    void noSecretReachesALogOrStandardError()
    {
        // Switched on before the fixture exists, so that the sign-in is logged in debug mode too.
        Log::setDebugEnabled(true);
        QTemporaryFile standardError;
        QVERIFY(standardError.open());
        // Redirects the descriptor itself, so output that bypasses the log goes to the temporary
        // file as well. The duplicate is the only way back to the real standard error.
        const int savedStandardError = dup(STDERR_FILENO);
        dup2(standardError.handle(), STDERR_FILENO);
        QStringList logged;
        QStringList secrets;
        {
            // The fixture lives in its own block so that its destructors also run while standard
            // error is redirected.
            SourceFixture f;
            f.web.spotify.setPlaying(Answer::json(200, track()));
            f.fetch();
            f.web.spotify.expireAccessTokens();
            f.fetch();
            // An hour outlives the access token, so this fetch gets the third pair. The next hour
            // ends in a failure, as the refresh token is revoked by then, and adds no pair.
            f.sim.clock.advance(3600);
            f.fetch();
            f.web.spotify.revokeRefreshTokens();
            f.sim.clock.advance(3600);
            f.failure();

            // The secrets and log lines are copied out now because they go away with the fixture.
            secrets = f.web.spotify.secretsIssued();
            const auto exchange = f.web.spotify.requests(u"/api/token"_s).constFirst().form();
            secrets << exchange.queryItemValue(u"code"_s) << exchange.queryItemValue(u"code_verifier"_s);
            secrets << QUrlQuery(f.sim.desktop.openedURLs().constFirst()).queryItemValue(u"state"_s);
            for (const auto &entry : f.log.entries())
                logged << entry.text;
            for (const auto &line : f.log.standardErrorLines())
                logged << QString::fromUtf8(line);
        }
        // Text still buffered by stdio would otherwise be written to the real standard error after
        // the next line.
        fflush(stderr);
        dup2(savedStandardError, STDERR_FILENO);
        close(savedStandardError);
        Log::setDebugEnabled(false);
        logged << QString::fromUtf8(standardError.readAll());

        QCOMPARE(secrets.size(), 9); // three pairs of tokens, the code, the verifier, the state
        // Proves that logging was captured at all. With an empty log the search below would pass
        // without checking anything.
        QVERIFY(logged.join(u'\n').contains(u"refreshing Spotify access token"_s));
        for (const QString &secret : std::as_const(secrets)) {
            // Every string contains the empty string, so a secret that was not found would
            // otherwise show up as a leak.
            QVERIFY(!secret.isEmpty());
            for (const QString &line : std::as_const(logged))
                QVERIFY2(!line.contains(secret), "a secret was logged");
        }
    }

    void describesItself()
    {
        SourceFixture f;
        QCOMPARE(f.source.displayName(), u"Spotify Web API"_s);
        QVERIFY(f.source.requiresAuthorization());
        QVERIFY(f.source.isAuthorized());
    }
};

// Runs on QCoreApplication, which gives the coroutines an event loop without needing a display.
QTEST_GUILESS_MAIN(SpotifyWebAPISourceTest)
#include "tst_spotifywebapisource.moc"
