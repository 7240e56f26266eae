// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Completion.h"
#include "core/platform/TimePoint.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <stop_token>

namespace brevito {

// Every "now" and every wait of the program goes through this port, so tests
// can run hours of waiting on a virtual clock.
class Clock {
public:
    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    // Blocks the calling thread for the given number of seconds.
    virtual void sleep(double seconds) = 0;
    // Resumes the awaiting coroutine, on its own thread's event loop, once the
    // seconds have passed, or at once when a stop is requested.
    virtual QCoro::Task<> sleepAsync(double seconds, std::stop_token stop) = 0;
    // Resumes the awaiting coroutine, on its own thread's event loop, once the
    // clock has reached the deadline (true) or a stop is requested (false).
    // Unlike sleepAsync it never moves a virtual clock: the deadline comes only
    // when time is carried there, so a reply that arrives first wins.
    virtual QCoro::Task<bool> waitForDeadline(TimePoint deadline, std::stop_token stop) = 0;
    // Blocks the calling thread until the work is completed or the deadline has
    // passed; true when it was completed in time. The work keeps the completion
    // alive, so a late finish is harmless.
    virtual bool waitUntil(const std::shared_ptr<Completion> &work, TimePoint deadline) = 0;
};

} // namespace brevito
