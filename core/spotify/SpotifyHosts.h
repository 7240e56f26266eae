#pragma once

#include <QUrl>

namespace brevito {

// Where the Spotify accounts service and Web API live: Spotify's public hosts
// over HTTPS, unless the environment points them elsewhere
// ("BREVITO_SPOTIFY_ACCOUNTS_URL", "BREVITO_SPOTIFY_API_URL"), as black-box
// runs against a local server do: over HTTPS, or plain HTTP to this machine only.
struct SpotifyHosts {
    QUrl accounts;
    QUrl webAPI;

    static SpotifyHosts standard();
    static SpotifyHosts fromEnvironment();
    // The host's URL with this absolute path.
    static QUrl endpoint(const QUrl &host, const QString &path);
};

} // namespace brevito
