// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Clock.h"

namespace brevito {

// Takes the time from the system's wall clock. Waiting for a deadline works out the remaining time
// once, at the start, and a past deadline means no wait.
class SystemClock : public Clock {
public:
    TimePoint now() const override;
    void sleep(double seconds) override;
    QCoro::Task<> sleepAsync(double seconds, std::stop_token stop) override;
    QCoro::Task<bool> waitForDeadline(TimePoint deadline, std::stop_token stop) override;
    bool waitUntil(const std::shared_ptr<Completion> &work, TimePoint deadline) override;
};

} // namespace brevito
