// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TimePoint.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace brevito {

// Something one thread finishes and another waits for with a time limit
// (Clock::waitUntil). It remembers when, by the clock, it was finished, so a
// virtual clock can tell whether that was in time.
class Completion {
public:
    void complete(TimePoint at)
    {
        {
            std::lock_guard guard(m_lock);
            if (!m_completedAt)
                m_completedAt = at;
        }
        m_changed.notify_all();
    }

    std::optional<TimePoint> completedAt() const
    {
        std::lock_guard guard(m_lock);
        return m_completedAt;
    }

    // For clocks: wakes the waiter so it looks at the time again.
    void wake()
    {
        {
            std::lock_guard guard(m_lock);
        }
        m_changed.notify_all();
    }

    // For clocks: blocks until `stop` holds, re-checked at every completion or wake.
    template <typename Predicate> void waitUntil(Predicate stop)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return stop(m_completedAt); });
    }

    template <typename Predicate, typename Duration> void waitUntil(Predicate stop, Duration limit)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, limit, [&] { return stop(m_completedAt); });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<TimePoint> m_completedAt;
};

} // namespace brevito
