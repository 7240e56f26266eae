// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// A currently-playing answer of the Web API, and a Retry-After header.
#include "core/common/Error.h"
#include "core/oauth/HttpClient.h"
#include "core/spotify/SpotifyWebAPISource.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

using namespace brevito;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::SilentLog log;
    const QByteArray body = fuzz::bytes(data, size);
    try {
        SpotifyWebAPISource::presence(body);
    } catch (const Error &) { }
    const double wait = HttpClient::backOff(body.left(64));
    fuzz::require(std::isfinite(wait) && wait >= 0 && wait <= HttpClient::longestBackOff);
    return 0;
}
