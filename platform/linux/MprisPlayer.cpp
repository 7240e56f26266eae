// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/MprisPlayer.h"

#include "core/platform/DefaultsDomain.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::MprisPlayer {

// Resolves the preferred player's bus name afresh on each call, so a changed setting takes effect
// without a restart.
QString settingKey() { return u"mprisPlayerBusName"_s; }

QString busName(DefaultsDomain &defaults)
{
    const QString fromEnvironment = qEnvironmentVariable("BREVITO_MPRIS_PLAYER");
    // An empty variable counts as unset, whereas an empty stored name is returned as it is.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const auto stored = defaults.string(settingKey());
    return stored ? *stored : u"org.mpris.MediaPlayer2.spotify"_s;
}

} // namespace brevito::MprisPlayer
