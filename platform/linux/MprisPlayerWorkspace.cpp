// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/MprisPlayerWorkspace.h"

#include "core/spotify/SpotifyLocalSource.h"
#include "platform/linux/MprisPlayerChoice.h"

#include <QDBusConnectionInterface>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

MprisPlayerWorkspace::MprisPlayerWorkspace(Workspace &inner, const MprisPlayerChoice &players, QObject *parent)
    : Workspace(parent), m_inner(inner), m_players(players)
{
    // Launches and exits are those the inner workspace reports; the player itself is looked up
    // anew on each query instead.
    connect(&m_inner, &Workspace::applicationLaunched, this, &Workspace::applicationLaunched);
    connect(&m_inner, &Workspace::applicationTerminated, this, &Workspace::applicationTerminated);
}

std::optional<std::pair<QString, qint32>> MprisPlayerWorkspace::player()
{
    const auto name = m_players.current();
    if (!name)
        return std::nullopt;
    // The player may leave the bus between current() and this call. The reply is then invalid and
    // the process becomes 0, yet the player still counts as running for this answer.
    const QDBusReply<uint> pid = m_players.bus().interface()->servicePid(*name);
    return std::pair(*name, pid.isValid() ? qint32(pid.value()) : 0);
}

QList<RunningApplication> MprisPlayerWorkspace::runningApplications(const QString &bundleIdentifier)
{
    if (bundleIdentifier != SpotifyLocalSource::bundleIdentifier())
        return m_inner.runningApplications(bundleIdentifier);
    const auto running = player();
    if (!running)
        return {};
    const auto url = m_inner.urlForApplication(bundleIdentifier);
    // A desktop entry's URL wins; without one the bus name stands in, so
    // org.mpris.MediaPlayer2.vlc gives dbus:org.mpris.MediaPlayer2.vlc, the same URL
    // urlForApplication builds.
    return {{running->second, bundleIdentifier, url ? url : QUrl(u"dbus:"_s + running->first)}};
}

std::optional<QUrl> MprisPlayerWorkspace::urlForApplication(const QString &bundleIdentifier)
{
    auto url = m_inner.urlForApplication(bundleIdentifier);
    // For any other identifier an empty inner answer stands; only Spotify goes on to the player.
    if (url || bundleIdentifier != SpotifyLocalSource::bundleIdentifier())
        return url;
    // A player without a desktop entry is known by its bus name.
    const auto name = m_players.current();
    return name ? std::optional(QUrl(u"dbus:"_s + *name)) : std::nullopt;
}

} // namespace brevito
