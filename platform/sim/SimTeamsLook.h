// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/sim/SimNode.h"
#include "platform/sim/SimTeamsControl.h"

namespace brevito::SimTeamsLook {

// A control as Teams shows it, as a Teams update renamed it, or gone (an
// inert group in its place).
enum class Variant { normal, renamed, missing };

// What the controls currently show.
struct Values {
    QString readout;
    QString compose;
    bool showWhenMessaged = true;
    QString clearAfter;
    // Absent: the profile button does not say.
    std::optional<bool> menuExpanded = false;
    bool composeShowsPlaceholder = false;
};

// What the readout shows while its text has not arrived.
QString readoutPlaceholder();

// Gives the node the role, names, actions and value of the control; a menu
// item's label comes from the node's data.
void dress(SimNode &node, SimTeamsControl control, Variant variant, const Values &values);

} // namespace brevito::SimTeamsLook
