// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace brevito {

// The platform's store of secret items: one generic-password item per service
// and account, answered with the platform's status codes.
class SecureItemStore {
public:
    using Status = std::int32_t;
    static constexpr Status success = 0;
    static constexpr Status itemNotFound = -25300;
    static constexpr Status duplicateItem = -25299;

    struct CopyResult {
        Status status = success;
        // Absent when the item holds no data, or on any status but success.
        std::optional<QByteArray> data;
    };

    virtual ~SecureItemStore() = default;

    virtual CopyResult copyData(const QString &service, const QString &account) = 0;
    // itemNotFound when there is nothing to update.
    virtual Status update(const QString &service, const QString &account, const QByteArray &data) = 0;
    // duplicateItem when the item exists already.
    virtual Status add(const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual Status remove(const QString &service, const QString &account) = 0;
    // The system's message for a status, when it has one.
    virtual std::optional<QString> errorMessage(Status status) const = 0;
    // For going away: ends now every wait for the store's answer (an unlock
    // prompt still open), and every later one, as the store's own time limit would.
    virtual void abandonWaits() { }
};

} // namespace brevito
