// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/FakeSpotify.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Gives the OAuth base Spotify's paths and scope and answers the one API path itself. The path is
// checked before the token, so an unknown path gets 404 even from a caller without a live token.
FakeSpotify::FakeSpotify(QObject *parent)
    : FakeOAuthProvider(u"/authorize"_s, u"/api/token"_s, u"user-read-currently-playing"_s, parent)
{ }

FakeSpotify::Answer FakeSpotify::serveAPI(const Request &request)
{
    if (request.path != u"/v1/me/player/currently-playing"_s)
        return Answer::json(404, R"({"error":{"status":404,"message":"Service not found"}})");
    if (!holdsLiveAccessToken(request))
        return Answer::json(401, R"({"error":{"status":401,"message":"The access token expired"}})");
    return m_playing;
}

} // namespace brevito
