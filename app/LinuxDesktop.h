// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app/MediaPlayerPreference.h"
#include "core/log/QtLogBackend.h"
#include "core/platform/Platform.h"
#include "platform/linux/DesktopSecretItems.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/MprisAutomationConsent.h"
#include "platform/linux/MprisPlaybackWatch.h"
#include "platform/linux/MprisPlayerChoice.h"
#include "platform/linux/MprisPlayerWorkspace.h"
#include "platform/linux/MprisScriptHost.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/BrowserTeams.h"
#include "platform/linux/ContextMenuPaster.h"
#include "platform/linux/NoTeamsAutomation.h"
#include "platform/linux/ProcProcessTable.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/TeamsInBrowserWorkspace.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/linux/XdgWorkspace.h"

namespace brevito {

// This Linux desktop for real: preferences in a JSON file, tokens in the
// Secret Service, playback from an MPRIS player on the session bus (the
// preferred one, else the one that plays), the process table and XDG desktop
// entries, autostart. The Teams app cannot be driven here and is left out of
// the workspace; Teams open in a Chromium browser is reached through AT-SPI
// when it is the chosen target.
struct LinuxDesktop {
    SystemClock clock;
    JsonFileDefaults defaults{JsonFileDefaults::standardPath()};
    QtLogBackend log;
    AtspiAccessibility accessibility{QDBusConnection::sessionBus()};
    NoKeyEvents keys;
    ContextMenuPaster paster{accessibility, clock};
    BrowserTeams browserTeams{accessibility};
    ProcProcessTable processes;
    // Only Teams' launches and quits matter, and Teams is out of reach here:
    // no scan of the process table runs in the background.
    XdgWorkspace applications{processes, applicationsWithoutTeams(), std::nullopt};
    MprisPlayerChoice players;
    // Players' own change signals, so a new track shows without waiting for the poll.
    MprisPlaybackWatch playbackWatch;
    MprisPlayerWorkspace playerWorkspace;
    TeamsInBrowserWorkspace workspace;
    MprisScriptHost scripts;
    MprisAutomationConsent consent;
    DesktopSecretItems secureItems{clock};
    XdgAutostartLoginItem loginItems;

    LinuxDesktop();
    Platform platform();
    // What the window tells the user about Teams on this desktop.
    static QString teamsNotice();
    // The players on the session bus, and the stored preference among them.
    MediaPlayerPreference playerPreference();

private:
    static QList<XdgWorkspace::KnownApplication> applicationsWithoutTeams();
};

} // namespace brevito
