// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/spotify/SpotifyWebAPISource.h"

#include "core/common/JsonFields.h"
#include "core/common/NetworkError.h"
#include "core/log/Log.h"
#include "core/oauth/HttpClient.h"
#include "core/oauth/ServiceHosts.h"
#include "core/platform/Clock.h"
#include "core/presence/PresenceSourceError.h"
#include "core/spotify/SpotifyAuth.h"
#include "core/spotify/SpotifyHosts.h"

#include <QJsonDocument>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// The message of an API error envelope, when the body is one and has it.
std::optional<QString> envelopeMessage(const HttpResponse &response)
{
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    // A body that was too large counts as having no message, even if what arrived can be parsed.
    if (response.bodyTooLarge || !document.isObject())
        return std::nullopt;
    try {
        const QJsonObject error =
            JsonFields::requiredValue(document.object(), u"error"_s, QJsonValue::Object).toObject();
        // The result is dropped; the call serves just to check the field, and a DecodingError from
        // it rejects the whole envelope.
        JsonFields::optionalValue(error, u"status"_s, QJsonValue::Double);
        return JsonFields::optionalString(error, u"message"_s);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace

SpotifyWebAPISource::SpotifyWebAPISource(SpotifyAuth &auth, Clock &clock, QUrl apiHost)
    : m_auth(auth), m_clock(clock), m_endpoint(ServiceHosts::endpoint(apiHost, u"/v1/me/player/currently-playing"_s))
{ }

bool SpotifyWebAPISource::isAuthorized() const { return m_auth.isAuthorized(); }

QCoro::Task<std::optional<TrackPresence>> SpotifyWebAPISource::fetch(std::stop_token stop)
{
    try {
        auto fetched = fetchSignedIn(stop);
        // Awaited inside the try block, because handing the task on unawaited would let its errors
        // bypass the handlers below.
        co_return co_await fetched;
    } catch (const OAuthSignInError &error) {
        switch (error.kind()) {
        case OAuthSignInError::Kind::notSignedIn: throw PresenceSourceError::notAuthorized();
        case OAuthSignInError::Kind::signInExpired: throw PresenceSourceError::authorizationExpired();
        // Other sign-in errors pass through unchanged, so callers can meet an OAuthSignInError
        // here as well.
        default: throw;
        }
    } catch (const NetworkError &error) {
        throw PresenceSourceError::network(error.errorDescription());
    }
}

QCoro::Task<std::optional<TrackPresence>> SpotifyWebAPISource::fetchSignedIn(std::stop_token stop)
{
    // While a rate limit lasts, the fetch fails before a token is asked for or a request is sent.
    // With a limit of 30 seconds, a fetch 10 seconds later reports 20 seconds left.
    const TimePoint now = m_clock.now();
    if (m_rateLimitedUntil && now < *m_rateLimitedUntil)
        throw PresenceSourceError::rateLimited(secondsBetween(now, *m_rateLimitedUntil));

    auto tokenRequested = m_auth.validAccessToken();
    const QString accessToken = co_await tokenRequested;
    try {
        auto first = perform(accessToken, stop);
        co_return co_await first;
    } catch (const PresenceSourceError &error) {
        // Just an expired authorization falls out of the handler to the retry below. The retry
        // cannot sit inside it, as C++ does not allow co_await in a catch block.
        if (error.kind() != PresenceSourceError::Kind::authorizationExpired)
            throw;
    }
    // One refresh and one more try; whatever that yields is final.
    auto refreshed = m_auth.refresh();
    // The new token is taken straight from the refresh, not requested again through
    // validAccessToken().
    const SpotifyAuth::Tokens tokens = co_await refreshed;
    auto second = perform(tokens.accessToken, stop);
    co_return co_await second;
}

// The token is taken by value so that the suspended coroutine owns its copy.
QCoro::Task<std::optional<TrackPresence>> SpotifyWebAPISource::perform(QString accessToken, std::stop_token stop)
{
    QNetworkRequest request(m_endpoint);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    auto sent = m_auth.http().send(request, "GET", {}, stop, m_clock, 15);
    const HttpResponse response = co_await sent;
    co_return judge(response);
}

// Also keeps the rate limit: 200 and 204 clear it, 429 sets it, and other answers leave it as it
// was.
std::optional<TrackPresence> SpotifyWebAPISource::judge(const HttpResponse &response)
{
    switch (response.status) {
    // Zero is no HTTP status, so it is reported as a network failure rather than a service error.
    case 0: throw PresenceSourceError::network(u"malformed response"_s);
    // An oversized answer counts as nothing playing, not as a failure.
    case 200: m_rateLimitedUntil.reset(); return response.bodyTooLarge ? std::nullopt : presence(response.body);
    case 204: m_rateLimitedUntil.reset(); return std::nullopt;
    case 429: {
        const double seconds = HttpClient::backOff(response.retryAfter);
        // The wait counts from the moment the answer is judged. The log drops fractions, so 2.9
        // seconds is logged as 2s while the full 2.9 is kept.
        m_rateLimitedUntil = addSeconds(m_clock.now(), seconds);
        Log::spotify().error(u"rate limited by Spotify; backing off "_s
                             + QString::number(static_cast<qint64>(std::trunc(seconds))) + u"s"_s);
        throw PresenceSourceError::rateLimited(seconds);
    }
    // The message decides between two errors. One that mentions permission, in any letter case,
    // becomes permissionsMissing and goes to the caller, as a refresh would not add rights.
    // Otherwise authorizationExpired makes fetchSignedIn() refresh the token and try once more.
    case 401: {
        const auto message = envelopeMessage(response);
        if (message && message->contains(u"permission"_s, Qt::CaseInsensitive))
            throw PresenceSourceError::permissionsMissing(*message);
        throw PresenceSourceError::authorizationExpired();
    }
    case 403: throw PresenceSourceError::permissionsMissing(envelopeMessage(response).value_or(u"forbidden"_s));
    default: throw PresenceSourceError::serviceError(response.status, envelopeMessage(response));
    }
}

// Yields a whole track or nothing: a body that is no object, or a DecodingError halfway through,
// discards what was read so far.
std::optional<TrackPresence> SpotifyWebAPISource::presence(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    try {
        const QJsonObject root = document.object();
        const auto isPlaying = JsonFields::optionalValue(root, u"is_playing"_s, QJsonValue::Bool);
        const auto type = JsonFields::optionalString(root, u"currently_playing_type"_s);
        const auto item = JsonFields::optionalObject(root, u"item"_s);
        if (!item)
            return std::nullopt;
        TrackPresence presence;
        presence.trackID = JsonFields::optionalString(*item, u"id"_s);
        presence.trackName = JsonFields::requiredString(*item, u"name"_s);
        // A missing artist list is accepted and leaves artists empty, but a single malformed entry
        // discards the track.
        if (const auto artists = JsonFields::optionalValue(*item, u"artists"_s, QJsonValue::Array)) {
            for (const QJsonValue &artist : artists->toArray()) {
                if (!artist.isObject())
                    throw DecodingError(u"an artist is not an object"_s);
                presence.artists.append(JsonFields::requiredString(artist.toObject(), u"name"_s));
            }
        }
        if (const auto album = JsonFields::optionalObject(*item, u"album"_s))
            presence.albumName = JsonFields::requiredString(*album, u"name"_s);
        // A missing is_playing counts as paused.
        presence.isPlaying = isPlaying && isPlaying->toBool();
        // A type other than "track", such as "episode", yields nothing even with a complete item.
        // A missing type is accepted.
        if (type && *type != u"track"_s)
            return std::nullopt;
        return presence;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace brevito
