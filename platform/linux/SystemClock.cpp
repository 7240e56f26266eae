// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/SystemClock.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include <thread>

namespace brevito {

namespace {

// A wait in whole milliseconds that a timer can take: none for a duration that
// is not a number or not positive, at most about 24 days for a longer one.
int timerMilliseconds(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    return static_cast<int>(std::clamp(std::ceil(seconds * 1000), 0.0, 2147483647.0));
}

} // namespace

TimePoint SystemClock::now() const { return std::chrono::system_clock::now(); }

void SystemClock::sleep(double seconds)
{
    if (const int milliseconds = timerMilliseconds(seconds); milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

QCoro::Task<> SystemClock::sleepAsync(double seconds, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(timerMilliseconds(seconds));
    // A stop fires the timer early; a call queued after the timer is gone is dropped with it.
    const std::stop_callback wake(stop, [&timer] {
        QMetaObject::invokeMethod(
            &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    });
    auto timedOut = qCoro(timer).waitForTimeout();
    co_await timedOut;
}

QCoro::Task<bool> SystemClock::waitForDeadline(TimePoint deadline, std::stop_token stop)
{
    const auto remaining = std::chrono::duration<double>(deadline - now()).count();
    auto slept = sleepAsync(std::max(remaining, 0.0), stop);
    co_await slept;
    co_return !stop.stop_requested();
}

bool SystemClock::waitUntil(const std::shared_ptr<Completion> &work, TimePoint deadline)
{
    work->waitUntil([](const std::optional<TimePoint> &done) { return done.has_value(); }, deadline - now());
    return work->completedAt().has_value();
}

} // namespace brevito
