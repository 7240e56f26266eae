// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/PresenceSourceKind.h"

#include "core/common/DesktopTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::PresenceSourceKinds {

// Gives each playback source kind its identifier, name and summary, and finds a kind again from
// its identifier. fromRawValue() searches this list using rawValue(), so a kind missing here could
// not be read back. The local source takes its name and summary from the current DesktopTexts on
// each call.
QList<PresenceSourceKind> allCases() { return {PresenceSourceKind::spotifyWebAPI, PresenceSourceKind::spotifyLocal}; }

QString rawValue(PresenceSourceKind kind)
{
    switch (kind) {
    case PresenceSourceKind::spotifyWebAPI: return u"spotifyWebAPI"_s;
    case PresenceSourceKind::spotifyLocal: return u"spotifyLocal"_s;
    }
    // Each switch here must cover every kind, as running past it is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

std::optional<PresenceSourceKind> fromRawValue(const QString &raw)
{
    // Comparing against rawValue() keeps both directions in step without a second table.
    for (const auto kind : allCases()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString displayName(PresenceSourceKind kind)
{
    switch (kind) {
    case PresenceSourceKind::spotifyWebAPI: return u"Spotify Web API"_s;
    case PresenceSourceKind::spotifyLocal: return DesktopTexts::current().localSourceName;
    }
    Q_UNREACHABLE();
    return {};
}

QString summary(PresenceSourceKind kind)
{
    switch (kind) {
    case PresenceSourceKind::spotifyWebAPI:
        return u"Sees playback on any device signed in to your account. Requires a one-time Spotify sign-in."_s;
    case PresenceSourceKind::spotifyLocal: return DesktopTexts::current().localSourceSummary;
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace brevito::PresenceSourceKinds
