#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace brevito {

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
    void activated();
};

// One copy per user session: the first launch owns the application's name on
// the session bus, and a later one asks that copy to come forward instead of
// starting a second sync loop over the same preferences.
class SessionSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim { first, alreadyRunning, noBus };

    static QString objectPath();

    SessionSingleInstance(QDBusConnection bus, QString serviceName, QObject *parent = nullptr);
    ~SessionSingleInstance() override;

    Claim claim();
    // Asks the copy that owns the name to come forward; false when it did not answer.
    bool activateRunning(int timeoutMs = 5000);

Q_SIGNALS:
    // Another launch asked this copy to come forward.
    void activationRequested();

private:
    QDBusConnection m_bus;
    const QString m_serviceName;
    ApplicationActivation m_activation;
    bool m_registered = false;
};

} // namespace brevito
