// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/common/DecodingError.h"
#include "core/oauth/OAuthProtocol.h"

#include <QTest>
#include <QUrlQuery>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;
using Verdict = OAuthProtocol::CallbackVerdict;
using Parameters = QMap<QString, QString>;

// These types travel through QTest columns. The aliases are needed for the macro: it takes one
// argument, and the comma in QMap<QString, QString> would split it in two.
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(Parameters)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The client id contains a space, a plus, an ampersand and an equals sign, the characters that
// would break a query or form body if they went in unescaped.
OAuthClient client()
{
    return {QUrl(u"https://login.example/tenant/authorize"_s),
            QUrl(u"https://login.example/tenant/token"_s),
            u"client id+&="_s,
            {u"Presence.ReadWrite"_s, u"offline_access"_s},
            QUrl(u"http://localhost:53682"_s)};
}

} // namespace

// These tests call the protocol functions directly, with no server and no network. They follow a
// sign-in along its way: building the authorize address, judging the callback, asking for tokens,
// decoding the answer, merging it with older tokens and storing the result.
class OAuthProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void challengeIsTheS256OfTheVerifier()
    {
        // RFC 7636, appendix B.
        QCOMPARE(OAuthProtocol::codeChallenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
                 u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
        // A verifier must be new for every sign-in, so two calls may not agree. Its 512 bits at 6
        // bits per character need 86 characters.
        const QString verifier = OAuthProtocol::newCodeVerifier();
        QCOMPARE(verifier.size(), 86); // 64 bytes, unpadded base64
        QVERIFY(verifier != OAuthProtocol::newCodeVerifier());
        QCOMPARE(OAuthProtocol::newState().size(), 22);
    }

    void requestsCarryTheClientsParameters()
    {
        const QUrl url = OAuthProtocol::authorizeURL(client(), u"st"_s, u"ch"_s);
        QCOMPARE(url.host(), u"login.example"_s);
        QCOMPARE(url.path(), u"/tenant/authorize"_s);
        // The fully encoded form is compared because the default one may show escapes decoded and
        // so hide a mistake. A space becomes %20 and a plus %2B, while the colon and slashes of
        // the redirect address stay as they are. The order of the parameters is fixed too.
        QCOMPARE(url.query(QUrl::FullyEncoded),
                 u"response_type=code&client_id=client%20id%2B%26%3D&scope=Presence.ReadWrite%20offline_access"
                 u"&redirect_uri=http://localhost:53682&state=st&code_challenge_method=S256&code_challenge=ch"_s);
        // This request carries the verifier itself, where the authorize address had only the
        // challenge made from it. The code "c&d=e" must be escaped, or it would read as two
        // fields.
        QCOMPARE(OAuthProtocol::authorizationCodeRequest(client(), u"c&d=e"_s, u"v"_s),
                 QByteArray("grant_type=authorization_code&code=c%26d%3De&redirect_uri=http://localhost:53682"
                            "&client_id=client%20id%2B%26%3D&code_verifier=v"));
        // In a form body a bare plus means a space, so "r+1" must go out as "r%2B1" or another
        // token would arrive.
        QCOMPARE(OAuthProtocol::refreshRequest(client(), u"r+1"_s),
                 QByteArray("grant_type=refresh_token&refresh_token=r%2B1&client_id=client%20id%2B%26%3D"));
    }

    // Each row is judged against the state "S" that the test method passes in.
    void judgesTheCallback_data()
    {
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<Verdict>("expected");
        using K = Verdict::Kind;
        QTest::newRow("code") << Parameters{{u"code"_s, u"abc"_s}, {u"state"_s, u"S"_s}} << Verdict{K::code, u"abc"_s};
        // access_denied is the user saying no, so it counts as cancelled. Other error codes count
        // as denied and keep their code as the detail.
        QTest::newRow("refused") << Parameters{{u"error"_s, u"access_denied"_s}} << Verdict{K::cancelled, {}};
        // The state "x" is wrong here too, but the error is looked at first, so the verdict names
        // the error and not the mismatch.
        QTest::newRow("error before state") << Parameters{{u"error"_s, u"server_error"_s}, {u"state"_s, u"x"_s}}
                                            << Verdict{K::denied, u"server_error"_s};
        QTest::newRow("other state") << Parameters{{u"code"_s, u"abc"_s}, {u"state"_s, u"T"_s}}
                                     << Verdict{K::stateMismatch, {}};
        // "SS" begins with the right state. A comparison that stopped at the shorter length would
        // accept it.
        QTest::newRow("longer state") << Parameters{{u"code"_s, u"abc"_s}, {u"state"_s, u"SS"_s}}
                                      << Verdict{K::stateMismatch, {}};
        // A missing state is a mismatch. It must not pass for lack of anything to compare.
        QTest::newRow("no state") << Parameters{{u"code"_s, u"abc"_s}} << Verdict{K::stateMismatch, {}};
        // The state is right but there is neither a code nor an error, which is taken as a
        // cancelled sign-in.
        QTest::newRow("no code") << Parameters{{u"state"_s, u"S"_s}} << Verdict{K::cancelled, {}};
    }
    void judgesTheCallback()
    {
        QFETCH(Parameters, parameters);
        QFETCH(Verdict, expected);
        QCOMPARE(OAuthProtocol::judgeCallback(parameters, u"S"_s), expected);
    }

    // Where decodes is false, the two columns after it are never compared and only fill the row.
    void decodesTokenResponses_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<std::optional<QString>>("refreshToken");
        QTest::newRow("full") << QByteArray(R"({"access_token":"a","expires_in":3600,"refresh_token":"r","scope":"s"})")
                              << true << qint64(3600) << std::optional(u"r"_s);
        QTest::newRow("no refresh token")
            << QByteArray(R"({"access_token":"a","expires_in":60})") << true << qint64(60) << std::optional<QString>();
        // A lifetime below zero is accepted and raised to 0, so the token counts as expired at
        // once.
        QTest::newRow("negative lifetime")
            << QByteArray(R"({"access_token":"a","expires_in":-5})") << true << qint64(0) << std::optional<QString>();
        // 1e300 would overflow a 64-bit integer. It is cut to 366 days, that is 31,622,400
        // seconds.
        QTest::newRow("absurd lifetime") << QByteArray(R"({"access_token":"a","expires_in":1e300})") << true
                                         << qint64(366 * 24 * 3600) << std::optional<QString>();
        // A fraction is rejected, not rounded. 1e300 passes the same check because a double of
        // that size has no fractional part.
        QTest::newRow("fractional lifetime")
            << QByteArray(R"({"access_token":"a","expires_in":1.5})") << false << qint64(0) << std::optional<QString>();
        QTest::newRow("no access token") << QByteArray(R"({"expires_in":60})") << false << qint64(0)
                                         << std::optional<QString>();
        QTest::newRow("lifetime as text") << QByteArray(R"({"access_token":"a","expires_in":"60"})") << false
                                          << qint64(0) << std::optional<QString>();
        QTest::newRow("not an object") << QByteArray("[1]") << false << qint64(0) << std::optional<QString>();
    }
    void decodesTokenResponses()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(qint64, expiresIn);
        QFETCH(std::optional<QString>, refreshToken);
        // Both ways out check the decodes flag, so a body that wrongly decodes fails the test just
        // like one that wrongly throws.
        try {
            const auto response = OAuthProtocol::decodeTokenResponse(body);
            QVERIFY(decodes);
            QCOMPARE(response.accessToken, u"a"_s);
            QCOMPARE(response.expiresIn, expiresIn);
            QCOMPARE(response.refreshToken, refreshToken);
        } catch (const DecodingError &) {
            QVERIFY(!decodes);
        }
    }

    void tokensKeepWhatTheAnswerLeavesOut()
    {
        const TimePoint now = addSeconds(TimePoint(), 1'000'000);
        // This answer has neither a refresh token nor a scope, as a server may send on a refresh.
        const OAuthProtocol::TokenResponse bare{u"a"_s, 60, std::nullopt, std::nullopt};
        const auto refreshed = OAuthProtocol::tokensFrom(bare, now, u"old"_s, {u"x"_s, u"y"_s});
        QVERIFY(refreshed);
        // The old refresh token is kept, the requested scopes "x" and "y" are joined with a space,
        // and the expiry is 60 seconds after now.
        QCOMPARE(*refreshed, (OAuthTokens{u"a"_s, u"old"_s, addSeconds(now, 60), u"x y"_s}));
        // With no refresh token in the answer and no older one to keep, there are no tokens to
        // return.
        QVERIFY(!OAuthProtocol::tokensFrom(bare, now, std::nullopt, {}));

        const OAuthProtocol::TokenResponse full{u"a"_s, 60, u"new"_s, u"z"_s};
        // What the answer does contain wins over the older token and the requested scopes.
        QCOMPARE(OAuthProtocol::tokensFrom(full, now, u"old"_s, {u"x"_s})->refreshToken, u"new"_s);
        QCOMPARE(OAuthProtocol::tokensFrom(full, now, u"old"_s, {u"x"_s})->scope, u"z"_s);
    }

    void storedExpiryStaysInTheClocksRange_data()
    {
        QTest::addColumn<double>("expiresAt"); // seconds since 1 January 2001
        QTest::addColumn<bool>("decodes");
        QTest::newRow("2026") << 789'000'000.0 << true;
        QTest::newRow("before 2001") << -100'000'000.0 << true;
        QTest::newRow("2100") << 3'124'000'000.0 << true;
        // A signed 64-bit count of nanoseconds ends near 9.22e9 seconds. 9e9 seconds from 2001
        // would fit by themselves, but counted from 1970 there are 978,307,200 more, about 9.98e9
        // in all, which does not fit.
        QTest::newRow("past what nanoseconds hold") << 9e9 << false;
        QTest::newRow("far past it") << 9.9e10 << false;
        QTest::newRow("far before") << -9e10 << false;
    }
    void storedExpiryStaysInTheClocksRange()
    {
        QFETCH(double, expiresAt);
        QFETCH(bool, decodes);
        const QJsonObject stored{
            {u"accessToken"_s, u"a"_s}, {u"refreshToken"_s, u"r"_s}, {u"expiresAt"_s, expiresAt}, {u"scope"_s, u"s"_s}};
        // A time out of range must give no tokens at all, rather than an expiry that has wrapped
        // around.
        const auto tokens = OAuthTokens::fromJson(stored);
        QCOMPARE(tokens.has_value(), decodes);
        if (tokens)
            QCOMPARE(tokens->toJson(), stored); // and back, to the second
    }

    // The result is an optional inside an optional. The outer one is empty when the body cannot be
    // read, the inner one when it is readable but names no error.
    void readsTokenErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("description first") << QByteArray(R"({"error":"invalid_grant","error_description":"Bad code"})")
                                           << true << std::optional(u"Bad code"_s);
        QTest::newRow("code alone") << QByteArray(R"({"error":"invalid_grant"})") << true
                                    << std::optional(u"invalid_grant"_s);
        // An empty object is still a valid error body, so it decodes, only without a message.
        QTest::newRow("neither") << QByteArray("{}") << true << std::optional<QString>();
        // A field of the wrong type makes the whole body unreadable; the number is not turned into
        // text.
        QTest::newRow("wrong type") << QByteArray(R"({"error":5})") << false << std::optional<QString>();
        QTest::newRow("not JSON") << QByteArray("<html>") << false << std::optional<QString>();
    }
    void readsTokenErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(std::optional<QString>, message);
        const auto read = OAuthProtocol::tokenErrorMessage(body);
        QCOMPARE(read.has_value(), decodes);
        // The inner optional may be looked at only when the outer one is set.
        if (read)
            QCOMPARE(*read, message);
    }
};

// Nothing here needs a window, so a core application is enough.
QTEST_GUILESS_MAIN(OAuthProtocolTest)
#include "tst_oauthprotocol.moc"
