// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/sim/SimNode.h"

namespace brevito::SimPageContent {

// Adds exactly `count` ordinary page elements (texts, buttons, links) below
// `parent`, nested in sections and lists the way a page is, so that searches
// through the simulated tree cost what they cost in a real one. `serial`
// numbers the elements across calls.
void fill(SimAccessibleApp &owner, SimNode &parent, int count, int &serial);

} // namespace brevito::SimPageContent
