// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brevito {

// What a playback source saw: one track, playing or paused.
struct TrackPresence {
    QString trackName;
    QStringList artists;
    std::optional<QString> albumName;
    bool isPlaying = false;
    std::optional<QString> trackID;

    QString joinedArtists() const;
    QString primaryArtist() const;
    // Recognises the same track across reads, also without a source identifier.
    QString identity() const;

    friend bool operator==(const TrackPresence &, const TrackPresence &) = default;
};

} // namespace brevito
