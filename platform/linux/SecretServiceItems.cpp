/*
 * Keeps secrets in the Secret Service, opening a fresh SecretServiceClient for each operation and
 * holding no state between them. Copying, updating, adding and removing each hand a lambda to
 * withSession, which looks the item up by the attributes made from service and account, acts on
 * what it finds and answers with a status. A SecretServiceFailure thrown at any step ends that
 * work and becomes a status through statusOf, so callers deal with statuses and not with that
 * exception.
 */
#include "platform/linux/SecretServiceItems.h"

#include "core/log/Log.h"
#include "platform/linux/SecretServiceClient.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// The attributes the items are found by. The schema attribute is the one
// libsecret adds, so items written by earlier builds are still found.
SecretServiceClient::Attributes attributes(const QString &service, const QString &account)
{
    return {{u"xdg:schema"_s, u"io.brevito.Brevito.SecureItem"_s}, {u"service"_s, service}, {u"account"_s, account}};
}

// The failure's own message goes to the debug log and no further; callers get the status, and
// errorMessage has a fixed sentence for it.
SecureItemStore::Status statusOf(const SecretServiceFailure &failure)
{
    Log::debug(Log::keychain(), [&]() -> QString { return u"Secret Service: "_s + failure.message; });
    switch (failure.kind) {
    case SecretServiceFailure::Kind::unavailable:
        return SecretServiceItems::notAvailable;
    case SecretServiceFailure::Kind::locked:
        return SecretServiceItems::locked;
    case SecretServiceFailure::Kind::failed:
        break;
    }
    // Reached for Kind::failed, and for a value outside the enum should one turn up.
    return SecretServiceItems::internalFailure;
}

void store(SecretServiceClient &client, const QString &service, const QString &account, const QByteArray &data)
{
    client.store(attributes(service, account), u"Brevito: "_s + service + u" ("_s + account + u")"_s, data);
}

// Runs the work on a fresh session, turning what the service refuses into a status.
template <typename Work>
SecureItemStore::Status withSession(Work &&work)
{
    try {
        // Built inside the try, so a failure thrown while the session is being opened also ends as
        // a status. The client is destroyed before the catch block runs.
        SecretServiceClient client;
        return work(client);
    } catch (const SecretServiceFailure &failure) {
        return statusOf(failure);
    }
}

} // namespace

SecureItemStore::CopyResult SecretServiceItems::copyData(const QString &service, const QString &account)
{
    std::optional<QByteArray> data;
    const Status status = withSession([&](SecretServiceClient &client) {
        const QList<QDBusObjectPath> found = client.items(attributes(service, account));
        if (found.isEmpty())
            return itemNotFound;
        // Unlocking may ask the user, so it waits until a match is known. Of several matches, the
        // first one is read.
        data = client.secret(client.unlocked(found).first());
        return success;
    });
    return {status, status == success ? std::move(data) : std::nullopt};
}

SecureItemStore::Status SecretServiceItems::update(const QString &service, const QString &account,
                                                   const QByteArray &data)
{
    return withSession([&](SecretServiceClient &client) {
        // The client's store creates an item where none exists, so this check is what makes an
        // update of a missing item answer itemNotFound.
        if (client.items(attributes(service, account)).isEmpty())
            return itemNotFound;
        store(client, service, account, data);
        return success;
    });
}

SecureItemStore::Status SecretServiceItems::add(const QString &service, const QString &account,
                                                const QByteArray &data)
{
    return withSession([&](SecretServiceClient &client) {
        // Without this check store would silently replace the existing secret. Locked items are
        // listed too, so a duplicate is noticed without an unlock prompt.
        if (!client.items(attributes(service, account)).isEmpty())
            return duplicateItem;
        store(client, service, account, data);
        return success;
    });
}

SecureItemStore::Status SecretServiceItems::remove(const QString &service, const QString &account)
{
    return withSession([&](SecretServiceClient &client) {
        const QList<QDBusObjectPath> found = client.items(attributes(service, account));
        if (found.isEmpty())
            return itemNotFound;
        // Every match goes, not just the first. If one removal throws, the items before it stay
        // removed although the status reports a failure.
        for (const QDBusObjectPath &item : client.unlocked(found))
            client.remove(item);
        return success;
    });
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
    // A status this adapter does not know has no text here, and the caller must be ready for that.
    default:
        return std::nullopt;
    }
}

} // namespace brevito
