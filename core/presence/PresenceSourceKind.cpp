#include "core/presence/PresenceSourceKind.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::PresenceSourceKinds {

QList<PresenceSourceKind> allCases() { return {PresenceSourceKind::spotifyWebAPI, PresenceSourceKind::spotifyLocal}; }

QString rawValue(PresenceSourceKind kind)
{
    switch (kind) {
    case PresenceSourceKind::spotifyWebAPI: return u"spotifyWebAPI"_s;
    case PresenceSourceKind::spotifyLocal: return u"spotifyLocal"_s;
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<PresenceSourceKind> fromRawValue(const QString &raw)
{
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
    case PresenceSourceKind::spotifyLocal: return u"Local Spotify app"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QString summary(PresenceSourceKind kind)
{
    switch (kind) {
    case PresenceSourceKind::spotifyWebAPI:
        return u"Sees playback on any device signed in to your account. Requires a one-time Spotify sign-in."_s;
    case PresenceSourceKind::spotifyLocal:
        return u"Reads the Spotify app on this Mac only. No sign-in, works offline, shows the primary artist only."_s;
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace brevito::PresenceSourceKinds
