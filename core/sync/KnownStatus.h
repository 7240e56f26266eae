// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito {

// A status message where "not known" and "known to be empty" must differ:
// outer absent = not observed / not captured; inner absent = no message.
using KnownStatus = std::optional<std::optional<QString>>;

inline KnownStatus statusNotKnown() { return std::nullopt; }
inline KnownStatus knownStatus(const std::optional<QString> &message) { return KnownStatus(std::in_place, message); }

} // namespace brevito
