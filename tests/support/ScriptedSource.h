// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Cancelled.h"
#include "core/platform/Clock.h"
#include "core/presence/PresenceSource.h"
#include "core/presence/PresenceSourceError.h"

#include <QHash>
#include <QList>
#include <functional>
#include <variant>

namespace brevito {

// A playback source whose answers a test lists: one queued answer per read,
// then the standing answer for every later read. Records when it was read.
class ScriptedSource : public PresenceSource {
public:
    // A read that stays open until release() answers it, or until it is stopped (then it ends with Cancelled).
    struct Held { };
    using Answer = std::variant<std::optional<TrackPresence>, PresenceSourceError, Cancelled, Held>;

    explicit ScriptedSource(Clock &clock, PresenceSourceKind kind = PresenceSourceKind::spotifyLocal)
        : m_clock(clock), m_kind(kind)
    { }

    // The answer from now on (after any queued ones).
    void answer(const Answer &answer) { m_standing = answer; }
    void queue(const Answer &answer) { m_queued.append(answer); }
    // Runs just before the given read (1 is the first) is answered, as the world changing between ticks.
    void atRead(int read, std::function<void()> action) { m_actions.insert(read, std::move(action)); }
    // Answers the held read.
    void release(const Answer &answer) { m_release = answer; }
    bool isHolding() const { return m_holding; }

    int reads() const { return int(m_readTimes.size()); }
    const QList<TimePoint> &readTimes() const { return m_readTimes; }

    PresenceSourceKind kind() const override { return m_kind; }
    bool requiresAuthorization() const override { return false; }
    bool isAuthorized() const override { return true; }
    QCoro::Task<std::optional<TrackPresence>> fetch(std::stop_token stop) override;
    bool announcesChanges() const override { return m_announcesChanges; }
    void setAnnouncesChanges(bool announces) { m_announcesChanges = announces; }

private:
    Clock &m_clock;
    PresenceSourceKind m_kind;
    Answer m_standing = std::optional<TrackPresence>();
    QList<Answer> m_queued;
    QHash<int, std::function<void()>> m_actions;
    QList<TimePoint> m_readTimes;
    std::optional<Answer> m_release;
    bool m_holding = false;
    bool m_announcesChanges = false;
};

inline TrackPresence playing(const QString &track, const QString &artist = QStringLiteral("Fleetwood Mac"))
{
    return {track, {artist}, std::nullopt, true, std::nullopt};
}

inline TrackPresence paused(const QString &track, const QString &artist = QStringLiteral("Fleetwood Mac"))
{
    return {track, {artist}, std::nullopt, false, std::nullopt};
}

} // namespace brevito
