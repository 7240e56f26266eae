// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Clock.h"

#include <functional>
#include <optional>

namespace brevito::AXPoll {

// Checks at once, then every `interval` until `timeout` has passed; the last
// check may come up to one interval after the deadline.
bool wait(Clock &clock, double timeout, double interval, const std::function<bool()> &condition);

// The first non-absent value `body` yields, or absent after the deadline.
template <typename T>
std::optional<T> waitForValue(Clock &clock, double timeout, double interval,
                              const std::function<std::optional<T>()> &body)
{
    std::optional<T> value;
    wait(clock, timeout, interval, [&] {
        value = body();
        return value.has_value();
    });
    return value;
}

} // namespace brevito::AXPoll
