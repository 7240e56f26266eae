// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito {

class DefaultsDomain;

// A give-back that failed, perhaps after Teams had taken the user's status:
// what Teams would show if it did. Kept across launches until a read of Teams
// settles it, so that the user's own status, once back, is not taken for a
// hand edit.
struct UnconfirmedRestore {
    static const QString pendingKey;
    static const QString deliveredKey;

    // Absent for a clear.
    std::optional<QString> delivered;

    static std::optional<UnconfirmedRestore> load(DefaultsDomain &defaults);
    static void store(DefaultsDomain &defaults, const std::optional<UnconfirmedRestore> &restore);

    friend bool operator==(const UnconfirmedRestore &, const UnconfirmedRestore &) = default;
};

} // namespace brevito
