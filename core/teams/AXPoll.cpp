// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/AXPoll.h"

namespace brevito::AXPoll {

// Polls a condition by the given clock. The first check comes before the deadline is set, so a
// zero or negative timeout still gets one.
bool wait(Clock &clock, double timeout, double interval, const std::function<bool()> &condition)
{
    if (condition())
        return true;
    const TimePoint deadline = addSeconds(clock.now(), timeout);
    for (;;) {
        if (clock.now() >= deadline)
            return false;
        clock.sleep(interval);
        if (condition())
            return true;
    }
}

} // namespace brevito::AXPoll
