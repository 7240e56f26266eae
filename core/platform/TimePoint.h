// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace brevito {

using TimePoint = std::chrono::system_clock::time_point;

// Seconds from `earlier` to `later` (negative when `later` comes first).
inline double secondsBetween(TimePoint earlier, TimePoint later)
{
    return std::chrono::duration<double>(later - earlier).count();
}

inline TimePoint addSeconds(TimePoint point, double seconds)
{
    return point + std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds));
}

} // namespace brevito
