// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/ScriptedSource.h"

#include <QCoro/QCoroTimer>

namespace brevito {

// Each read notes its time, runs the action set for its number, then takes the oldest queued
// answer or, with none left, the standing one. A held answer is replaced by the released one
// before the result is thrown or returned.
QCoro::Task<std::optional<TrackPresence>> ScriptedSource::fetch(std::stop_token stop)
{
    m_readTimes.append(m_clock.now());
    // The time is already appended, so the first read looks up 1. Taking the action out makes it
    // run once.
    if (const auto action = m_actions.take(reads()))
        action();
    Answer answer = m_queued.isEmpty() ? m_standing : m_queued.takeFirst();
    if (std::holds_alternative<Held>(answer)) {
        m_holding = true;
        // An answer released before the hold began is dropped here, so release() has to follow
        // isHolding().
        m_release.reset();
        // Yields to the event loop until answered or stopped; no virtual time passes.
        while (!m_release && !stop.stop_requested()) {
            auto yielded = QCoro::sleepFor(std::chrono::milliseconds(1));
            co_await yielded;
        }
        m_holding = false;
        if (!m_release)
            throw Cancelled();
        answer = *std::exchange(m_release, std::nullopt);
    }
    if (const auto *error = std::get_if<PresenceSourceError>(&answer))
        throw *error;
    if (std::holds_alternative<Cancelled>(answer))
        throw Cancelled();
    co_return std::get<std::optional<TrackPresence>>(answer);
}

} // namespace brevito
