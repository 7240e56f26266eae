// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TimePoint.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <optional>
#include <stop_token>

namespace brevito {

class Clock;

// Tells when the followed media player reports a new track or playback state,
// or a player comes or goes, so a read can follow at once rather than at the
// next poll. Only the followed player's signals are delivered (a match rule on
// the sender), so no other client's flood is ever read. Bursts fold into one
// `changed`, a moment after the change that began them, and a chatty player
// gets at most one every `minimumGap` seconds.
class MprisPlaybackWatch : public QObject {
    Q_OBJECT

public:
    static constexpr double settle = 0.25;
    static constexpr double minimumGap = 2.0;

    MprisPlaybackWatch(QDBusConnection bus, Clock &clock, QObject *parent = nullptr);
    ~MprisPlaybackWatch() override;

    // False when the bus would not deliver the signals; polling still finds every change.
    bool isWatching() const { return m_watching; }
    // The player whose signals count now (its bus name); nothing for none.
    void follow(const std::optional<QString> &player);
    const std::optional<QString> &followed() const { return m_followed; }
    // Whether a player's PropertiesChanged says something a read would see.
    static bool mattersForPlayback(const QString &interface, const QVariantMap &changed,
                                   const QStringList &invalidated);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void onNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    void noteChange();
    QCoro::Task<> announceWhenDue();

    QDBusConnection m_bus;
    Clock &m_clock;
    bool m_watching = false;
    std::optional<QString> m_followed;
    bool m_announcing = false;
    std::optional<TimePoint> m_lastAnnounced;
    std::stop_source m_stop;
};

} // namespace brevito
