// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/SecureItemStore.h"

#include <QHash>
#include <QPair>
#include <condition_variable>
#include <mutex>

namespace brevito {

// Secret items in memory, one per service and account, with statuses a test
// can inject for each operation.
class InMemorySecureItems : public SecureItemStore {
public:
    enum class Operation { copy, update, add, remove };

    CopyResult copyData(const QString &service, const QString &account) override;
    Status update(const QString &service, const QString &account, const QByteArray &data) override;
    Status add(const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(const QString &service, const QString &account) override;
    std::optional<QString> errorMessage(Status status) const override;
    // A write held by the prompt then answers that interaction was not allowed.
    void abandonWaits() override;

    // Every later call of the operation answers with the status (success lifts it).
    void failWith(Operation operation, Status status);
    // An unlock prompt the user has not answered: writes wait until it is.
    void openPrompt();
    void answerPrompt();
    // The bytes stored, looked at as the store itself would; no status applies.
    std::optional<QByteArray> stored(const QString &service, const QString &account) const;
    int itemCount() const;
    // Calls per operation, failed ones included.
    int calls(Operation operation) const;

private:
    using Key = QPair<QString, QString>;
    std::optional<Status> injected(Operation operation);

    // Waits, holding the lock again, while a prompt is open; false when the wait was abandoned.
    bool waitForPrompt(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_lock;
    std::condition_variable m_promptAnswered;
    bool m_promptOpen = false;
    bool m_waitsAbandoned = false;
    QHash<Key, QByteArray> m_items;
    QHash<Operation, Status> m_failures;
    QHash<Operation, int> m_calls;
};

} // namespace brevito
