#pragma once

#include "core/oauth/OAuthClient.h"
#include "core/oauth/OAuthTokens.h"
#include "core/spotify/KeychainStore.h"
#include "core/spotify/SpotifyAuthError.h"
#include "core/spotify/SpotifyHosts.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QUrl>
#include <mutex>
#include <optional>
#include <stop_token>

namespace brevito {

class Clock;
class Workspace;

// The OAuth client that signs the user in to Spotify once (authorization code
// with PKCE, no client secret, a loopback redirect), keeps the tokens in
// memory and in the secret store, and hands out access tokens, refreshing
// them shortly before they expire. Its tasks run on the caller's thread.
class SpotifyAuth {
public:
    using AuthError = SpotifyAuthError;

    static QString keychainAccount();
    static QString keychainService();
    static constexpr double signInTimeout = 180;

    struct Configuration {
        // Empty means not configured.
        QString clientID;
        QUrl redirectURI = defaultRedirectURI();
        QStringList scopes = defaultScopes();
        // Where the authorize and token endpoints live.
        QUrl accountsHost = SpotifyHosts::standard().accounts;

        static QStringList defaultScopes();
        static QUrl defaultRedirectURI();

        // The same client as the protocol sees it.
        OAuthClient client() const;
    };

    using Tokens = OAuthTokens;

    SpotifyAuth(Configuration configuration, KeychainStore keychain, QNetworkAccessManager &session, Clock &clock,
                Workspace &workspace);

    const Configuration &configuration() const { return m_configuration; }
    bool isAuthorized() const;
    QStringList grantedScopes() const;
    bool hasAllRequiredScopes() const;
    // Whether the store holds the tokens' item; any store error counts as no.
    static bool hasStoredCredentials(const KeychainStore &keychain);

    void primeFromKeychain();
    // The whole sign-in through the browser; ends with the tokens stored.
    QCoro::Task<> authorize(double timeout, std::stop_token stop = {});
    // An access token valid for at least another minute.
    QCoro::Task<QString> validAccessToken();
    QCoro::Task<Tokens> refresh();
    void signOut();

private:
    std::optional<Tokens> cached() const;
    QCoro::Task<Tokens> requestTokens(QByteArray body, std::optional<QString> previousRefreshToken);
    void persist(const Tokens &tokens);

    const Configuration m_configuration;
    const KeychainStore m_keychain;
    QNetworkAccessManager &m_session;
    Clock &m_clock;
    Workspace &m_workspace;
    mutable std::mutex m_lock;
    std::optional<Tokens> m_cachedTokens;
};

} // namespace brevito
