// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// What a token endpoint answers, successful or not.
#include "core/common/DecodingError.h"
#include "core/oauth/OAuthProtocol.h"
#include "fuzz/FuzzSupport.h"

using namespace brevito;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    OAuthProtocol::tokenErrorMessage(body);
    try {
        const auto response = OAuthProtocol::decodeTokenResponse(body);
        fuzz::require(response.expiresIn >= 0 && response.expiresIn <= 366 * 24 * 3600);
        const TimePoint now(std::chrono::seconds(1767225600));
        if (const auto tokens = OAuthProtocol::tokensFrom(response, now, QStringLiteral("old"), {})) {
            // What is stored reads back as it was.
            const auto stored = OAuthTokens::fromJson(tokens->toJson());
            fuzz::require(stored && stored->accessToken == tokens->accessToken && stored->scope == tokens->scope);
        }
    } catch (const DecodingError &) { }
    return 0;
}
