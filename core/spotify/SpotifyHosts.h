// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

namespace brevito {

// Where the Spotify accounts service and Web API live: Spotify's public hosts
// over HTTPS, unless the environment points them elsewhere
// ("BREVITO_SPOTIFY_ACCOUNTS_URL", "BREVITO_SPOTIFY_API_URL").
struct SpotifyHosts {
    QUrl accounts;
    QUrl webAPI;

    static SpotifyHosts standard();
    static SpotifyHosts fromEnvironment();
};

} // namespace brevito
