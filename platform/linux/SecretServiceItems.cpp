#include "platform/linux/SecretServiceItems.h"

#include "core/log/Log.h"

#include <libsecret/secret.h>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

const SecretSchema *schema()
{
    static const SecretSchema itemSchema = {
        "io.brevito.Brevito.SecureItem",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &itemSchema;
}

// Takes ownership of the error and turns it into a status.
SecureItemStore::Status statusOf(GError *error)
{
    const bool unreachable = error->domain == G_DBUS_ERROR
        && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
            || error->code == G_DBUS_ERROR_NO_SERVER || error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND
            || error->code == G_DBUS_ERROR_FILE_NOT_FOUND || error->code == G_DBUS_ERROR_DISCONNECTED);
    const bool noBus = error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_FOUND;
    const bool isLocked = (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        || (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED);
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    Log::debug(Log::keychain(), [&]() -> QString { return u"Secret Service: "_s + message; });
    if (unreachable || noBus)
        return SecretServiceItems::notAvailable;
    return isLocked ? SecretServiceItems::locked : SecretServiceItems::internalFailure;
}

struct Lookup {
    SecureItemStore::Status status = SecureItemStore::success;
    SecretValue *value = nullptr;
};

Lookup lookup(const QString &service, const QString &account)
{
    GError *error = nullptr;
    SecretValue *value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service",
                                                            service.toUtf8().constData(), "account",
                                                            account.toUtf8().constData(), nullptr);
    if (error)
        return {statusOf(error), nullptr};
    return {value ? SecureItemStore::success : SecureItemStore::itemNotFound, value};
}

// Only whether the item is there; its secret is let go at once.
SecureItemStore::Status existence(const QString &service, const QString &account)
{
    const Lookup found = lookup(service, account);
    if (found.value)
        secret_value_unref(found.value);
    return found.status;
}

} // namespace

SecureItemStore::CopyResult SecretServiceItems::copyData(const QString &service, const QString &account)
{
    const Lookup found = lookup(service, account);
    if (!found.value)
        return {found.status, std::nullopt};
    gsize length = 0;
    const gchar *bytes = secret_value_get(found.value, &length);
    QByteArray data(bytes, qsizetype(length));
    secret_value_unref(found.value);
    return {success, std::move(data)};
}

SecureItemStore::Status SecretServiceItems::update(const QString &service, const QString &account,
                                                   const QByteArray &data)
{
    const Status found = existence(service, account);
    return found == success ? store(service, account, data) : found;
}

SecureItemStore::Status SecretServiceItems::add(const QString &service, const QString &account,
                                                const QByteArray &data)
{
    const Status found = existence(service, account);
    if (found == success)
        return duplicateItem;
    return found == itemNotFound ? store(service, account, data) : found;
}

SecureItemStore::Status SecretServiceItems::store(const QString &service, const QString &account,
                                                  const QByteArray &data)
{
    SecretValue *value = secret_value_new(data.constData(), gssize(data.size()), "application/octet-stream");
    const QByteArray label = (u"Brevito: "_s + service + u" ("_s + account + u")"_s).toUtf8();
    GError *error = nullptr;
    secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value, nullptr,
                                      &error, "service", service.toUtf8().constData(), "account",
                                      account.toUtf8().constData(), nullptr);
    secret_value_unref(value);
    return error ? statusOf(error) : success;
}

SecureItemStore::Status SecretServiceItems::remove(const QString &service, const QString &account)
{
    GError *error = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service",
                                                        service.toUtf8().constData(), "account",
                                                        account.toUtf8().constData(), nullptr);
    if (error)
        return statusOf(error);
    return removed ? success : itemNotFound;
}

std::optional<QString> SecretServiceItems::errorMessage(Status status) const
{
    switch (status) {
    case success:
        return u"No error."_s;
    case itemNotFound:
        return u"The specified item could not be found in the secret store."_s;
    case duplicateItem:
        return u"The specified item already exists in the secret store."_s;
    case notAvailable:
        return u"The desktop's secret store (Secret Service) is not available."_s;
    case locked:
        return u"The secret store is locked, and unlocking it was not allowed."_s;
    case internalFailure:
        return u"The secret store failed to carry out the request."_s;
    default:
        return std::nullopt;
    }
}

} // namespace brevito
