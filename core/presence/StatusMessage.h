// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

namespace brevito::StatusMessage {

// The most user-perceived characters a Teams status message holds.
inline constexpr int characterLimit = 280;

} // namespace brevito::StatusMessage
