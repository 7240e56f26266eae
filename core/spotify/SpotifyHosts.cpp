#include "core/spotify/SpotifyHosts.h"

#include <QHostAddress>
#include <QtGlobal>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Tokens travel to these hosts: in the clear only to this machine.
bool isSafe(const QUrl &url)
{
    if (url.scheme() == u"https")
        return true;
    const QHostAddress address(url.host());
    return url.scheme() == u"http" && (url.host() == u"localhost" || address.isLoopback());
}

QUrl overridden(const char *variable, const QUrl &standard)
{
    const QUrl fromEnvironment(qEnvironmentVariable(variable), QUrl::StrictMode);
    return fromEnvironment.isValid() && !fromEnvironment.host().isEmpty() && isSafe(fromEnvironment) ? fromEnvironment
                                                                                                   : standard;
}

} // namespace

SpotifyHosts SpotifyHosts::standard()
{
    return {QUrl(u"https://accounts.spotify.com"_s), QUrl(u"https://api.spotify.com"_s)};
}

SpotifyHosts SpotifyHosts::fromEnvironment()
{
    const SpotifyHosts hosts = standard();
    return {overridden("BREVITO_SPOTIFY_ACCOUNTS_URL", hosts.accounts), overridden("BREVITO_SPOTIFY_API_URL", hosts.webAPI)};
}

QUrl SpotifyHosts::endpoint(const QUrl &host, const QString &path)
{
    QUrl url = host;
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace brevito
