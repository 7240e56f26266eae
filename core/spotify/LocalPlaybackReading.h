// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/TrackPresence.h"

#include <optional>

namespace brevito {

// What the Spotify app said it was doing.
class LocalPlaybackReading {
public:
    enum class Kind { paused, playing, notRunning, stopped };

    // With the constructor private, these factories tie the track to the kind: paused and playing
    // must be given one, notRunning and stopped cannot have one.
    static LocalPlaybackReading paused(TrackPresence track) { return {Kind::paused, std::move(track)}; }
    static LocalPlaybackReading playing(TrackPresence track) { return {Kind::playing, std::move(track)}; }
    static LocalPlaybackReading notRunning() { return {Kind::notRunning, std::nullopt}; }
    static LocalPlaybackReading stopped() { return {Kind::stopped, std::nullopt}; }

    Kind kind() const { return m_kind; }
    // The track while paused or playing.
    const std::optional<TrackPresence> &presence() const { return m_presence; }
    // False for paused as well as playing, so a caller that needs to tell those two apart has to
    // look at kind().
    bool isDefinitelySilent() const { return m_kind == Kind::notRunning || m_kind == Kind::stopped; }

    // Compares the track along with the kind, so two playing readings with different tracks are
    // unequal.
    friend bool operator==(const LocalPlaybackReading &, const LocalPlaybackReading &) = default;

private:
    LocalPlaybackReading(Kind kind, std::optional<TrackPresence> presence)
        : m_kind(kind), m_presence(std::move(presence))
    { }

    Kind m_kind;
    std::optional<TrackPresence> m_presence;
};

} // namespace brevito
