// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brevito {

class DefaultsDomain;

namespace MprisPlayer {

// The bus name of the preferred player: the environment variable
// BREVITO_MPRIS_PLAYER, else the stored setting, else Spotify's own. A stored
// empty name prefers none: the player that plays is followed.
QString busName(DefaultsDomain &defaults);
// The key of the stored setting.
QString settingKey();

} // namespace MprisPlayer

} // namespace brevito
