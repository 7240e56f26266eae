// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/teams/AXElement.h"
#include "core/teams/AXKeyboard.h"
#include "core/teams/ActivationMethod.h"

#include <functional>

namespace brevito {

class Clock;

// Activates a control the way that works in Teams: AXPress first, then focus
// plus Return or Space, judging each attempt by its visible effect.
namespace AXActivator {

// How deep the open profile menu is looked for from Teams' application element.
constexpr int flyoutSearchDepth = 18;

// `reacting`, when given, tells that the control is still busy with a press
// (a menu button that shows itself expanded before its menu appears): such a
// press gets the whole timeout before it counts as a no-op, so that a key
// press does not undo it.
ActivationOutcome activate(const AXElement &element, const AXKeyboard &keyboard, Clock &clock, double timeout,
                           const QString &label, const std::function<bool()> &expecting,
                           const std::function<bool()> &reacting = {});

// Consecutive AXPress no-ops seen by this process; from 4 on AXPress is no longer tried.
int noOpCount();
// Back to a fresh process's state.
void resetNoOpCount();

} // namespace AXActivator

} // namespace brevito
