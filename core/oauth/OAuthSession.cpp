// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/OAuthSession.h"

#include "core/common/DecodingError.h"
#include "core/log/Log.h"
#include "core/log/Redact.h"
#include "core/oauth/HttpClient.h"
#include "core/oauth/LoopbackCallbackServer.h"
#include "core/oauth/OAuthProtocol.h"
#include "core/platform/Clock.h"
#include "core/platform/Workspace.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Signs in, refreshes and signs out one provider around a cached token set guarded by m_lock.
// authorize() starts the loopback server, opens the browser, judges the callback, trades the code
// for tokens, caches them and then waits in keep() for the secret store. refresh() shares
// requestTokens() with it, but its result counts only if the cache did not change during the
// exchange. The lock covers just the cache and the store failure, and is released before network
// waits and secret store calls. primeFromKeychain() brings back the tokens of an earlier run.
OAuthSession::OAuthSession(Provider provider, KeychainStore keychain, HttpClient &http, Clock &clock,
                           Workspace &workspace)
    : m_provider(std::move(provider)), m_keychain(std::move(keychain)), m_http(http), m_clock(clock),
      m_workspace(workspace)
{ }

// Returns a copy, so a coroutine can go on using it across a suspension while another call
// replaces or clears the cache.
std::optional<OAuthSession::Tokens> OAuthSession::cached() const
{
    std::lock_guard guard(m_lock);
    return m_cachedTokens;
}

bool OAuthSession::isAuthorized() const { return cached().has_value(); }

QStringList OAuthSession::grantedScopes() const
{
    // Skipping empty parts keeps stray spaces from counting as scopes: "a  b" gives a and b, and
    // an empty scope gives an empty list.
    const auto tokens = cached();
    return tokens ? tokens->scope.split(u' ', Qt::SkipEmptyParts) : QStringList();
}

bool OAuthSession::hasAllRequiredScopes() const
{
    // With "a b" granted, a client asking for a and c gets false. Signed out, nothing is granted,
    // so the answer is false unless the client asks for no scopes at all.
    const QStringList granted = grantedScopes();
    return std::ranges::all_of(m_provider.client.scopes, [&](const QString &scope) { return granted.contains(scope); });
}

void OAuthSession::primeFromKeychain()
{
    // Read before the lock is taken, as the store may take its time. A failed read leaves this
    // empty and counts as not connected.
    std::optional<Tokens> loaded;
    try {
        loaded = m_keychain.value<Tokens>(m_provider.keychainAccount);
    } catch (const KeychainStore::KeychainError &) { }
    bool connected = false;
    {
        std::lock_guard guard(m_lock);
        // Tokens cached already, say by a sign-in that finished during the read, are newer than
        // the stored ones and stay.
        if (!m_cachedTokens)
            m_cachedTokens = loaded;
        connected = m_cachedTokens.has_value();
    }
    Log::oauth().info(u"Keychain primed; "_s + m_provider.name + (connected ? u" connected"_s : u" not connected"_s));
}

QCoro::Task<> OAuthSession::authorize(double timeout, std::stop_token stop, std::function<void()> keeping)
{
    const QString &name = m_provider.name;
    if (m_provider.client.clientID.isEmpty())
        throw OAuthSignInError::notConfigured(name);

    // A copy, because the port actually used is written into it: the sign-in URL and the code
    // exchange must name the same redirect, while m_provider keeps the configured one.
    OAuthClient client = m_provider.client;
    const QString verifier = OAuthProtocol::newCodeVerifier();
    const QString state = OAuthProtocol::newState();

    const auto port = static_cast<quint16>(client.redirectURI.port(0));
    // Stops itself on every way out of here.
    LoopbackCallbackServer server(m_clock, name, port, client.redirectURI.path());
    // Has to come before the port is read and the browser opens: for port 0 the real number is
    // known only once the server listens.
    server.start();
    client.redirectURI.setPort(server.listeningPort());

    Log::oauth().info(u"starting "_s + name + u" authorization (scopes: "_s + client.scopes.join(u' ') + u")"_s);
    // Waiting minutes for a page that never opened would pass a failure off as progress.
    if (!m_workspace.openURL(OAuthProtocol::authorizeURL(client, state, OAuthProtocol::codeChallenge(verifier))))
        throw OAuthSignInError::browserUnavailable(name);

    auto waited = server.waitForCallback(timeout, stop);
    const LoopbackCallbackServer::Parameters callback = co_await waited;
    Tokens tokens;

    // The browser's page waits for the outcome, so it says whether the sign-in worked.
    try {
        using Verdict = OAuthProtocol::CallbackVerdict::Kind;
        const auto verdict = OAuthProtocol::judgeCallback(callback, state);
        switch (verdict.kind) {
        // Thrown inside the try, so that the handler below tells the waiting page about it before
        // the caller hears of it.
        case Verdict::cancelled: throw OAuthSignInError::cancelled(name);
        case Verdict::denied: throw OAuthSignInError::denied(name, verdict.value);
        case Verdict::stateMismatch:
            Log::oauth().error(u"authorization state mismatch \u2014 possible CSRF, aborting"_s);
            throw OAuthSignInError::stateMismatch(name);
        case Verdict::code: break;
        }
        // There is no earlier refresh token to fall back on, so an answer without one fails as
        // tokenExchangeFailed.
        auto exchanged = requestTokens(client, OAuthProtocol::authorizationCodeRequest(client, verdict.value, verifier),
                                       std::nullopt);
        tokens = co_await exchanged;
    } catch (const std::exception &error) {
        server.answerSignIn(describe(error));
        throw;
    }
    {
        // Cached before the page is answered, so isAuthorized() is already true when the browser
        // reports success, and a store that fails later does not undo the sign-in.
        std::lock_guard guard(m_lock);
        m_cachedTokens = tokens;
    }
    server.answerSignIn(std::nullopt);
    const auto expiresIn = static_cast<qint64>(secondsBetween(m_clock.now(), tokens.expiresAt));
    Log::oauth().info(name + u" authorized; access token "_s + Redact::secret(tokens.accessToken) + u", expires in "_s
                      + QString::number(expiresIn) + u"s"_s);
    if (keeping)
        keeping();
    auto kept = keep(tokens, stop);
    co_await kept;
}

// Hands the blocking store call to m_keeping and suspends until the gate opens. A stop ends only
// the waiting; the work itself runs on and still records its result.
QCoro::Task<> OAuthSession::keep(Tokens tokens, std::stop_token stop)
{
    // Opened by the store's answer or by the stop, whichever comes first.
    struct Gate {
        QPromise<void> promise;
        std::atomic_flag opened;
        bool stored = false; // under m_lock
    };
    // Shared, because the pool's work may open the gate long after a stop has ended this coroutine
    // and its locals.
    auto gate = std::make_shared<Gate>();
    // The store's answer and the stop can arrive on different threads; the flag lets just the
    // first of them finish the promise.
    const auto open = [gate] {
        if (!gate->opened.test_and_set())
            gate->promise.finish();
    };
    gate->promise.start();
    QFuture<void> answered = gate->promise.future();
    m_keeping.start([this, tokens, gate, open] {
        const auto failure = storeItem(tokens);
        {
            // Both are set under one lock and before the gate opens, so whoever sees stored also
            // sees the matching failure.
            std::lock_guard guard(m_lock);
            gate->stored = true;
            m_storeFailure = failure;
        }
        open();
    });
    // If the stop was requested earlier, open() runs right here and the wait below ends at once.
    const std::stop_callback stopped(stop, open);
    co_await answered;
    std::lock_guard guard(m_lock);
    // Decided by the flag, not by who opened the gate: if the store answered just as the stop
    // came, its result stands.
    if (gate->stored)
        co_return;
    Log::keychain().info(u"stopped waiting for the secret store; "_s + m_provider.name
                         + u" stays connected for this run only unless the store answers"_s);
    // Provisional: when the work finishes later, it overwrites this with its own result, which is
    // empty on success.
    m_storeFailure = u"the wait for it was cancelled"_s;
}

QCoro::Task<OAuthSession::Tokens> OAuthSession::requestTokens(OAuthClient client, QByteArray body,
                                                              std::optional<QString> previousRefreshToken)
{
    const QString &name = m_provider.name;
    QNetworkRequest request(client.tokenEndpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    auto sent = m_http.send(request, "POST", std::move(body), {}, m_clock, 30);
    const HttpResponse response = co_await sent;
    if (response.status == 0)
        throw OAuthSignInError::tokenExchangeFailed(name, u"malformed response"_s);

    if (response.status == 200) {
        if (response.bodyTooLarge)
            throw DecodingError(u"the token response is too large"_s);
        const auto tokens = OAuthProtocol::tokensFrom(OAuthProtocol::decodeTokenResponse(response.body), m_clock.now(),
                                                      previousRefreshToken, client.scopes);
        if (!tokens)
            throw OAuthSignInError::tokenExchangeFailed(name, u"no refresh token returned"_s);
        co_return *tokens;
    }

    const QString status = QString::number(response.status);
    const auto decoded = response.bodyTooLarge ? std::nullopt : OAuthProtocol::tokenErrorMessage(response.body);
    // Three outcomes, shown for status 400: an undecodable or oversized body gives "HTTP 400"; a
    // body with a message gives that message; a decoded body without one stays empty, is logged as
    // "-" and thrown as "HTTP 400".
    const std::optional<QString> message = decoded ? *decoded : std::optional(u"HTTP "_s + status);
    Log::oauth().error(u"token endpoint returned "_s + status + u": "_s + message.value_or(u"-"_s));
    throw OAuthSignInError::tokenExchangeFailed(name, message.value_or(u"HTTP "_s + status));
}

bool OAuthSession::persistRefreshed(const Tokens &previous, const Tokens &fresh)
{
    {
        std::lock_guard guard(m_lock);
        // An empty cache also differs from previous, so a sign-out during the refresh is caught
        // here as well.
        if (m_cachedTokens != previous)
            return false;
        m_cachedTokens = fresh;
    }
    // Outside the block above, since store() takes m_lock itself and the mutex is not recursive.
    store(fresh);
    return true;
}

void OAuthSession::store(const Tokens &tokens)
{
    const auto failure = storeItem(tokens);
    std::lock_guard guard(m_lock);
    m_storeFailure = failure;
}

std::optional<QString> OAuthSession::storeItem(const Tokens &tokens)
{
    try {
        m_keychain.setValue(tokens, m_provider.keychainAccount);
        return std::nullopt;
    } catch (const KeychainStore::KeychainError &error) {
        Log::keychain().error(u"failed to persist "_s + m_provider.name + u" tokens: "_s + error.errorDescription());
        return error.errorDescription();
    }
}

std::optional<QString> OAuthSession::storeFailure() const
{
    std::lock_guard guard(m_lock);
    return m_storeFailure;
}

QCoro::Task<QString> OAuthSession::validAccessToken()
{
    const auto tokens = cached();
    if (!tokens)
        throw OAuthSignInError::notSignedIn(m_provider.name);
    // Expiry counts a minute early: a token good until 12:00:00 is refreshed from 11:59:00 on.
    if (!tokens->isExpired(m_clock.now()))
        co_return tokens->accessToken;
    auto refreshed = refresh();
    const Tokens fresh = co_await refreshed;
    co_return fresh.accessToken;
}

QCoro::Task<OAuthSession::Tokens> OAuthSession::refresh()
{
    const QString &name = m_provider.name;
    const auto tokens = cached();
    if (!tokens)
        throw OAuthSignInError::notSignedIn(name);
    Log::oauth().info(u"refreshing "_s + name + u" access token"_s);
    Tokens fresh;
    try {
        const OAuthClient &client = m_provider.client;
        auto requested =
            requestTokens(client, OAuthProtocol::refreshRequest(client, tokens->refreshToken), tokens->refreshToken);
        fresh = co_await requested;
    } catch (const OAuthSignInError &error) {
        // Only a failed exchange costs the user the tokens. Errors of another type, such as
        // NetworkError or DecodingError, bypass this handler and leave them in place for another
        // try.
        if (error.kind() != OAuthSignInError::Kind::tokenExchangeFailed)
            throw;
        Log::oauth().error(u"refresh rejected; clearing stored "_s + name + u" tokens"_s);
        signOut();
        throw OAuthSignInError::signInExpired(name);
    }
    if (persistRefreshed(*tokens, fresh))
        co_return fresh;
    // Signed out, or in again, meanwhile: what stands now wins.
    const auto current = cached();
    if (!current)
        throw OAuthSignInError::notSignedIn(name);
    co_return *current;
}

void OAuthSession::signOut()
{
    {
        // The cache goes first, so a refresh still under way finds its old tokens gone in
        // persistRefreshed() and cannot bring the sign-in back.
        std::lock_guard guard(m_lock);
        m_cachedTokens.reset();
        m_storeFailure.reset();
    }
    try {
        m_keychain.remove(m_provider.keychainAccount);
    } catch (const KeychainStore::KeychainError &) { }
    Log::oauth().info(m_provider.name + u" tokens deleted from the Keychain"_s);
}

} // namespace brevito
