// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/graph/GraphHosts.h"
#include "core/oauth/OAuthSession.h"

#include <QUrl>

namespace brevito {

// The user's sign-in to a Microsoft work or school account, for setting the
// Teams status through Microsoft Graph.
class MicrosoftAuth : public OAuthSession {
public:
    static QString keychainAccount();
    static QString keychainService();
    static QString providerName();

    struct Configuration {
        // Empty means not configured.
        QString clientID;
        // "organizations" takes any work or school account.
        QString tenant = defaultTenant();
        // A loopback redirect without a port takes whatever port is free.
        QUrl redirectURI = defaultRedirectURI();
        QUrl loginHost = GraphHosts::standard().login;

        static QString defaultTenant();
        static QUrl defaultRedirectURI();
        static QStringList scopes();

        OAuthClient client() const;
    };

    MicrosoftAuth(Configuration configuration, KeychainStore keychain, HttpClient &http, Clock &clock,
                  Workspace &workspace);

    const Configuration &configuration() const { return m_configuration; }

private:
    const Configuration m_configuration;
};

} // namespace brevito
