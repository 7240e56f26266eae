// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/common/DecodingError.h"
#include "core/common/NetworkError.h"
#include "core/oauth/ServiceHosts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/SpotifyWebFixture.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using AuthError = OAuthSignInError;
// Exercises SpotifyAuth against a fake server, a fake browser, a virtual clock and an in-memory
// secret store, joined in AuthFixture. authorize opens the sign-in URL, the browser comes back to
// a local port with a code, the code is exchanged at /api/token, and the tokens are kept in memory
// and in the store. primeFromKeychain loads them from the store again, and validAccessToken hands
// out the token or refreshes it first. Server answers and store failures have to be set up before
// the call that meets them.
const QString spotify = SpotifyAuth::providerName();
using Answer = FakeSpotify::Answer;
using Op = InMemorySecureItems::Operation;

namespace {

// Everything one test needs. web is built on sim, so sim has to come first; members are destroyed
// in reverse, which takes web down while sim still exists. log starts before web and so also sees
// lines from its construction.
struct AuthFixture {
    SimPlatform sim;
    LogCapture log;
    SpotifyWebFixture web{sim};

    // waitFor runs an event loop until the task is finished, so the browser and the server can
    // answer in the meantime.
    void signIn() { QCoro::waitFor(web.auth.authorize(SpotifyAuth::signInTimeout)); }
    // Returns the raw item past SpotifyAuth's own copy, or nothing when no item is stored, so a
    // test can tell whether the store was really written.
    std::optional<QByteArray> storedItem() const
    {
        return sim.secureItems.stored(SpotifyAuth::keychainService(), SpotifyAuth::keychainAccount());
    }
    // Writes through a separate KeychainStore. web.auth does not notice until primeFromKeychain is
    // called.
    void store(const SpotifyAuth::Tokens &tokens)
    {
        KeychainStore(sim.secureItems, SpotifyAuth::keychainService()).setValue(tokens, SpotifyAuth::keychainAccount());
    }
    // Counts from the virtual clock, so 0 means expiring now and a negative number already
    // expired. The scope is the one sign-in asks for.
    SpotifyAuth::Tokens tokensExpiringIn(double seconds) const
    {
        return {u"BQ-old-access"_s, u"AQ-old-refresh"_s, addSeconds(sim.clock.now(), seconds),
                u"user-read-currently-playing"_s};
    }
};

// The base64url alphabet without padding; a "+", "/" or "=" makes the match fail, as does an empty
// text.
const QRegularExpression urlSafe(u"^[A-Za-z0-9_-]+$"_s);

} // namespace

class SpotifyAuthTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signsInThroughTheBrowserAndKeepsTheTokens()
    {
        AuthFixture f;
        f.signIn();

        // The authorize URL: its query in order, a fresh state and challenge.
        QCOMPARE(f.sim.desktop.openedURLs().size(), 1);
        const QUrl opened = f.sim.desktop.openedURLs().constFirst();
        QCOMPARE(opened.path(), u"/authorize"_s);
        const auto items = QUrlQuery(opened).queryItems(QUrl::FullyDecoded);
        QStringList names;
        for (const auto &item : items)
            names << item.first;
        QCOMPARE(names,
                 (QStringList{u"response_type"_s, u"client_id"_s, u"scope"_s, u"redirect_uri"_s, u"state"_s,
                              u"code_challenge_method"_s, u"code_challenge"_s}));
        QCOMPARE(items[0].second, u"code"_s);
        QCOMPARE(items[1].second, u"test-client"_s);
        QCOMPARE(items[2].second, u"user-read-currently-playing"_s);
        QCOMPARE(items[3].second, f.web.auth.configuration().redirectURI.toString());
        QCOMPARE(items[4].second.size(), 22);
        QVERIFY(urlSafe.match(items[4].second).hasMatch());
        QCOMPARE(items[5].second, u"S256"_s);
        // S256 sends a SHA-256 digest: 32 bytes are 256 bits, and at six bits a character that
        // takes 43 without padding.
        QCOMPARE(items[6].second.size(), 43);
        QVERIFY(opened.toString(QUrl::FullyEncoded).contains(u"redirect_uri=http://127.0.0.1:"_s));

        // The code exchange: its form, and a verifier the fake checked against the challenge.
        const auto exchanges = f.web.spotify.requests(u"/api/token"_s);
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(exchanges[0].headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        const QUrlQuery form = exchanges[0].form();
        QCOMPARE(form.queryItemValue(u"grant_type"_s), u"authorization_code"_s);
        QCOMPARE(form.queryItemValue(u"code"_s), u"AQ-code-1-Qm3"_s);
        QCOMPARE(form.queryItemValue(u"client_id"_s), u"test-client"_s);
        // The exchange has to repeat the redirect address of the authorize URL. Both sides are
        // fully decoded, since the form may carry it percent-encoded.
        QCOMPARE(form.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded), items[3].second);
        const QString verifier = form.queryItemValue(u"code_verifier"_s);
        QCOMPARE(verifier.size(), 86);
        QVERIFY(urlSafe.match(verifier).hasMatch());

        QVERIFY(f.web.auth.isAuthorized());
        QVERIFY(f.web.auth.hasAllRequiredScopes());
        QCOMPARE(QCoro::waitFor(f.web.auth.validAccessToken()), u"BQ-access-1-Xy7"_s);
        const QJsonObject stored = QJsonDocument::fromJson(*f.storedItem()).object();
        // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about
        // the order of writing.
        QCOMPARE(stored.keys(), (QStringList{u"accessToken"_s, u"expiresAt"_s, u"refreshToken"_s, u"scope"_s}));
        // Seconds since 1 January 2001: the virtual clock starts on 1 January 2026, plus an hour.
        QCOMPARE(stored.value(u"expiresAt"_s).toDouble(), 1767225600.0 - 978307200.0 + 3600);
        // The whole list is compared, which also shows that the token itself stays out of this
        // log: "BQ-access-1-Xy7" appears only as its length, 15.
        QCOMPARE(f.log.texts(u"oauth"_s),
                 (QStringList{u"starting Spotify authorization (scopes: user-read-currently-playing)"_s,
                              u"Spotify authorized; access token <15 chars>, expires in 3600s"_s}));

        // The browser ends on the page, and the server is gone.
        QTRY_COMPARE(f.web.browser.lastStatus(), 200);
        QVERIFY(f.web.browser.lastPage().contains("Spotify connected."));
        auto probe = sendRaw(quint16(f.web.auth.configuration().redirectURI.port()), "GET /callback HTTP/1.1\r\n\r\n");
        QCOMPARE(awaitAnswer(probe), QByteArray("refused"));
    }

    void eachSignInHasItsOwnSecrets()
    {
        AuthFixture f;
        f.signIn();
        f.signIn();
        const auto urls = f.sim.desktop.openedURLs();
        QCOMPARE(urls.size(), 2);
        const auto state = [](const QUrl &url) { return QUrlQuery(url).queryItemValue(u"state"_s); };
        const auto challenge = [](const QUrl &url) { return QUrlQuery(url).queryItemValue(u"code_challenge"_s); };
        QVERIFY(state(urls[0]) != state(urls[1]));
        QVERIFY(challenge(urls[0]) != challenge(urls[1]));
    }

    void theCallbackIsJudged_data()
    {
        QTest::addColumn<QString>("callback"); // with STATE standing for the real state
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("logsMismatch");
        QTest::newRow("user declined, no state") << u"error=access_denied"_s << int(AuthError::Kind::cancelled)
                                                 << u"Spotify sign-in was cancelled."_s << false;
        // An error in the answer is judged before the state: the forged state neither changes the
        // outcome nor is logged.
        QTest::newRow("other error, wrong state")
            << u"error=server_error&state=forged"_s << int(AuthError::Kind::denied)
            << u"Spotify sign-in was declined (server_error)."_s << false;
        QTest::newRow("wrong state") << u"code=abc&state=forged"_s << int(AuthError::Kind::stateMismatch)
                                     << u"Spotify sign-in failed a security check and was aborted."_s << true;
        // The real state with one more character. Matching the beginning is not enough.
        QTest::newRow("state differing in one character")
            << u"code=abc&state=STATE!"_s << int(AuthError::Kind::stateMismatch)
            << u"Spotify sign-in failed a security check and was aborted."_s << true;
        QTest::newRow("no state") << u"code=abc"_s << int(AuthError::Kind::stateMismatch)
                                  << u"Spotify sign-in failed a security check and was aborted."_s << true;
        QTest::newRow("right state, no code")
            << u"state=STATE"_s << int(AuthError::Kind::cancelled) << u"Spotify sign-in was cancelled."_s << false;
    }

    void theCallbackIsJudged()
    {
        QFETCH(QString, callback);
        QFETCH(int, kind);
        AuthFixture f;
        // STATE is known only once the authorize request arrives, so it is filled in here. replace
        // changes the text in place, and query is a copy because the captured callback is const in
        // this lambda.
        f.web.spotify.setAuthorizeAnswer([callback](const QUrlQuery &authorize) {
            QString query = callback;
            return QUrlQuery(query.replace(u"STATE"_s, authorize.queryItemValue(u"state"_s)));
        });
        const auto error = failureOf<AuthError>(f.web.auth.authorize(SpotifyAuth::signInTimeout));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QTEST(error->errorDescription(), "description");
        QFETCH(bool, logsMismatch);
        QCOMPARE(f.log.texts(u"oauth"_s).contains(u"authorization state mismatch \u2014 possible CSRF, aborting"_s),
                 logsMismatch);
        QCOMPARE(f.web.spotify.requests(u"/api/token"_s).size(), 0);
        QVERIFY(!f.web.auth.isAuthorized());
    }

    void signInFailsEarlyWithoutClientOrPort()
    {
        {
            SimPlatform sim;
            SpotifyWebFixture web(sim, QString());
            QCOMPARE(failureOf<AuthError>(web.auth.authorize(180)), AuthError::notConfigured(spotify));
            QVERIFY(sim.desktop.openedURLs().isEmpty());
        }
        AuthFixture f;
        QTcpServer squatter;
        // The port has to be taken before authorize runs. The sign-in opens its local port before
        // the browser, so the user is not sent to a page whose answer could not arrive.
        QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(f.web.auth.configuration().redirectURI.port())));
        const auto error = failureOf<AuthError>(f.web.auth.authorize(180));
        QCOMPARE(error, AuthError::portUnavailable(spotify, squatter.serverPort()));
        QVERIFY(f.sim.desktop.openedURLs().isEmpty());
    }

    void anAbandonedSignInEndsByTheClockOrByCancelling()
    {
        AuthFixture f;
        f.web.browser.setIgnoresURLs(true);
        std::optional<AuthError> error;
        // The captures live in the lambda object, not in the coroutine, so attempt has to stay in
        // scope until both runs have ended. The stop token is a parameter and is copied into the
        // coroutine.
        auto attempt = [&](std::stop_token stop) -> QCoro::Task<> {
            try {
                auto authorized = f.web.auth.authorize(SpotifyAuth::signInTimeout, stop);
                co_await authorized;
            } catch (const AuthError &failure) {
                error = failure;
            }
        };
        // The task starts at once and runs on after the returned object is dropped; the default
        // token can never ask it to stop.
        attempt({});
        // Waiting for the URL makes sure the attempt is under way before the clock moves;
        // otherwise the deadline could be set from the later time.
        QTRY_COMPARE(f.sim.desktop.openedURLs().size(), 1);
        f.sim.clock.advance(179);
        // Gives a timeout that came too early the chance to show up, so that !error at 179 seconds
        // means something. One more second completes the 180.
        QCoreApplication::processEvents();
        QVERIFY(!error);
        f.sim.clock.advance(1);
        QTRY_COMPARE(error, std::optional(AuthError::timedOut(spotify)));

        // Cleared so that the first attempt's timeout cannot pass for the result of the second.
        error.reset();
        std::stop_source stop;
        attempt(stop.get_token());
        stop.request_stop();
        QTRY_COMPARE(error, std::optional(AuthError::cancelled(spotify)));
        QVERIFY(!f.web.auth.isAuthorized());
    }

    // An unlock prompt left open does not hold the sign-in: the user can stop waiting and stay
    // connected for this run, and a store that answers later keeps the sign-in after all.
    void aSecretStorePromptIsWaitedForUntilCancelled()
    {
        AuthFixture f;
        // From here on a write to the store waits for an answer, so the sign-in gets its tokens
        // but cannot finish keeping them.
        f.sim.secureItems.openPrompt();
        std::stop_source stop;
        bool keeping = false;
        bool done = false;
        auto attempt = [&]() -> QCoro::Task<> {
            auto authorized =
                f.web.auth.authorize(SpotifyAuth::signInTimeout, stop.get_token(), [&] { keeping = true; });
            co_await authorized;
            done = true;
        };
        attempt();
        QTRY_VERIFY(keeping);
        QTRY_COMPARE(f.web.browser.lastStatus(), 200);
        QVERIFY(f.web.browser.lastPage().contains("Spotify connected."));
        QVERIFY(f.web.auth.isAuthorized());
        // The tokens are usable and the browser has its page, yet the task is still waiting for
        // the store.
        QVERIFY(!done);

        // Stopping at this point does not throw as it does before the callback: the sign-in has
        // succeeded, and only the wait for the store is given up, so done is reached.
        stop.request_stop();
        QTRY_VERIFY(done);
        QCOMPARE(f.web.auth.storeFailure(), std::optional(u"the wait for it was cancelled"_s));
        QVERIFY(!f.storedItem());

        f.sim.secureItems.answerPrompt();
        // The write outlives the task that started it. Once it goes through, the recorded failure
        // is cleared.
        QTRY_COMPARE(f.web.auth.storeFailure(), std::nullopt);
        QVERIFY(f.storedItem());
    }

    void tokenEndpointFailuresCarryTheirMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("error only") << 400 << QByteArray(R"({"error":"invalid_client"})") << u"invalid_client"_s
                                    << u"token endpoint returned 400: invalid_client"_s;
        QTest::newRow("description wins")
            << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Bad code"})") << u"Bad code"_s
            << u"token endpoint returned 400: Bad code"_s;
        QTest::newRow("not JSON") << 502 << QByteArray("<html>Bad gateway</html>") << u"HTTP 502"_s
                                  << u"token endpoint returned 502: HTTP 502"_s;
        // Valid JSON without fields is logged with a dash, while the user sees the status.
        QTest::newRow("JSON without a message")
            << 400 << QByteArray("{}") << u"HTTP 400"_s << u"token endpoint returned 400: -"_s;
        // The number does not decode as a text, so the whole body is treated like one that is not
        // JSON: log and message both fall back to the status.
        QTest::newRow("error of the wrong type")
            << 400 << QByteArray(R"({"error":7})") << u"HTTP 400"_s << u"token endpoint returned 400: HTTP 400"_s;
        // Status 200, but a first sign-in cannot go on without a refresh token. No endpoint error
        // is logged, so the last column is empty.
        QTest::newRow("no refresh token") << 200 << QByteArray(R"({"access_token":"a","expires_in":3600})")
                                          << u"no refresh token returned"_s << QString();
    }

    void tokenEndpointFailuresCarryTheirMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        AuthFixture f;
        f.web.spotify.enqueue(u"/api/token"_s, Answer::json(status, body));
        QCOMPARE(failureOf<AuthError>(f.web.auth.authorize(180)), AuthError::tokenExchangeFailed(spotify, message));
        QCOMPARE(AuthError::tokenExchangeFailed(spotify, message).errorDescription(),
                 u"Spotify rejected the sign-in: "_s + message);
        const QStringList errors = f.log.texts(u"oauth"_s).filter(u"token endpoint"_s);
        QCOMPARE(errors, logged.isEmpty() ? QStringList() : QStringList{logged});
        QVERIFY(!f.web.auth.isAuthorized());
        QCOMPARE(f.storedItem(), std::nullopt);
        // The browser's page waited for the exchange, and says it failed.
        QTRY_COMPARE(f.web.browser.lastStatus(), 200);
        const QString page = QString::fromUtf8(f.web.browser.lastPage());
        QVERIFY2(page.contains(u"Spotify not connected: Spotify rejected the sign-in: "_s + message.toHtmlEscaped()),
                 qPrintable(page));
        // The failure page says "Spotify not connected", which does not contain this text, so the
        // check can tell the pages apart.
        QVERIFY(!page.contains(u"Spotify connected"_s));
    }

    void unreadableSuccessBodiesFailToDecode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("not json");
        QTest::newRow("expires_in as text")
            << QByteArray(R"({"access_token":"a","expires_in":"3600","refresh_token":"r"})");
        QTest::newRow("no access token") << QByteArray(R"({"expires_in":3600,"refresh_token":"r"})");
        // 52,428,800 opening braces: a huge body has to end in the same decoding error as a short
        // one.
        QTest::newRow("50 MB") << QByteArray(50 * 1024 * 1024, '{');
    }

    void unreadableSuccessBodiesFailToDecode()
    {
        QFETCH(QByteArray, body);
        AuthFixture f;
        f.web.spotify.enqueue(u"/api/token"_s, Answer::json(200, body));
        QVERIFY(failureOf<DecodingError>(f.web.auth.authorize(180)));
        QVERIFY(!f.web.auth.isAuthorized());
    }

    void expiryStaysInRange_data()
    {
        QTest::addColumn<QByteArray>("expiresIn");
        QTest::addColumn<double>("lifetime");
        QTest::newRow("negative") << QByteArray("-5") << 0.0;
        // 366 days are 31,622,400 seconds, the longest lifetime accepted; a larger number is cut
        // to this, and a negative one to 0.
        QTest::newRow("absurd") << QByteArray("1e300") << 366.0 * 24 * 3600;
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999") << 366.0 * 24 * 3600;
    }

    void expiryStaysInRange()
    {
        QFETCH(QByteArray, expiresIn);
        AuthFixture f;
        // The number is pasted into the JSON as written, so 1e300 and the long integer arrive in
        // exactly that form.
        f.web.spotify.enqueue(
            u"/api/token"_s,
            Answer::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":)" + expiresIn + "}"));
        f.signIn();
        const auto stored = KeychainStore(f.sim.secureItems, SpotifyAuth::keychainService())
                                .value<SpotifyAuth::Tokens>(SpotifyAuth::keychainAccount());
        QVERIFY(stored);
        // The virtual clock stands still during the sign-in, so the difference is exactly the
        // lifetime that was stored.
        QTEST(secondsBetween(f.sim.clock.now(), stored->expiresAt), "lifetime");
    }

    void validTokenRefreshesAMinuteBeforeExpiry_data()
    {
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("61 s left") << 61.0 << false;
        // The limit itself counts as too late: with 60 seconds left a refresh is made, with 61 it
        // is not.
        QTest::newRow("60 s left") << 60.0 << true;
        QTest::newRow("59 s left") << 59.0 << true;
        QTest::newRow("long expired") << -3600.0 << true;
    }

    void validTokenRefreshesAMinuteBeforeExpiry()
    {
        QFETCH(double, expiresIn);
        QFETCH(bool, refreshes);
        AuthFixture f;
        f.store(f.tokensExpiringIn(expiresIn));
        f.web.auth.primeFromKeychain();
        f.web.spotify.enqueue(u"/api/token"_s, Answer::json(200, R"({"access_token":"BQ-new","expires_in":3600})"));
        const QString token = QCoro::waitFor(f.web.auth.validAccessToken());
        QCOMPARE(token, refreshes ? u"BQ-new"_s : u"BQ-old-access"_s);
        QCOMPARE(f.web.spotify.requests(u"/api/token"_s).size(), refreshes ? 1 : 0);
        if (!refreshes)
            return;
        const QUrlQuery form = f.web.spotify.requests(u"/api/token"_s).constFirst().form();
        QCOMPARE(form.queryItemValue(u"grant_type"_s), u"refresh_token"_s);
        QCOMPARE(form.queryItemValue(u"refresh_token"_s), u"AQ-old-refresh"_s);
        QCOMPARE(form.queryItemValue(u"client_id"_s), u"test-client"_s);
        // No new refresh token or scope in the answer: the old one and the configured scopes stay.
        const auto stored = KeychainStore(f.sim.secureItems, SpotifyAuth::keychainService())
                                .value<SpotifyAuth::Tokens>(SpotifyAuth::keychainAccount());
        QCOMPARE(stored->refreshToken, u"AQ-old-refresh"_s);
        QCOMPARE(stored->scope, u"user-read-currently-playing"_s);
        QCOMPARE(f.log.texts(u"oauth"_s).last(), u"refreshing Spotify access token"_s);
    }

    void aRejectedRefreshSignsOut()
    {
        AuthFixture f;
        f.store(f.tokensExpiringIn(0));
        f.web.auth.primeFromKeychain();
        f.web.spotify.enqueue(u"/api/token"_s, Answer::json(400, R"({"error":"invalid_grant"})"));
        QCOMPARE(failureOf<AuthError>(f.web.auth.validAccessToken()), AuthError::signInExpired(spotify));
        QVERIFY(!f.web.auth.isAuthorized());
        QCOMPARE(f.storedItem(), std::nullopt);
        QVERIFY(f.log.texts(u"oauth"_s).contains(u"refresh rejected; clearing stored Spotify tokens"_s));
        QVERIFY(f.log.texts(u"oauth"_s).contains(u"Spotify tokens deleted from the Keychain"_s));
        // With the tokens gone the second call gives a different error: not signed in, instead of
        // expired.
        QCOMPARE(failureOf<AuthError>(f.web.auth.validAccessToken()), AuthError::notSignedIn(spotify));
    }

    void anUnreachableTokenEndpointKeepsTheTokens()
    {
        AuthFixture f;
        f.store(f.tokensExpiringIn(0));
        f.web.auth.primeFromKeychain();
        SpotifyAuth::Configuration offline = f.web.auth.configuration();
        // Nothing listens on a free port, so the request fails in the network and no answer
        // arrives.
        offline.accountsHost = QUrl(u"http://127.0.0.1:"_s + QString::number(SpotifyWebFixture::freePort()));
        SpotifyAuth auth(offline, KeychainStore(f.sim.secureItems, SpotifyAuth::keychainService()), f.web.http,
                         f.sim.clock, f.sim.workspace);
        auth.primeFromKeychain();
        // Unlike a refusal by the server, a network failure says nothing about the tokens, so they
        // stay in memory and in the store.
        QVERIFY(failureOf<NetworkError>(auth.refresh()));
        QVERIFY(auth.isAuthorized());
        QVERIFY(f.storedItem());
    }

    void primingReadsWhatIsStored_data()
    {
        QTest::addColumn<QByteArray>("stored"); // empty: nothing stored
        QTest::addColumn<int>("readStatus");
        QTest::addColumn<bool>("connected");
        // The expiry counts from 2001: 789000000 + 978307200 = 1767307200, which is 81600 seconds
        // after the virtual clock starts.
        const QByteArray tokens = R"({"accessToken":"a","refreshToken":"r","expiresAt":789000000,"scope":"s"})";
        QTest::newRow("stored tokens") << tokens << 0 << true;
        QTest::newRow("nothing stored") << QByteArray() << 0 << false;
        // The scope is missing, so the item cannot be decoded. hasStoredCredentials is still true
        // for this row, as it only looks for an item.
        QTest::newRow("a key missing") << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":1})") << 0
                                       << false;
        QTest::newRow("store locked") << tokens << -25308 << false;
    }

    void primingReadsWhatIsStored()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, readStatus);
        QFETCH(bool, connected);
        AuthFixture f;
        if (!stored.isEmpty())
            KeychainStore(f.sim.secureItems, SpotifyAuth::keychainService())
                .setData(stored, SpotifyAuth::keychainAccount());
        // Set after the write, so only reading is affected. Status 0 in the other rows means that
        // reads succeed.
        f.sim.secureItems.failWith(Op::copy, readStatus);
        f.web.auth.primeFromKeychain();
        QCOMPARE(f.web.auth.isAuthorized(), connected);
        QCOMPARE(f.log.texts(u"oauth"_s),
                 QStringList{connected ? u"Keychain primed; Spotify connected"_s
                                       : u"Keychain primed; Spotify not connected"_s});
        QCOMPARE(SpotifyAuth::hasStoredCredentials(KeychainStore(f.sim.secureItems, SpotifyAuth::keychainService())),
                 !stored.isEmpty() && readStatus == 0);
    }

    void aSignInFinishedFirstWinsOverPriming()
    {
        AuthFixture f;
        // An older item is in place, so the sign-in's write is an update and can be made to fail;
        // priming then finds the old tokens and must not put them over the new ones.
        f.store(f.tokensExpiringIn(3600));
        f.sim.secureItems.failWith(Op::update, -25308); // the sign-in's write does not reach the store
        f.signIn();
        f.web.auth.primeFromKeychain();
        QCOMPARE(QCoro::waitFor(f.web.auth.validAccessToken()), u"BQ-access-1-Xy7"_s);
        QCOMPARE(f.log.texts(u"keychain"_s),
                 QStringList{
                     u"failed to persist Spotify tokens: Keychain error -25308: User interaction is not allowed."_s});
    }

    void hostsComeFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("accounts");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("unset") << QByteArray() << QUrl(u"https://accounts.spotify.com"_s);
        QTest::newRow("local server") << QByteArray("http://127.0.0.1:4567") << QUrl(u"http://127.0.0.1:4567"_s);
        QTest::newRow("not a URL") << QByteArray("::nonsense") << QUrl(u"https://accounts.spotify.com"_s);
        QTest::newRow("localhost") << QByteArray("http://localhost:4567") << QUrl(u"http://localhost:4567"_s);
        QTest::newRow("IPv6 loopback") << QByteArray("http://[::1]:4567") << QUrl(u"http://[::1]:4567"_s);
        QTest::newRow("other HTTPS host") << QByteArray("https://auth.example") << QUrl(u"https://auth.example"_s);
        // Plain HTTP is accepted for the loopback names and addresses above only; elsewhere the
        // default host is used.
        QTest::newRow("plain HTTP elsewhere")
            << QByteArray("http://auth.example") << QUrl(u"https://accounts.spotify.com"_s);
        QTest::newRow("plain HTTP to a LAN")
            << QByteArray("http://192.168.1.5:80") << QUrl(u"https://accounts.spotify.com"_s);
        QTest::newRow("another scheme") << QByteArray("ftp://127.0.0.1") << QUrl(u"https://accounts.spotify.com"_s);
    }

    void hostsComeFromTheEnvironment()
    {
        QFETCH(QByteArray, accounts);
        if (accounts.isEmpty())
            qunsetenv("BREVITO_SPOTIFY_ACCOUNTS_URL");
        else
            qputenv("BREVITO_SPOTIFY_ACCOUNTS_URL", accounts);
        const SpotifyHosts hosts = SpotifyHosts::fromEnvironment();
        // Unset before the checks, because a failing check leaves the function at once and the
        // variable would reach later rows and tests.
        qunsetenv("BREVITO_SPOTIFY_ACCOUNTS_URL");
        QTEST(hosts.accounts, "expected");
        QCOMPARE(hosts.webAPI, QUrl(u"https://api.spotify.com"_s));
        QCOMPARE(ServiceHosts::endpoint(hosts.accounts, u"/api/token"_s).path(), u"/api/token"_s);
    }

    void scopesAreCheckedAsASet_data()
    {
        QTest::addColumn<QString>("granted");
        QTest::addColumn<bool>("hasAll");
        QTest::newRow("only another") << u"user-read-email"_s << false;
        QTest::newRow("among several") << u"user-read-email  user-read-currently-playing playlist-read"_s << true;
        // The granted text is only the beginning of the needed scope; names have to be equal.
        QTest::newRow("a prefix is not the scope") << u"user-read-currently"_s << false;
    }

    void scopesAreCheckedAsASet()
    {
        QFETCH(QString, granted);
        AuthFixture f;
        QVERIFY(!f.web.auth.hasAllRequiredScopes());
        // The tokens expire at this very moment; scopes are answered from what was stored,
        // whatever the expiry.
        f.store({u"a"_s, u"r"_s, f.sim.clock.now(), granted});
        f.web.auth.primeFromKeychain();
        QTEST(f.web.auth.hasAllRequiredScopes(), "hasAll");
        // Empty parts are skipped, so the double blank in the second row yields three scopes, not
        // four.
        QCOMPARE(f.web.auth.grantedScopes(), granted.split(u' ', Qt::SkipEmptyParts));
    }
};

QTEST_GUILESS_MAIN(SpotifyAuthTest)
#include "tst_spotifyauth.moc"
