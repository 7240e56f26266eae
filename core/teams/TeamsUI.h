// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <optional>
#include <type_traits>

namespace brevito::TeamsUI {

// The one process-wide lock that serialises every automation of Teams'
// interface. Recursive, so an operation holding it may call another that takes it.
std::recursive_mutex &lock();

template <typename Body> auto exclusive(Body &&body)
{
    std::lock_guard guard(lock());
    return body();
}

// Runs the body only if no other thread holds the lock; absent (false for a
// body without a result) when it does.
template <typename Body> auto tryExclusive(Body &&body)
{
    using Result = std::invoke_result_t<Body>;
    std::unique_lock guard(lock(), std::try_to_lock);
    if constexpr (std::is_void_v<Result>) {
        if (!guard.owns_lock())
            return false;
        body();
        return true;
    } else {
        if (!guard.owns_lock())
            return std::optional<Result>();
        return std::optional<Result>(body());
    }
}

} // namespace brevito::TeamsUI
