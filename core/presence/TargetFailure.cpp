// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/TargetFailure.h"

#include "core/presence/PresenceTargetError.h"

namespace brevito {

// Reduces an exception to what the program acts on: a missing element keeps its selector as the
// detail, and everything else, including other PresenceTargetError kinds, becomes transient with a
// description.
TargetFailure TargetFailure::of(const std::exception &error)
{
    const auto *target = dynamic_cast<const PresenceTargetError *>(&error);
    if (target && target->kind() == PresenceTargetError::Kind::elementNotFound)
        return {Kind::elementNotFound, target->selector()};
    return {Kind::transient, describe(error)};
}

} // namespace brevito
