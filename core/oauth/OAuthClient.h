// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace brevito {

// One public OAuth client at one provider: everything the authorization-code
// flow with PKCE needs to know that differs between providers.
struct OAuthClient {
    QUrl authorizeEndpoint;
    QUrl tokenEndpoint;
    QString clientID;
    QStringList scopes;
    QUrl redirectURI;

    friend bool operator==(const OAuthClient &, const OAuthClient &) = default;
};

} // namespace brevito
