#include "core/spotify/SpotifyAuth.h"

#include "core/common/DecodingError.h"
#include "core/platform/Clock.h"
#include "core/platform/Workspace.h"
#include "core/log/AppIdentity.h"
#include "core/log/Log.h"
#include "core/log/Redact.h"
#include "core/oauth/OAuthProtocol.h"
#include "core/presence/PresenceSourceError.h"
#include "core/spotify/HttpExchange.h"
#include "core/spotify/LoopbackCallbackServer.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

QString SpotifyAuth::keychainAccount() { return u"spotify-oauth-tokens"_s; }

QString SpotifyAuth::keychainService() { return AppIdentity::bundleIdentifier() + u".spotify"_s; }

QStringList SpotifyAuth::Configuration::defaultScopes() { return {u"user-read-currently-playing"_s}; }

QUrl SpotifyAuth::Configuration::defaultRedirectURI() { return QUrl(u"http://127.0.0.1:8888/callback"_s); }

OAuthClient SpotifyAuth::Configuration::client() const
{
    return {SpotifyHosts::endpoint(accountsHost, u"/authorize"_s), SpotifyHosts::endpoint(accountsHost, u"/api/token"_s),
            clientID, scopes, redirectURI};
}

SpotifyAuth::SpotifyAuth(Configuration configuration, KeychainStore keychain, QNetworkAccessManager &session,
                         Clock &clock, Workspace &workspace)
    : m_configuration(std::move(configuration)), m_keychain(std::move(keychain)), m_session(session),
      m_clock(clock), m_workspace(workspace)
{
}

std::optional<SpotifyAuth::Tokens> SpotifyAuth::cached() const
{
    std::lock_guard guard(m_lock);
    return m_cachedTokens;
}

bool SpotifyAuth::isAuthorized() const { return cached().has_value(); }

QStringList SpotifyAuth::grantedScopes() const
{
    const auto tokens = cached();
    return tokens ? tokens->scope.split(u' ', Qt::SkipEmptyParts) : QStringList();
}

bool SpotifyAuth::hasAllRequiredScopes() const
{
    const QStringList granted = grantedScopes();
    return std::ranges::all_of(m_configuration.scopes, [&](const QString &scope) { return granted.contains(scope); });
}

bool SpotifyAuth::hasStoredCredentials(const KeychainStore &keychain)
{
    try {
        return keychain.data(keychainAccount()).has_value();
    } catch (const KeychainStore::KeychainError &) {
        return false;
    }
}

void SpotifyAuth::primeFromKeychain()
{
    std::optional<Tokens> loaded;
    try {
        loaded = m_keychain.value<Tokens>(keychainAccount());
    } catch (const KeychainStore::KeychainError &) {
    }
    bool connected = false;
    {
        std::lock_guard guard(m_lock);
        if (!m_cachedTokens)
            m_cachedTokens = loaded;
        connected = m_cachedTokens.has_value();
    }
    Log::oauth().info(u"Keychain primed; Spotify "_s + (connected ? u"connected"_s : u"not connected"_s));
}

QCoro::Task<> SpotifyAuth::authorize(double timeout, std::stop_token stop)
{
    if (m_configuration.clientID.isEmpty())
        throw AuthError::notConfigured();

    const OAuthClient client = m_configuration.client();
    const QString verifier = OAuthProtocol::newCodeVerifier();
    const QString state = OAuthProtocol::newState();

    const auto port = static_cast<quint16>(m_configuration.redirectURI.port(8888));
    // Stops itself on every way out of here.
    LoopbackCallbackServer server(m_clock, port, m_configuration.redirectURI.path());
    server.start();

    Log::oauth().info(u"starting Spotify authorization (scopes: "_s + m_configuration.scopes.join(u' ') + u")"_s);
    m_workspace.openURL(OAuthProtocol::authorizeURL(client, state, OAuthProtocol::codeChallenge(verifier)));

    auto waited = server.waitForCallback(timeout, stop);
    const LoopbackCallbackServer::Parameters callback = co_await waited;

    using Verdict = OAuthProtocol::CallbackVerdict::Kind;
    const auto verdict = OAuthProtocol::judgeCallback(callback, state);
    switch (verdict.kind) {
    case Verdict::cancelled:
        throw AuthError::cancelled();
    case Verdict::denied:
        throw AuthError::denied(verdict.value);
    case Verdict::stateMismatch:
        Log::oauth().error(u"authorization state mismatch \u2014 possible CSRF, aborting"_s);
        throw AuthError::stateMismatch();
    case Verdict::code:
        break;
    }

    auto exchanged = requestTokens(OAuthProtocol::authorizationCodeRequest(client, verdict.value, verifier), std::nullopt);
    const Tokens tokens = co_await exchanged;
    persist(tokens);
    const auto expiresIn = static_cast<qint64>(secondsBetween(m_clock.now(), tokens.expiresAt));
    Log::oauth().info(u"Spotify authorized; access token "_s + Redact::secret(tokens.accessToken)
                      + u", expires in "_s + QString::number(expiresIn) + u"s"_s);
}

QCoro::Task<SpotifyAuth::Tokens> SpotifyAuth::requestTokens(QByteArray body,
                                                            std::optional<QString> previousRefreshToken)
{
    QNetworkRequest request(m_configuration.client().tokenEndpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    request.setTransferTimeout(30000);
    auto sent = HttpExchange::send(m_session, request, "POST", std::move(body), {}, m_clock, 30);
    const HttpResponse response = co_await sent;
    if (response.status == 0)
        throw AuthError::tokenExchangeFailed(u"malformed response"_s);

    if (response.status == 200) {
        if (response.bodyTooLarge)
            throw DecodingError(u"the token response is too large"_s);
        const auto tokens = OAuthProtocol::tokensFrom(OAuthProtocol::decodeTokenResponse(response.body),
                                                      m_clock.now(), previousRefreshToken, m_configuration.scopes);
        if (!tokens)
            throw AuthError::tokenExchangeFailed(u"no refresh token returned"_s);
        co_return *tokens;
    }

    const QString status = QString::number(response.status);
    const auto decoded = response.bodyTooLarge ? std::nullopt : OAuthProtocol::tokenErrorMessage(response.body);
    const std::optional<QString> message = decoded ? *decoded : std::optional(u"HTTP "_s + status);
    Log::oauth().error(u"token endpoint returned "_s + status + u": "_s + message.value_or(u"-"_s));
    throw AuthError::tokenExchangeFailed(message.value_or(u"HTTP "_s + status));
}

void SpotifyAuth::persist(const Tokens &tokens)
{
    {
        std::lock_guard guard(m_lock);
        m_cachedTokens = tokens;
    }
    try {
        m_keychain.setValue(tokens, keychainAccount());
    } catch (const KeychainStore::KeychainError &error) {
        Log::keychain().error(u"failed to persist Spotify tokens: "_s + error.errorDescription());
    }
}

QCoro::Task<QString> SpotifyAuth::validAccessToken()
{
    const auto tokens = cached();
    if (!tokens)
        throw PresenceSourceError::notAuthorized();
    if (!tokens->isExpired(m_clock.now()))
        co_return tokens->accessToken;
    auto refreshed = refresh();
    const Tokens fresh = co_await refreshed;
    co_return fresh.accessToken;
}

QCoro::Task<SpotifyAuth::Tokens> SpotifyAuth::refresh()
{
    const auto tokens = cached();
    if (!tokens)
        throw PresenceSourceError::notAuthorized();
    Log::oauth().info(u"refreshing Spotify access token"_s);
    Tokens fresh;
    try {
        auto requested = requestTokens(OAuthProtocol::refreshRequest(m_configuration.client(), tokens->refreshToken),
                                       tokens->refreshToken);
        fresh = co_await requested;
    } catch (const AuthError &error) {
        if (error.kind() != AuthError::Kind::tokenExchangeFailed)
            throw;
        Log::oauth().error(u"refresh rejected; clearing stored Spotify tokens"_s);
        signOut();
        throw PresenceSourceError::authorizationExpired();
    }
    persist(fresh);
    co_return fresh;
}

void SpotifyAuth::signOut()
{
    {
        std::lock_guard guard(m_lock);
        m_cachedTokens.reset();
    }
    try {
        m_keychain.remove(keychainAccount());
    } catch (const KeychainStore::KeychainError &) {
    }
    Log::oauth().info(u"Spotify tokens deleted from the Keychain"_s);
}

} // namespace brevito
