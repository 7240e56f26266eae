// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TimePoint.h"
#include "core/presence/PresenceSource.h"

#include <QUrl>

namespace brevito {

class Clock;
class SpotifyAuth;
struct HttpResponse;

// Reads the signed-in user's playback on any of their devices from the
// Spotify Web API, and keeps away from it while a rate limit lasts. One fetch
// at a time, on the caller's thread.
class SpotifyWebAPISource : public PresenceSource {
public:
    SpotifyWebAPISource(SpotifyAuth &auth, Clock &clock, QUrl apiHost);

    PresenceSourceKind kind() const override { return PresenceSourceKind::spotifyWebAPI; }
    bool requiresAuthorization() const override { return true; }
    bool isAuthorized() const override;
    QCoro::Task<std::optional<TrackPresence>> fetch(std::stop_token stop) override;

    const std::optional<TimePoint> &rateLimitedUntil() const { return m_rateLimitedUntil; }
    // The playing item of a 200 answer, or nothing.
    static std::optional<TrackPresence> presence(const QByteArray &body);

private:
    // Fails with the sign-in's own errors and NetworkError, which fetch() turns into the source's.
    QCoro::Task<std::optional<TrackPresence>> fetchSignedIn(std::stop_token stop);
    QCoro::Task<std::optional<TrackPresence>> perform(QString accessToken, std::stop_token stop);
    std::optional<TrackPresence> judge(const HttpResponse &response);

    SpotifyAuth &m_auth;
    Clock &m_clock;
    const QUrl m_endpoint;
    std::optional<TimePoint> m_rateLimitedUntil;
};

} // namespace brevito
