#include "core/spotify/SpotifyAuth.h"

#include "core/common/DecodingError.h"
#include "core/common/JsonFields.h"
#include "core/platform/Clock.h"
#include "core/platform/Workspace.h"
#include "core/presence/PresenceSourceError.h"
#include "core/shell/AppIdentity.h"
#include "core/shell/Log.h"
#include "core/shell/Redact.h"
#include "core/spotify/HttpExchange.h"
#include "core/spotify/LoopbackCallbackServer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Seconds between the Unix epoch and 1 January 2001, the stored dates' origin.
constexpr double referenceDateOffset = 978307200;
// No token lives longer than this; a larger expires_in is taken as this.
constexpr double longestTokenLife = 366.0 * 24 * 3600;
// Stored dates beyond this many seconds from the origin are not dates.
constexpr double furthestStoredDate = 1e11;

QString urlSafeBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomURLSafe(int byteCount)
{
    QByteArray bytes(byteCount, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return urlSafeBase64(bytes);
}

// Compares without leaking through its timing where the two first differ.
bool equalInConstantTime(const QString &a, const QString &b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

struct TokenResponseBody {
    QString accessToken;
    qint64 expiresIn = 0;
    std::optional<QString> refreshToken;
    std::optional<QString> scope;

    static TokenResponseBody decode(const QByteArray &bytes)
    {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        if (!document.isObject())
            throw DecodingError(u"the token response is not a JSON object"_s);
        const QJsonObject object = document.object();
        const QString accessToken = JsonFields::requiredString(object, u"access_token"_s);
        const double seconds = JsonFields::requiredValue(object, u"expires_in"_s, QJsonValue::Double).toDouble();
        if (seconds != std::trunc(seconds))
            throw DecodingError(u"expires_in is not a whole number"_s);
        // A negative or absurd lifetime must not carry the expiry out of range.
        return {accessToken, static_cast<qint64>(std::clamp(seconds, 0.0, longestTokenLife)),
                JsonFields::optionalString(object, u"refresh_token"_s),
                JsonFields::optionalString(object, u"scope"_s)};
    }
};

// The message of a token error body: its description, else its error code.
// Nothing when the body does not decode; an empty inner value when it decodes
// without either.
std::optional<std::optional<QString>> tokenErrorMessage(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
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

} // namespace

QString SpotifyAuth::keychainAccount() { return u"spotify-oauth-tokens"_s; }

QString SpotifyAuth::keychainService() { return AppIdentity::bundleIdentifier() + u".spotify"_s; }

QStringList SpotifyAuth::Configuration::defaultScopes() { return {u"user-read-currently-playing"_s}; }

QUrl SpotifyAuth::Configuration::defaultRedirectURI() { return QUrl(u"http://127.0.0.1:8888/callback"_s); }

bool SpotifyAuth::Tokens::isExpired(TimePoint now) const { return now >= addSeconds(expiresAt, -60); }

QJsonObject SpotifyAuth::Tokens::toJson() const
{
    const double sinceReference =
        std::chrono::duration<double>(expiresAt.time_since_epoch()).count() - referenceDateOffset;
    return {{u"accessToken"_s, accessToken},
            {u"refreshToken"_s, refreshToken},
            {u"expiresAt"_s, sinceReference},
            {u"scope"_s, scope}};
}

std::optional<SpotifyAuth::Tokens> SpotifyAuth::Tokens::fromJson(const QJsonObject &object)
{
    const QJsonValue expiresAt = object.value(u"expiresAt"_s);
    for (const auto &key : {u"accessToken"_s, u"refreshToken"_s, u"scope"_s}) {
        if (!object.value(key).isString())
            return std::nullopt;
    }
    if (!expiresAt.isDouble() || !(std::abs(expiresAt.toDouble()) < furthestStoredDate))
        return std::nullopt;
    return Tokens{object.value(u"accessToken"_s).toString(), object.value(u"refreshToken"_s).toString(),
                  TimePoint(std::chrono::duration_cast<TimePoint::duration>(
                      std::chrono::duration<double>(expiresAt.toDouble() + referenceDateOffset))),
                  object.value(u"scope"_s).toString()};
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

QUrl SpotifyAuth::authorizeURL(const QString &state, const QString &challenge) const
{
    QUrl url = SpotifyHosts::endpoint(m_configuration.accountsHost, u"/authorize"_s);
    url.setQuery(QString::fromUtf8(HttpExchange::formEncoded({
                     {u"response_type"_s, u"code"_s},
                     {u"client_id"_s, m_configuration.clientID},
                     {u"scope"_s, m_configuration.scopes.join(u' ')},
                     {u"redirect_uri"_s, m_configuration.redirectURI.toString(QUrl::FullyEncoded)},
                     {u"state"_s, state},
                     {u"code_challenge_method"_s, u"S256"_s},
                     {u"code_challenge"_s, challenge},
                 })),
                 QUrl::StrictMode);
    return url;
}

QCoro::Task<> SpotifyAuth::authorize(double timeout, std::stop_token stop)
{
    if (m_configuration.clientID.isEmpty())
        throw AuthError::notConfigured();

    const QString verifier = randomURLSafe(64);
    const QString challenge =
        urlSafeBase64(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
    const QString state = randomURLSafe(16);

    const auto port = static_cast<quint16>(m_configuration.redirectURI.port(8888));
    // Stops itself on every way out of here.
    LoopbackCallbackServer server(m_clock, port, m_configuration.redirectURI.path());
    server.start();

    Log::oauth().info(u"starting Spotify authorization (scopes: "_s + m_configuration.scopes.join(u' ') + u")"_s);
    m_workspace.openURL(authorizeURL(state, challenge));

    auto waited = server.waitForCallback(timeout, stop);
    const LoopbackCallbackServer::Parameters callback = co_await waited;

    if (callback.contains(u"error"_s)) {
        const QString error = callback.value(u"error"_s);
        throw error == u"access_denied"_s ? AuthError::cancelled() : AuthError::denied(error);
    }
    if (!callback.contains(u"state"_s) || !equalInConstantTime(callback.value(u"state"_s), state)) {
        Log::oauth().error(u"authorization state mismatch \u2014 possible CSRF, aborting"_s);
        throw AuthError::stateMismatch();
    }
    if (!callback.contains(u"code"_s))
        throw AuthError::cancelled();

    auto exchanged = requestTokens({{u"grant_type"_s, u"authorization_code"_s},
                                    {u"code"_s, callback.value(u"code"_s)},
                                    {u"redirect_uri"_s, m_configuration.redirectURI.toString(QUrl::FullyEncoded)},
                                    {u"client_id"_s, m_configuration.clientID},
                                    {u"code_verifier"_s, verifier}},
                                   std::nullopt);
    const Tokens tokens = co_await exchanged;
    persist(tokens);
    const auto expiresIn = static_cast<qint64>(secondsBetween(m_clock.now(), tokens.expiresAt));
    Log::oauth().info(u"Spotify authorized; access token "_s + Redact::secret(tokens.accessToken)
                      + u", expires in "_s + QString::number(expiresIn) + u"s"_s);
}

QCoro::Task<SpotifyAuth::Tokens> SpotifyAuth::requestTokens(QList<std::pair<QString, QString>> fields,
                                                            std::optional<QString> fallbackRefreshToken)
{
    QNetworkRequest request(SpotifyHosts::endpoint(m_configuration.accountsHost, u"/api/token"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    request.setTransferTimeout(30000);
    auto sent = HttpExchange::send(m_session, request, "POST", HttpExchange::formEncoded(fields), {});
    const HttpResponse response = co_await sent;
    if (response.status == 0)
        throw AuthError::tokenExchangeFailed(u"malformed response"_s);

    if (response.status == 200) {
        if (response.bodyTooLarge)
            throw DecodingError(u"the token response is too large"_s);
        const TokenResponseBody body = TokenResponseBody::decode(response.body);
        const auto refreshToken = body.refreshToken ? body.refreshToken : fallbackRefreshToken;
        if (!refreshToken)
            throw AuthError::tokenExchangeFailed(u"no refresh token returned"_s);
        co_return Tokens{body.accessToken, *refreshToken, addSeconds(m_clock.now(), double(body.expiresIn)),
                         body.scope.value_or(m_configuration.scopes.join(u' '))};
    }

    const QString status = QString::number(response.status);
    const auto decoded = response.bodyTooLarge ? std::nullopt : tokenErrorMessage(response.body);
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
        auto requested = requestTokens({{u"grant_type"_s, u"refresh_token"_s},
                                        {u"refresh_token"_s, tokens->refreshToken},
                                        {u"client_id"_s, m_configuration.clientID}},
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
