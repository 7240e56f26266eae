// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TimePoint.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brevito {

// What a sign-in leaves: the tokens and when the access token expires.
struct OAuthTokens {
    QString accessToken;
    QString refreshToken;
    TimePoint expiresAt;
    QString scope;

    // Not valid for another minute.
    bool isExpired(TimePoint now) const;
    // The stored form; the expiry counts seconds from 1 January 2001.
    QJsonObject toJson() const;
    static std::optional<OAuthTokens> fromJson(const QJsonObject &object);
    friend bool operator==(const OAuthTokens &, const OAuthTokens &) = default;
};

} // namespace brevito
