// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

namespace brevito::CoreDumps {

// The process holds access and refresh tokens in memory: no core file may
// carry them to disk, and no other process of the user may attach to read
// them. True when both were switched off.
bool forbid();

} // namespace brevito::CoreDumps
