// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/MprisAutomationConsent.h"

#include "core/platform/Workspace.h"
#include "core/spotify/SpotifyLocalSource.h"

#include "platform/linux/MprisPlayerChoice.h"

namespace brevito {

namespace {
// Derives the permission purely from whether the application runs; the flag for asking the user is
// ignored.
constexpr int granted = 0;
constexpr int notRunning = -600;
} // namespace

int MprisAutomationConsent::determinePermission(const QString &bundleIdentifier, bool)
{
    // This identifier stands for whichever player current() picks, so another player on the bus
    // also counts as running.
    if (bundleIdentifier == SpotifyLocalSource::bundleIdentifier()) {
        return m_players.current() ? granted : notRunning;
    }
    return m_workspace.runningApplications(bundleIdentifier).isEmpty() ? notRunning : granted;
}

} // namespace brevito
