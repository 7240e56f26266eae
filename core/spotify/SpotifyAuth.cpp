// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/spotify/SpotifyAuth.h"

#include "core/log/AppIdentity.h"
#include "core/oauth/ServiceHosts.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Names the item for both the session and hasStoredCredentials, so the two look in the same place.
QString SpotifyAuth::keychainAccount() { return u"spotify-oauth-tokens"_s; }

QString SpotifyAuth::keychainService() { return AppIdentity::bundleIdentifier() + u".spotify"_s; }

QString SpotifyAuth::providerName() { return u"Spotify"_s; }

QStringList SpotifyAuth::Configuration::defaultScopes() { return {u"user-read-currently-playing"_s}; }

QUrl SpotifyAuth::Configuration::defaultRedirectURI() { return QUrl(u"http://127.0.0.1:8888/callback"_s); }

OAuthClient SpotifyAuth::Configuration::client() const
{
    // Spotify matches the redirect exactly, so a redirect without a port keeps the usual one.
    QUrl redirect = redirectURI;
    redirect.setPort(redirectURI.port(8888));
    return {ServiceHosts::endpoint(accountsHost, u"/authorize"_s),
            ServiceHosts::endpoint(accountsHost, u"/api/token"_s), clientID, scopes, redirect};
}

// The base is initialised before m_configuration, so client() reads the configuration before it is
// moved from. Swapping these uses would build the client from emptied values.
SpotifyAuth::SpotifyAuth(Configuration configuration, KeychainStore keychain, HttpClient &http, Clock &clock,
                         Workspace &workspace)
    : OAuthSession({providerName(), configuration.client(), keychainAccount()}, std::move(keychain), http, clock,
                   workspace),
      m_configuration(std::move(configuration))
{ }

bool SpotifyAuth::hasStoredCredentials(const KeychainStore &keychain)
{
    try {
        // Tests only that the item exists; its content is not parsed, so true does not mean that
        // the tokens still work.
        return keychain.data(keychainAccount()).has_value();
    } catch (const KeychainStore::KeychainError &) {
        return false;
    }
}

} // namespace brevito
