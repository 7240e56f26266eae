// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/SecureItemStore.h"

#include <QThread>
#include <memory>
#include <mutex>
#include <vector>

namespace QKeychain {
class Job;
}

namespace brevito {

class Clock;
class Completion;

// Secret items in the desktop's own secret store through QtKeychain: the
// Secret Service (GNOME Keyring, KeePassXC, KWallet's Secret Service) or
// KWallet, keyed by service and account. The store's work runs on a thread of
// its own, one for the process; a caller waits for it at most `timeLimit` seconds on the clock, however long an
// unlock prompt stays unanswered. When the store cannot be reached, stays
// locked or does not answer in time, it says so with a status; it never falls
// back to a file.
class DesktopSecretItems : public SecureItemStore {
public:
    // The statuses this adapter answers besides success and the ones of the port.
    static constexpr Status notAvailable = -25291;
    static constexpr Status locked = -25308;
    static constexpr Status internalFailure = -26276;
    static constexpr Status timedOut = -25315;

    static constexpr double defaultTimeLimit = 120;

    explicit DesktopSecretItems(Clock &clock, double timeLimit = defaultTimeLimit);
    ~DesktopSecretItems() override;
    DesktopSecretItems(const DesktopSecretItems &) = delete;
    DesktopSecretItems &operator=(const DesktopSecretItems &) = delete;

    CopyResult copyData(const QString &service, const QString &account) override;
    Status update(const QString &service, const QString &account, const QByteArray &data) override;
    Status add(const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(const QString &service, const QString &account) override;
    std::optional<QString> errorMessage(Status status) const override;
    void abandonWaits() override;

private:
    enum class Operation { read, write, remove };
    static QKeychain::Job *jobFor(Operation operation, const QString &service, const QByteArray &data);
    CopyResult run(Operation operation, const QString &service, const QString &account, const QByteArray &data = {});

    Clock &m_clock;
    const double m_timeLimit;
    static QThread &storeThread();

    QObject *m_context;
    // What the jobs share with their callers. Once the waits are abandoned,
    // or the store is gone, `clock` is null: no job reaches for it again, and
    // no new one starts.
    struct Jobs {
        std::mutex lock;
        Clock *clock = nullptr;
        std::vector<std::weak_ptr<Completion>> waits;
    };
    const std::shared_ptr<Jobs> m_jobs;
};

} // namespace brevito
