// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QPalette>

namespace brevito {

// A dark palette of the kind dark desktop themes use, for the demo's dark
// screenshots and for checking that every window reads in one.
QPalette darkPalette();

} // namespace brevito
