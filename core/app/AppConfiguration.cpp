// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/app/AppConfiguration.h"

#include "core/graph/MicrosoftAuth.h"
#include "core/log/Log.h"

#include <QFile>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace brevito::AppConfiguration {

namespace {

// The string under "ClientID" of the top-level dictionary, if that is what the list holds.
std::optional<QString> clientIDInPropertyList(const QByteArray &bytes)
{
    // Reads the dictionary as key and value pairs in document order, and gives up on the whole
    // list when the structure is not as expected.
    QXmlStreamReader xml(bytes);
    // Each call moves the reader on, so the order of these tests matters: first the root element,
    // then its first child.
    if (!xml.readNextStartElement() || xml.name() != u"plist"_s || !xml.readNextStartElement()
        || xml.name() != u"dict"_s)
        return std::nullopt;
    std::optional<QString> found;
    // Turns false at the end of the dictionary but also on malformed XML, which is why the error
    // is checked after the loop.
    while (xml.readNextStartElement()) {
        if (xml.name() != u"key"_s)
            return std::nullopt;
        // Leaves the reader at the key's end tag, so the next start element is that key's value.
        const QString key = xml.readElementText();
        if (!xml.readNextStartElement())
            return std::nullopt;
        const bool isString = xml.name() == u"string"_s;
        const bool isClientID = key == u"ClientID"_s;
        if (isString) {
            // Read even when the key is another one: the reader must stand past the value before
            // the loop looks for the next key.
            const QString value = xml.readElementText();
            if (isClientID)
                found = value;
        } else {
            // The last entry under a repeated key decides. A "ClientID" string "abc" followed by a
            // second "ClientID" holding true gives nothing, not "abc".
            if (isClientID)
                found.reset();
            xml.skipCurrentElement();
        }
    }
    // A list cut short after a good client ID is refused too, since the reader then reports an
    // error.
    if (xml.hasError() || !found || found->isEmpty())
        return std::nullopt;
    return found;
}

} // namespace

ClientIDSources ClientIDSources::standard()
{
    // `settings` is left unset, because the user's entry lives in AppSettings. AppEnvironment
    // fills it in; the overload without arguments therefore knows nothing of it.
    ClientIDSources sources;
    if (qEnvironmentVariableIsSet("SPOTIFY_CLIENT_ID"))
        sources.environment = qEnvironmentVariable("SPOTIFY_CLIENT_ID");
    sources.buildSetting = QStringLiteral(BREVITO_SPOTIFY_CLIENT_ID);
    QFile resource(u":/Spotify.plist"_s);
    if (resource.open(QIODevice::ReadOnly))
        sources.propertyList = resource.readAll();
    return sources;
}

std::optional<QString> spotifyClientID() { return spotifyClientID(ClientIDSources::standard()); }

std::optional<QString> spotifyClientID(const ClientIDSources &sources)
{
    const auto inUse = spotifyClientIDInUse(sources);
    return inUse ? std::optional(inUse->value) : std::nullopt;
}

// An empty value counts as missing and the search moves on. With an empty environment variable, a
// build setting of "$(ID)", no property list and "abc" in Settings, the result is "abc" with
// Origin::settings.
std::optional<Configured> spotifyClientIDInUse(const ClientIDSources &sources)
{
    if (sources.environment && !sources.environment->isEmpty())
        return Configured{*sources.environment, Origin::environment};
    // A "$(" value is a build setting nobody filled in.
    if (sources.buildSetting && !sources.buildSetting->isEmpty() && !sources.buildSetting->startsWith(u"$("_s))
        return Configured{*sources.buildSetting, Origin::builtIn};
    // A list without a usable client ID does not end the search; Settings is still asked. A hit
    // counts as built in, like the compiled value, since the list is a resource of the program.
    if (sources.propertyList) {
        if (const auto listed = clientIDInPropertyList(*sources.propertyList))
            return Configured{*listed, Origin::builtIn};
    }
    if (sources.settings && !sources.settings->isEmpty())
        return Configured{*sources.settings, Origin::settings};
    return std::nullopt;
}

QUrl spotifyRedirectURI()
{
    static const QUrl uri(u"http://127.0.0.1:8888/callback"_s);
    return uri;
}

QString missingClientIDMessage()
{
    // The address is taken from spotifyRedirectURI(), which the sign-in is configured with too, so
    // the user registers exactly the one in use.
    return u"No Spotify client ID is configured. Create an app at developer.spotify.com, add "_s
        + spotifyRedirectURI().toString()
        + u" as a redirect URI, then set SPOTIFY_CLIENT_ID before launching. See README.md."_s;
}

std::optional<Configured> microsoftClientID(const QString &entered)
{
    // An unset variable reads as an empty string, so unset and empty both fall through to the next
    // origin.
    const QString fromEnvironment = qEnvironmentVariable("BREVITO_MICROSOFT_CLIENT_ID");
    if (!fromEnvironment.isEmpty())
        return Configured{fromEnvironment, Origin::environment};
    const QString compiledIn = QStringLiteral(BREVITO_MICROSOFT_CLIENT_ID);
    if (!compiledIn.isEmpty())
        return Configured{compiledIn, Origin::builtIn};
    if (!entered.isEmpty())
        return Configured{entered, Origin::settings};
    return std::nullopt;
}

// Unlike the client ID this has no "nothing" case: without an environment value or an entry, the
// compiled tenant is returned. If that is the default, an entered "my-tenant" wins; if it is any
// other value, the entry is ignored.
Configured microsoftTenant(const QString &entered)
{
    const QString fromEnvironment = qEnvironmentVariable("BREVITO_MICROSOFT_TENANT");
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment, Origin::environment};
    const QString compiledIn = QStringLiteral(BREVITO_MICROSOFT_TENANT);
    // Only a tenant built in on purpose wins over the user's.
    if (!entered.isEmpty() && compiledIn == MicrosoftAuth::Configuration::defaultTenant())
        return {entered, Origin::settings};
    return {compiledIn, Origin::builtIn};
}

QString originText(Origin origin, const QString &variable)
{
    // There is no default label, so compilers can warn when a new Origin is not handled here.
    // `variable` is used only for a value from the environment.
    switch (origin) {
    case Origin::environment: return u"from %1 in the environment"_s.arg(variable);
    case Origin::builtIn: return u"built into this copy of Brevito"_s;
    case Origin::settings: return u"entered here"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QList<QSslCertificate> extraCertificateAuthorities()
{
    const QString path = qEnvironmentVariable("BREVITO_CA_CERTIFICATES");
    if (path.isEmpty())
        return {};
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(path);
    // A missing file and a file without certificates both end here. The error is logged and
    // startup goes on without extra authorities.
    if (authorities.isEmpty())
        Log::app().error(u"BREVITO_CA_CERTIFICATES names no PEM certificate: "_s + path);
    else
        Log::app().info(u"trusting %1 more certificate authorities from "_s.arg(authorities.size()) + path);
    return authorities;
}

QString missingMicrosoftClientIDMessage()
{
    return u"No Microsoft client ID is configured. Register an application in Microsoft Entra ID with the "
           u"delegated permission Presence.ReadWrite and the redirect URI http://localhost (mobile and desktop), "
           u"then enter its client ID in Settings under App registrations (or set BREVITO_MICROSOFT_CLIENT_ID before "
           u"launching). See README.md."_s;
}

} // namespace brevito::AppConfiguration
