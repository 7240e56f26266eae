// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>

namespace brevito {

// What a failed operation of a status target means for the program, whatever
// the target's own error type: each target classifies its errors into these.
struct TargetFailure {
    enum class Kind {
        accessibilityTreeUnavailable,
        accessibilityPermissionMissing,
        teamsNotRunning,
        teamsSignedOut,
        // The account needs the user: a sign-in, a permission. `detail` says what.
        accountNeedsAttention,
        // `detail` is the selector that found nothing.
        elementNotFound,
        // Worth trying again; `detail` says what failed.
        transient,
    };

    Kind kind = Kind::transient;
    QString detail;
    // A transient failure that stays reads as the account's service out of
    // reach, not as the Teams app's interface.
    bool ofTheAccount = false;

    // The failures every target shares (PresenceTargetError); anything else is transient.
    static TargetFailure of(const std::exception &error);

    friend bool operator==(const TargetFailure &, const TargetFailure &) = default;
};

} // namespace brevito
