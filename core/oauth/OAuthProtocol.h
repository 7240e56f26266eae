// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/oauth/OAuthClient.h"
#include "core/oauth/OAuthTokens.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <optional>
#include <utility>

namespace brevito::OAuthProtocol {

// The messages of the authorization-code flow with PKCE (RFC 6749, RFC 7636),
// as pure functions: what to send and what an answer means. The I/O and the
// state live with the caller.

// A fresh random code verifier (64 random bytes) and state (16), URL-safe.
QString newCodeVerifier();
QString newState();
// The S256 challenge for a verifier: unpadded URL-safe base64 of its SHA-256.
QString codeChallenge(const QString &verifier);

// Name-value pairs percent-encoded as a URL query: a space becomes %20,
// ":" and "/" stay; "&", "=" and "+" are encoded so that no value can
// split a pair or turn into a space at the server.
QByteArray formEncoded(const QList<std::pair<QString, QString>> &fields);

// Where the browser goes to sign in.
QUrl authorizeURL(const OAuthClient &client, const QString &state, const QString &challenge);
// Token request bodies (application/x-www-form-urlencoded).
QByteArray authorizationCodeRequest(const OAuthClient &client, const QString &code, const QString &verifier);
QByteArray refreshRequest(const OAuthClient &client, const QString &refreshToken);

// What the redirect back to the loopback address says.
struct CallbackVerdict {
    enum class Kind {
        code, // value: the authorization code
        cancelled, // the user said no, or no code came
        denied, // value: the provider's error code
        stateMismatch, // not the answer to our request
    };
    Kind kind;
    QString value;
    friend bool operator==(const CallbackVerdict &, const CallbackVerdict &) = default;
};
// An error is judged before the state, as the provider may leave the state out of it.
CallbackVerdict judgeCallback(const QMap<QString, QString> &parameters, const QString &expectedState);

// A successful token response.
struct TokenResponse {
    QString accessToken;
    // Clamped to 0 … 366 days, so no expiry can leave the clock's range.
    qint64 expiresIn = 0;
    std::optional<QString> refreshToken;
    std::optional<QString> scope;
    friend bool operator==(const TokenResponse &, const TokenResponse &) = default;
};
// Fails with DecodingError when the body is not a token response.
TokenResponse decodeTokenResponse(const QByteArray &body);
// The tokens a response grants at `now`: a refresh answer may leave out the
// refresh token (the old one stays) and the scope (the requested ones were
// granted). Nothing when no refresh token is known at all.
std::optional<OAuthTokens> tokensFrom(const TokenResponse &response, TimePoint now,
                                      const std::optional<QString> &previousRefreshToken,
                                      const QStringList &requestedScopes);

// The message of a token error body: its description, else its error code.
// Nothing when the body does not decode; an empty inner value when it decodes
// without either.
std::optional<std::optional<QString>> tokenErrorMessage(const QByteArray &body);

// Compares without leaking through its timing where the two first differ.
bool equalInConstantTime(const QString &a, const QString &b);

} // namespace brevito::OAuthProtocol
