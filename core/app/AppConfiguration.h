// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <optional>

namespace brevito::AppConfiguration {

// Where a value in use came from.
enum class Origin { environment, builtIn, settings };

struct Configured {
    QString value;
    Origin origin;
    friend bool operator==(const Configured &, const Configured &) = default;
};

// Where a Spotify client identifier may come from, in the order they are asked.
struct ClientIDSources {
    // The "SPOTIFY_CLIENT_ID" environment variable.
    std::optional<QString> environment;
    // The value compiled in (the BREVITO_SPOTIFY_CLIENT_ID CMake cache variable).
    std::optional<QString> buildSetting;
    // The bytes of the "Spotify.plist" resource, an XML property list.
    std::optional<QByteArray> propertyList;
    // What the user entered in Settings.
    std::optional<QString> settings;

    static ClientIDSources standard();
};

// Looked up afresh on every call; nothing is trimmed and the first hit wins.
std::optional<QString> spotifyClientID();
std::optional<QString> spotifyClientID(const ClientIDSources &sources);
std::optional<Configured> spotifyClientIDInUse(const ClientIDSources &sources);

QUrl spotifyRedirectURI();
QString missingClientIDMessage();

// The Microsoft application's client ID: "BREVITO_MICROSOFT_CLIENT_ID", else
// the value compiled in (BREVITO_MICROSOFT_CLIENT_ID), else the one entered in
// Settings; nothing when all are empty.
std::optional<Configured> microsoftClientID(const QString &entered = {});
// "BREVITO_MICROSOFT_TENANT", else the value compiled in (BREVITO_MICROSOFT_TENANT)
// unless that is the default and a tenant was entered in Settings.
Configured microsoftTenant(const QString &entered = {});
// "from SPOTIFY_CLIENT_ID in the environment", "built in", "entered here".
QString originText(Origin origin, const QString &variable);
QString missingMicrosoftClientIDMessage();

// Certificate authorities trusted besides the system's, from the PEM file
// named in "BREVITO_CA_CERTIFICATES": a company proxy that looks into TLS signs
// with its own, and a test's fake services do too.
QList<QSslCertificate> extraCertificateAuthorities();

} // namespace brevito::AppConfiguration
