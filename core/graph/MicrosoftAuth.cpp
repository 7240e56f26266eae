// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/graph/MicrosoftAuth.h"

#include "core/log/AppIdentity.h"
#include "core/oauth/ServiceHosts.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Describes the Microsoft sign-in to OAuthSession, which holds the session itself.
// Configuration::client joins the tenant's authorize and token endpoints with the client ID,
// scopes and redirect, and the constructor hands the result to the base class along with the
// provider name and keychain account.
QString MicrosoftAuth::keychainAccount() { return u"microsoft-oauth-tokens"_s; }

QString MicrosoftAuth::keychainService() { return AppIdentity::bundleIdentifier() + u".microsoft"_s; }

QString MicrosoftAuth::providerName() { return u"Microsoft"_s; }

QString MicrosoftAuth::Configuration::defaultTenant() { return u"organizations"_s; }

QUrl MicrosoftAuth::Configuration::defaultRedirectURI() { return QUrl(u"http://localhost"_s); }

// offline_access is what makes Microsoft issue a refresh token, which renewing an access token
// without the user depends on.
QStringList MicrosoftAuth::Configuration::scopes() { return {u"Presence.ReadWrite"_s, u"offline_access"_s}; }

OAuthClient MicrosoftAuth::Configuration::client() const
{
    // A tenant is a name, a domain or an ID; anything else could step out of its path segment.
    static const QRegularExpression tenantName(u"^[A-Za-z0-9][A-Za-z0-9.-]*$"_s);
    // "example.com" is used as given, while "a/b" or an empty tenant falls back to the default.
    const QString safeTenant = tenantName.match(tenant).hasMatch() ? tenant : defaultTenant();
    const QString base = u"/"_s + safeTenant + u"/oauth2/v2.0"_s;
    return {ServiceHosts::endpoint(loginHost, base + u"/authorize"_s),
            ServiceHosts::endpoint(loginHost, base + u"/token"_s), clientID, scopes(), redirectURI};
}

// The base class is initialised before the members, so client() reads the configuration before it
// is moved from.
MicrosoftAuth::MicrosoftAuth(Configuration configuration, KeychainStore keychain, HttpClient &http, Clock &clock,
                             Workspace &workspace)
    : OAuthSession({providerName(), configuration.client(), keychainAccount()}, std::move(keychain), http, clock,
                   workspace),
      m_configuration(std::move(configuration))
{ }

} // namespace brevito
