// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/VirtualClock.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <climits>

namespace brevito {

TimePoint VirtualClock::now() const
{
    std::lock_guard guard(m_lock);
    return m_now;
}

void VirtualClock::sleep(double seconds) { advance(seconds); }

QCoro::Task<> VirtualClock::sleepAsync(double seconds, std::stop_token stop)
{
    auto yielded = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await yielded;
    if (!stop.stop_requested())
        advance(seconds);
}

QCoro::Task<bool> VirtualClock::waitForDeadline(TimePoint deadline, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return false;
    // The timer only stands for the wait; an advance or a stop fires it early.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(INT_MAX);
    {
        std::lock_guard guard(m_lock);
        if (m_now >= deadline)
            co_return true;
        m_deadlines.append({deadline, &wake});
    }
    {
        // The waiter leaves the list at once, so that a wait stopped as its owner
        // goes (with the clock, maybe) never touches the clock again.
        const std::stop_callback stopped(stop, [this, &wake] {
            forgetDeadline(&wake);
            QMetaObject::invokeMethod(
                &wake, [&wake] { wake.start(0); }, Qt::QueuedConnection);
        });
        auto fired = qCoro(wake).waitForTimeout();
        co_await fired;
    }
    if (stop.stop_requested())
        co_return false;
    forgetDeadline(&wake);
    co_return now() >= deadline;
}

void VirtualClock::forgetDeadline(QTimer *wake)
{
    std::lock_guard guard(m_lock);
    // Events posted to the timer die with it, so nothing reaches it once it is off the list.
    m_deadlines.removeIf([wake](const DeadlineWaiter &waiter) { return waiter.wake == wake; });
}

bool VirtualClock::waitUntil(const std::shared_ptr<Completion> &work, TimePoint deadline)
{
    {
        std::lock_guard guard(m_lock);
        m_waiting.append(work);
    }
    work->waitUntil([&](const std::optional<TimePoint> &done) { return done || now() >= deadline; });
    {
        std::lock_guard guard(m_lock);
        m_waiting.removeOne(work);
    }
    const auto done = work->completedAt();
    return done && *done < deadline;
}

int VirtualClock::waitingCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_waiting.size());
}

void VirtualClock::advance(double seconds)
{
    if (!(seconds > 0))
        return;
    QList<std::shared_ptr<Completion>> waiting;
    {
        std::lock_guard guard(m_lock);
        m_now = addSeconds(m_now, seconds);
        waiting = m_waiting;
        for (const auto &waiter : std::as_const(m_deadlines)) {
            if (waiter.deadline <= m_now) {
                QTimer *wake = waiter.wake;
                QMetaObject::invokeMethod(
                    wake, [wake] { wake->start(0); }, Qt::QueuedConnection);
            }
        }
    }
    for (const auto &work : waiting)
        work->wake();
}

} // namespace brevito
