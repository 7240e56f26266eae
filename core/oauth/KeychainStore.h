// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"
#include "core/platform/SecureItemStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <concepts>
#include <optional>

namespace brevito {

// A value kept as a JSON object: it says how to write itself, and how to read
// itself back (nothing when the object does not have its shape).
template <typename T>
concept JsonStorable = requires(const T &value, const QJsonObject &object)
{
    {
        value.toJson()
        } -> std::same_as<QJsonObject>;
    {
        T::fromJson(object)
        } -> std::same_as<std::optional<T>>;
};

// Small secrets as secret items of one service, told apart by account name.
// It holds no state of its own; copies with the same service address the
// same items. Nothing here logs: the callers do.
class KeychainStore {
public:
    class KeychainError : public Error {
    public:
        enum class Kind { unexpectedStatus, decodingFailed };

        static KeychainError unexpectedStatus(SecureItemStore::Status status, const std::optional<QString> &message);
        static KeychainError decodingFailed();

        Kind kind() const { return m_kind; }
        SecureItemStore::Status status() const { return m_status; }

        friend bool operator==(const KeychainError &a, const KeychainError &b)
        {
            return a.m_kind == b.m_kind && a.m_status == b.m_status;
        }

    private:
        KeychainError(Kind kind, SecureItemStore::Status status, QString description);

        Kind m_kind;
        SecureItemStore::Status m_status;
    };

    KeychainStore(SecureItemStore &items, QString service);

    const QString &service() const { return m_service; }

    std::optional<QByteArray> data(const QString &account) const;
    // Replaces an existing item, else adds one.
    void setData(const QByteArray &bytes, const QString &account) const;
    void remove(const QString &account) const;

    template <JsonStorable T> std::optional<T> value(const QString &account) const
    {
        const auto bytes = data(account);
        if (!bytes)
            return std::nullopt;
        const auto document = QJsonDocument::fromJson(*bytes);
        auto decoded = document.isObject() ? T::fromJson(document.object()) : std::nullopt;
        if (!decoded)
            throw KeychainError::decodingFailed();
        return decoded;
    }

    template <JsonStorable T> void setValue(const T &value, const QString &account) const
    {
        setData(QJsonDocument(value.toJson()).toJson(QJsonDocument::Compact), account);
    }

private:
    [[noreturn]] void fail(SecureItemStore::Status status) const;

    SecureItemStore *m_items;
    QString m_service;
};

} // namespace brevito
