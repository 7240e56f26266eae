// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsUI.h"

namespace brevito::TeamsUI {

std::recursive_mutex &lock()
{
    static std::recursive_mutex teamsLock;
    return teamsLock;
}

} // namespace brevito::TeamsUI
