// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/spotify/SpotifyHosts.h"

#include "core/oauth/ServiceHosts.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

SpotifyHosts SpotifyHosts::standard()
{
    return {QUrl(u"https://accounts.spotify.com"_s), QUrl(u"https://api.spotify.com"_s)};
}

SpotifyHosts SpotifyHosts::fromEnvironment()
{
    const SpotifyHosts hosts = standard();
    // Each host is looked up by itself with the standard one as its fallback, so redirecting the
    // Web API alone leaves the accounts service at its public address.
    return {ServiceHosts::fromEnvironment("BREVITO_SPOTIFY_ACCOUNTS_URL", hosts.accounts),
            ServiceHosts::fromEnvironment("BREVITO_SPOTIFY_API_URL", hosts.webAPI)};
}

} // namespace brevito
