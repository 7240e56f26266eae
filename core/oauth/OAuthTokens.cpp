// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/OAuthTokens.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Seconds between the Unix epoch and 1 January 2001, the stored dates' origin.
constexpr double referenceDateOffset = 978307200;
// Stored dates further than this from the Unix epoch are not dates: half of
// what the clock's time points hold, so no arithmetic on them can overflow.
constexpr double furthestDate = std::chrono::duration<double>(TimePoint::duration::max()).count() / 2;

} // namespace

bool OAuthTokens::isExpired(TimePoint now) const { return now >= addSeconds(expiresAt, -60); }

QJsonObject OAuthTokens::toJson() const
{
    const double sinceReference =
        std::chrono::duration<double>(expiresAt.time_since_epoch()).count() - referenceDateOffset;
    return {{u"accessToken"_s, accessToken},
            {u"refreshToken"_s, refreshToken},
            {u"expiresAt"_s, sinceReference},
            {u"scope"_s, scope}};
}

std::optional<OAuthTokens> OAuthTokens::fromJson(const QJsonObject &object)
{
    const QJsonValue expiresAt = object.value(u"expiresAt"_s);
    for (const auto &key : {u"accessToken"_s, u"refreshToken"_s, u"scope"_s}) {
        if (!object.value(key).isString())
            return std::nullopt;
    }
    if (!expiresAt.isDouble() || !(std::abs(expiresAt.toDouble() + referenceDateOffset) < furthestDate))
        return std::nullopt;
    return OAuthTokens{object.value(u"accessToken"_s).toString(), object.value(u"refreshToken"_s).toString(),
                       addSeconds(TimePoint(), expiresAt.toDouble() + referenceDateOffset),
                       object.value(u"scope"_s).toString()};
}

} // namespace brevito
