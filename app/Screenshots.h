// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QDir>

namespace brevito {

class BrevitoApplication;
class SimulatedTeamsWindow;

// Renders every window of the demo into PNG files: the Simulated Teams window,
// the menu-bar window, setup before and after its Spotify check, and each
// settings tab. Each file name ends in `suffix` (such as "-dark").
QCoro::Task<> saveScreenshots(BrevitoApplication &application, SimulatedTeamsWindow &teamsWindow, QDir folder,
                              QString suffix);

} // namespace brevito
