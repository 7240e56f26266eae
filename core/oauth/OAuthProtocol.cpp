// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/OAuthProtocol.h"

#include "core/common/JsonFields.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito::OAuthProtocol {

namespace {

// No token lives longer than this; a larger expires_in is taken as this.
constexpr double longestTokenLife = 366.0 * 24 * 3600;

// The alphabet with "-" and "_" and without "=" padding needs no escaping in a URL, and is the
// form PKCE asks for.
QString urlSafeBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomURLSafe(int byteCount)
{
    // Left uninitialized because the system's generator fills every byte on the next line.
    QByteArray bytes(byteCount, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return urlSafeBase64(bytes);
}

// Both the authorize URL and the code request take the address from here, as the provider compares
// the two.
QString redirect(const OAuthClient &client) { return client.redirectURI.toString(QUrl::FullyEncoded); }

} // namespace

// 64 bytes give 86 characters, within the 43 to 128 that PKCE allows for a verifier.
QString newCodeVerifier() { return randomURLSafe(64); }

QString newState() { return randomURLSafe(16); }

QString codeChallenge(const QString &verifier)
{
    // The 32 bytes of the hash always give 43 characters.
    return urlSafeBase64(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QByteArray formEncoded(const QList<std::pair<QString, QString>> &fields)
{
    // What a query allows stays as it is, but for the separators and the plus sign.
    static const QByteArray keptAsIs = "!$'()*,;:@/?";
    // The fields keep their order. "&", "=", "+", "#" and "%" inside a value are escaped and a
    // space becomes %20, so "a b&c" is sent as "a%20b%26c".
    QByteArrayList pairs;
    for (const auto &[name, value] : fields)
        pairs.append(QUrl::toPercentEncoding(name, keptAsIs) + '=' + QUrl::toPercentEncoding(value, keptAsIs));
    return pairs.join('&');
}

QUrl authorizeURL(const OAuthClient &client, const QString &state, const QString &challenge)
{
    QUrl url = client.authorizeEndpoint;
    // Replaces any query the endpoint already had. The text is already encoded, so it is parsed
    // strictly and not corrected.
    url.setQuery(QString::fromUtf8(formEncoded({
                     {u"response_type"_s, u"code"_s},
                     {u"client_id"_s, client.clientID},
                     {u"scope"_s, client.scopes.join(u' ')},
                     {u"redirect_uri"_s, redirect(client)},
                     {u"state"_s, state},
                     {u"code_challenge_method"_s, u"S256"_s},
                     {u"code_challenge"_s, challenge},
                 })),
                 QUrl::StrictMode);
    return url;
}

QByteArray authorizationCodeRequest(const OAuthClient &client, const QString &code, const QString &verifier)
{
    // `verifier` must be the one whose challenge went into the authorize URL: the provider hashes
    // it and compares.
    return formEncoded({{u"grant_type"_s, u"authorization_code"_s},
                        {u"code"_s, code},
                        {u"redirect_uri"_s, redirect(client)},
                        {u"client_id"_s, client.clientID},
                        {u"code_verifier"_s, verifier}});
}

QByteArray refreshRequest(const OAuthClient &client, const QString &refreshToken)
{
    return formEncoded(
        {{u"grant_type"_s, u"refresh_token"_s}, {u"refresh_token"_s, refreshToken}, {u"client_id"_s, client.clientID}});
}

CallbackVerdict judgeCallback(const QMap<QString, QString> &parameters, const QString &expectedState)
{
    using Kind = CallbackVerdict::Kind;
    // The order decides the verdict: an error is reported before the state is looked at, and a
    // code is returned only after the state has matched.
    if (parameters.contains(u"error"_s)) {
        const QString error = parameters.value(u"error"_s);
        return error == u"access_denied"_s ? CallbackVerdict{Kind::cancelled, {}}
                                           : CallbackVerdict{Kind::denied, error};
    }
    // Presence is checked apart from the value, because value() gives an empty string for a
    // missing name, which would equal an empty expected state.
    if (!parameters.contains(u"state"_s) || !equalInConstantTime(parameters.value(u"state"_s), expectedState))
        return {Kind::stateMismatch, {}};
    if (!parameters.contains(u"code"_s))
        return {Kind::cancelled, {}};
    return {Kind::code, parameters.value(u"code"_s)};
}

TokenResponse decodeTokenResponse(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Text that is not JSON gives a null document, so this covers it as well as arrays.
    if (!document.isObject())
        throw DecodingError(u"the token response is not a JSON object"_s);
    const QJsonObject object = document.object();
    const QString accessToken = JsonFields::requiredString(object, u"access_token"_s);
    const double seconds = JsonFields::requiredValue(object, u"expires_in"_s, QJsonValue::Double).toDouble();
    if (seconds != std::trunc(seconds))
        throw DecodingError(u"expires_in is not a whole number"_s);
    // Clamped before the cast, as converting a double beyond the range of qint64 is undefined. -5
    // becomes 0, and 1e12 becomes 31622400, which is 366 days.
    return {accessToken, static_cast<qint64>(std::clamp(seconds, 0.0, longestTokenLife)),
            JsonFields::optionalString(object, u"refresh_token"_s), JsonFields::optionalString(object, u"scope"_s)};
}

std::optional<OAuthTokens> tokensFrom(const TokenResponse &response, TimePoint now,
                                      const std::optional<QString> &previousRefreshToken,
                                      const QStringList &requestedScopes)
{
    // A provider may leave out the refresh token when it stays the same, so the previous one is
    // carried over. With neither there is nothing to renew the sign-in with, and no tokens are
    // returned.
    const auto refreshToken = response.refreshToken ? response.refreshToken : previousRefreshToken;
    if (!refreshToken)
        return std::nullopt;
    // The lifetime becomes a point in time counted from `now`: 3600 means one hour after it. A
    // response without a scope is taken to grant what was requested.
    return OAuthTokens{response.accessToken, *refreshToken, addSeconds(now, double(response.expiresIn)),
                       response.scope.value_or(requestedScopes.join(u' '))};
}

// The outer optional is empty when the body is not a readable JSON object; the inner one is empty
// when the object names no error. The description is preferred to the bare error code.
std::optional<std::optional<QString>> tokenErrorMessage(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    try {
        const QJsonObject object = document.object();
        const auto description = JsonFields::optionalString(object, u"error_description"_s);
        const auto error = JsonFields::optionalString(object, u"error"_s);
        return description ? description : error;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

bool equalInConstantTime(const QString &a, const QString &b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    // Also keeps the loop below within both arrays, as it counts by the length of `left`.
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    // Differences are gathered over the whole length without an early exit, so the time taken does
    // not tell where the first one is.
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

} // namespace brevito::OAuthProtocol
