// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/oauth/OAuthSession.h"
#include "core/spotify/SpotifyHosts.h"

#include <QStringList>
#include <QUrl>

namespace brevito {

// The user's Spotify sign-in, for the Web API source.
class SpotifyAuth : public OAuthSession {
public:
    static QString keychainAccount();
    static QString keychainService();
    static QString providerName();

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

    SpotifyAuth(Configuration configuration, KeychainStore keychain, HttpClient &http, Clock &clock,
                Workspace &workspace);

    const Configuration &configuration() const { return m_configuration; }
    // Whether the store holds the tokens' item; any store error counts as no.
    static bool hasStoredCredentials(const KeychainStore &keychain);

private:
    const Configuration m_configuration;
};

} // namespace brevito
