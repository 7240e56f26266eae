#pragma once

#include "platform/linux/SecretServiceCipher.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>

namespace brevito {

// Why a Secret Service call did not go through.
struct SecretServiceFailure {
    enum class Kind { unavailable, locked, failed };
    Kind kind;
    QString message;
};

// One session with the desktop's Secret Service on the session bus, its
// secrets sealed by SecretServiceCipher. Every call blocks, and one that needs
// the user (an unlock prompt) waits for the answer. Failures are thrown as
// SecretServiceFailure.
class SecretServiceClient {
public:
    using Attributes = QMap<QString, QString>;

    SecretServiceClient();
    ~SecretServiceClient();
    SecretServiceClient(const SecretServiceClient &) = delete;
    SecretServiceClient &operator=(const SecretServiceClient &) = delete;

    // Every item with these attributes, locked or not.
    QList<QDBusObjectPath> items(const Attributes &attributes);
    // The items, unlocked; unlocking may ask the user.
    QList<QDBusObjectPath> unlocked(const QList<QDBusObjectPath> &items);
    QByteArray secret(const QDBusObjectPath &item);
    // Into the default collection, replacing an item with the same attributes.
    void store(const Attributes &attributes, const QString &label, const QByteArray &secret);
    void remove(const QDBusObjectPath &item);

private:
    QList<QVariant> call(const QString &path, const QString &interface, const QString &method,
                         const QVariantList &arguments = {});
    // Runs a prompt the service asked for ("/" when none) and gives its result.
    QVariant prompted(const QDBusObjectPath &prompt);
    QDBusObjectPath defaultCollection();
    void closeSession();

    QDBusConnection m_bus;
    SecretServiceCipher m_cipher;
    QDBusObjectPath m_session;
};

} // namespace brevito
