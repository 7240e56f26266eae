// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/KeychainStore.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Reads, writes and removes the secret items of one service through the platform store, turning
// its status codes into results or thrown errors. A missing item is an ordinary outcome: data()
// returns nothing, setData() goes on to add it, and remove() counts it as done. Other statuses
// except success end in fail(), which throws.
KeychainStore::KeychainError::KeychainError(Kind kind, SecureItemStore::Status status, QString description)
    : Error(std::move(description)), m_kind(kind), m_status(status)
{ }

KeychainStore::KeychainError KeychainStore::KeychainError::unexpectedStatus(SecureItemStore::Status status,
                                                                            const std::optional<QString> &message)
{
    return {Kind::unexpectedStatus, status,
            u"Keychain error "_s + QString::number(status) + u": "_s + message.value_or(u"unknown"_s)};
}

KeychainStore::KeychainError KeychainStore::KeychainError::decodingFailed()
{
    // No store status belongs to this error; the fixed 0 makes all decoding errors equal under
    // operator==.
    return {Kind::decodingFailed, 0, u"Stored credentials could not be decoded."_s};
}

// Only the address of `items` is kept, so it must outlive this store and its copies.
KeychainStore::KeychainStore(SecureItemStore &items, QString service) : m_items(&items), m_service(std::move(service))
{ }

void KeychainStore::fail(SecureItemStore::Status status) const
{
    throw KeychainError::unexpectedStatus(status, m_items->errorMessage(status));
}

std::optional<QByteArray> KeychainStore::data(const QString &account) const
{
    auto result = m_items->copyData(m_service, account);
    if (result.status == SecureItemStore::itemNotFound)
        return std::nullopt;
    if (result.status != SecureItemStore::success)
        fail(result.status);
    return std::move(result.data);
}

void KeychainStore::setData(const QByteArray &bytes, const QString &account) const
{
    // Only itemNotFound leads on to the add: an item that exists but could not be written is
    // reported instead.
    const auto updated = m_items->update(m_service, account, bytes);
    if (updated == SecureItemStore::success)
        return;
    if (updated != SecureItemStore::itemNotFound)
        fail(updated);
    const auto added = m_items->add(m_service, account, bytes);
    if (added != SecureItemStore::success)
        fail(added);
}

void KeychainStore::remove(const QString &account) const
{
    const auto status = m_items->remove(m_service, account);
    if (status != SecureItemStore::success && status != SecureItemStore::itemNotFound)
        fail(status);
}

} // namespace brevito
