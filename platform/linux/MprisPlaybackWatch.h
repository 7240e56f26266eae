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

// Tells when a media player on the bus reports a new track or playback state,
// or a player comes or goes, so a read can follow at once rather than at the
// next poll. Bursts fold into one `changed`, a moment after the change that
// began them, and a chatty player gets at most one every `minimumGap` seconds.
class MprisPlaybackWatch : public QObject {
    Q_OBJECT

public:
    static constexpr double settle = 0.25;
    static constexpr double minimumGap = 2.0;

    MprisPlaybackWatch(QDBusConnection bus, Clock &clock, QObject *parent = nullptr);
    ~MprisPlaybackWatch() override;

    // False when the bus would not deliver the signals; polling still finds every change.
    bool isWatching() const { return m_watching; }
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
    bool m_announcing = false;
    std::optional<TimePoint> m_lastAnnounced;
    std::stop_source m_stop;
};

} // namespace brevito
