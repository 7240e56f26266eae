// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TimePoint.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <optional>

namespace brevito {

class Clock;

// The object a running copy exports, as the freedesktop application interface
// has it: Activate brings the program forward.
class ApplicationActivation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    using QObject::QObject;

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);

Q_SIGNALS:
    // The launch's token for the desktop's focus-stealing prevention, when it sent one.
    void activated(const QString &activationToken);
};

// One copy per user session: the first launch owns the application's name on
// the session bus, and a later one asks that copy to come forward instead of
// starting a second sync loop over the same preferences. However often it is
// asked, it comes forward at most once per `activationInterval`: a burst of
// requests is answered by one at its start and one at its end.
class SessionSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim { first, alreadyRunning, noBus };

    static QString objectPath();
    static constexpr double activationInterval = 0.5;

    SessionSingleInstance(QDBusConnection bus, QString serviceName, Clock &clock, QObject *parent = nullptr);
    ~SessionSingleInstance() override;

    Claim claim();
    // Asks the copy that owns the name to come forward, handing on this launch's
    // activation token (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on
    // X11) as the freedesktop application interface does; false when it did not answer.
    bool activateRunning(int timeoutMs = 5000);

Q_SIGNALS:
    // Another launch asked this copy to come forward, with the token that lets
    // its window take the focus (empty when none came).
    void activationRequested(const QString &activationToken);

private:
    void activationAsked(const QString &activationToken);

    QDBusConnection m_bus;
    Clock &m_clock;
    std::optional<TimePoint> m_lastActivation;
    bool m_activationPending = false;
    // The newest token of the requests held back.
    QString m_pendingToken;
    const QString m_serviceName;
    ApplicationActivation m_activation;
    bool m_registered = false;
};

} // namespace brevito
