// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/PresenceSourceKind.h"
#include "core/presence/TrackPresence.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <stop_token>

namespace brevito {

// A playback source. fetch() yields nothing when nothing is loaded or
// playback is stopped, a presence with isPlaying false when paused, and
// fails with PresenceSourceError; once `stop` is requested it may end early
// with Cancelled.
class PresenceSource {
public:
    virtual ~PresenceSource() = default;

    virtual PresenceSourceKind kind() const = 0;
    QString displayName() const { return PresenceSourceKinds::displayName(kind()); }
    virtual bool requiresAuthorization() const = 0;
    virtual bool isAuthorized() const = 0;
    virtual QCoro::Task<std::optional<TrackPresence>> fetch(std::stop_token stop) = 0;
    // Whether the desktop tells when playback changes, so polling is only a backstop.
    virtual bool announcesChanges() const { return false; }
};

} // namespace brevito
