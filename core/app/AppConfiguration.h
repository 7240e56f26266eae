#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <optional>

namespace brevito::AppConfiguration {

// Where a Spotify client identifier may come from, in the order they are asked.
struct ClientIDSources {
    // The "SPOTIFY_CLIENT_ID" environment variable.
    std::optional<QString> environment;
    // The value compiled in (the BREVITO_SPOTIFY_CLIENT_ID CMake cache variable).
    std::optional<QString> buildSetting;
    // The bytes of the "Spotify.plist" resource, an XML property list.
    std::optional<QByteArray> propertyList;

    static ClientIDSources standard();
};

// Looked up afresh on every call; nothing is trimmed and the first hit wins.
std::optional<QString> spotifyClientID();
std::optional<QString> spotifyClientID(const ClientIDSources &sources);

QUrl spotifyRedirectURI();
QString missingClientIDMessage();

// The Microsoft application's client ID: "BREVITO_MICROSOFT_CLIENT_ID", else
// the value compiled in (BREVITO_MICROSOFT_CLIENT_ID); nothing when both are empty.
std::optional<QString> microsoftClientID();
// "BREVITO_MICROSOFT_TENANT", else the value compiled in (BREVITO_MICROSOFT_TENANT).
QString microsoftTenant();
QString missingMicrosoftClientIDMessage();

// Certificate authorities trusted besides the system's, from the PEM file
// named in "BREVITO_CA_CERTIFICATES": a company proxy that looks into TLS signs
// with its own, and a test's fake services do too.
QList<QSslCertificate> extraCertificateAuthorities();

} // namespace brevito::AppConfiguration
