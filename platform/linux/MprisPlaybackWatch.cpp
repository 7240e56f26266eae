// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/MprisPlaybackWatch.h"

#include "core/log/Log.h"
#include "core/platform/Clock.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {
// Turns D-Bus signals into a throttled changed() signal. Property changes of the followed player
// and players joining or leaving the bus both end in noteChange(), which starts announceWhenDue()
// unless an announcement is already pending. That coroutine sleeps on the clock, then emits. The
// owner calls follow() to say whose property changes count; joins and departures are noticed for
// every player name.
const QString playerPath = u"/org/mpris/MediaPlayer2"_s;
const QString playerInterface = u"org.mpris.MediaPlayer2.Player"_s;
const QString playerNamePrefix = u"org.mpris.MediaPlayer2."_s;
} // namespace

MprisPlaybackWatch::MprisPlaybackWatch(QDBusConnection bus, Clock &clock, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_clock(clock)
{
    m_watching = m_bus.connect(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s,
                               u"NameOwnerChanged"_s, this, SLOT(onNameOwnerChanged(QString, QString, QString)));
    if (!m_watching)
        Log::spotify().info(u"media players' change signals are not delivered; changes show at the next poll"_s);
}

MprisPlaybackWatch::~MprisPlaybackWatch() { m_stop.request_stop(); }

void MprisPlaybackWatch::follow(const std::optional<QString> &player)
{
    if (player == m_followed)
        return;
    const QString properties = u"org.freedesktop.DBus.Properties"_s;
    const char *slot = SLOT(onPropertiesChanged(QString, QVariantMap, QStringList));
    if (m_followed)
        m_bus.disconnect(*m_followed, playerPath, properties, u"PropertiesChanged"_s, this, slot);
    // Cleared before connecting, so that a failed connection leaves nothing followed and the next
    // call with the same player tries again instead of returning early.
    m_followed.reset();
    // The bus daemon matches a well-known sender name against its owner, also after the owner changes.
    if (player && m_bus.connect(*player, playerPath, properties, u"PropertiesChanged"_s, this, slot))
        m_followed = player;
}

bool MprisPlaybackWatch::mattersForPlayback(const QString &interface, const QVariantMap &changed,
                                            const QStringList &invalidated)
{
    if (interface != playerInterface)
        return false;
    const auto matters = [](const QString &property) {
        return property == u"PlaybackStatus"_s || property == u"Metadata"_s;
    };
    // An invalidated property is announced by name without its new value, so it counts as much as
    // a changed one.
    const QStringList changedNames = changed.keys();
    return std::ranges::any_of(changedNames, matters) || std::ranges::any_of(invalidated, matters);
}

void MprisPlaybackWatch::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                             const QStringList &invalidated)
{
    if (mattersForPlayback(interface, changed, invalidated))
        noteChange();
}

void MprisPlaybackWatch::onNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
{
    // Exactly one empty owner means the name appeared or vanished. A handover from one owner to
    // another has both set and is ignored.
    if (name.startsWith(playerNamePrefix) && oldOwner.isEmpty() != newOwner.isEmpty())
        noteChange();
}

void MprisPlaybackWatch::noteChange()
{
    // Changes while one announcement is due are told by it.
    if (!m_announcing)
        announceWhenDue();
}

QCoro::Task<> MprisPlaybackWatch::announceWhenDue()
{
    QPointer<MprisPlaybackWatch> self(this);
    m_announcing = true;
    double wait = settle;
    // If the last announcement was 0.5 s ago, the wait is max(0.25, 2.0 - 0.5) = 1.5 s; after 5 s
    // it is just the 0.25 s settle time.
    if (m_lastAnnounced)
        wait = std::max(wait, minimumGap - secondsBetween(*m_lastAnnounced, m_clock.now()));
    const std::stop_token stop = m_stop.get_token();
    auto slept = m_clock.sleepAsync(wait, stop);
    co_await slept;
    // The watch may be destroyed during the sleep, so no member may be touched before this check.
    // The token is a local copy and stays valid; it already reports the stop while the destructor
    // runs, before the QPointer clears.
    if (!self || stop.stop_requested())
        co_return;
    m_announcing = false;
    m_lastAnnounced = m_clock.now();
    Q_EMIT changed();
}

} // namespace brevito
