// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Platform.h"
#include "core/presence/PresenceSource.h"
#include "core/spotify/LocalPlaybackReading.h"

#include <atomic>

namespace brevito {

// Reads what the Spotify app on this machine is playing by running one player
// script on the script runner's thread, with a time limit.
class SpotifyLocalSource : public PresenceSource {
public:
    static QString bundleIdentifier();
    static constexpr double readTimeout = 5;
    static constexpr double firstReadTimeout = 20;

    explicit SpotifyLocalSource(const Platform &platform) : m_platform(platform) { }

    PresenceSourceKind kind() const override { return PresenceSourceKind::spotifyLocal; }
    bool requiresAuthorization() const override { return false; }
    // Whether Spotify is installed (not whether it may be automated).
    bool isAuthorized() const override;
    QCoro::Task<std::optional<TrackPresence>> fetch(std::stop_token stop) override;
    bool announcesChanges() const override { return m_changesAnnounced; }
    // The desktop's player signals reach localPlaybackMayHaveChanged().
    void setChangesAnnounced(bool announced) { m_changesAnnounced = announced; }

    QCoro::Task<LocalPlaybackReading> read();
    bool isSpotifyRunning() const;

    // The player script, built once.
    static const QString &scriptSource();
    // The script's one-line answer as a reading; fails with parseFailure.
    static LocalPlaybackReading parse(const QString &answer);
    // Process-wide: whether any read has produced a reading yet.
    static bool hasCompletedFirstRead();

private:
    static LocalPlaybackReading readOnThisThread(const Platform &platform);
    // Runs on the script runner's thread.
    static LocalPlaybackReading execute(const Platform &platform);

    Platform m_platform;
    std::atomic<bool> m_changesAnnounced = false;
};

} // namespace brevito
