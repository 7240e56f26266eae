// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Clock.h"

#include <QList>
#include <mutex>

class QTimer;

namespace brevito {

// A clock that only moves when told to: sleep() advances it at once, so
// long waits cost no real time. Safe to use from several threads.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(TimePoint start = defaultStart()) : m_now(start) { }

    // A fixed, recognisable start: 2026-01-01 00:00:00 UTC.
    static TimePoint defaultStart() { return TimePoint(std::chrono::seconds(1767225600)); }

    TimePoint now() const override;
    void sleep(double seconds) override;
    // Lets the event loop run once, then moves the clock on (unless stopped).
    QCoro::Task<> sleepAsync(double seconds, std::stop_token stop) override;
    QCoro::Task<bool> waitForDeadline(TimePoint deadline, std::stop_token stop) override;
    // Time passes only through sleeps, so the wait ends when the work is done
    // or some sleep has carried the clock to the deadline; the work counts as
    // in time when it was done before the deadline.
    bool waitUntil(const std::shared_ptr<Completion> &work, TimePoint deadline) override;
    void advance(double seconds);
    // How many threads are in waitUntil now.
    int waitingCount() const;

private:
    mutable std::mutex m_lock;
    TimePoint m_now;
    QList<std::shared_ptr<Completion>> m_waiting;
    void forgetDeadline(QTimer *wake);

    struct DeadlineWaiter {
        TimePoint deadline;
        QTimer *wake;
    };
    QList<DeadlineWaiter> m_deadlines;
};

} // namespace brevito
