// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/TrayMenu.h"

#include "core/coordinator/PresenceCoordinator.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Builds the tray menu and keeps its sync switch and the coordinator in step, while the other
// entries only raise signals for the owner to act on. The coordinator must outlive the menu's use
// of it.
TrayMenu::TrayMenu(PresenceCoordinator &coordinator, QWidget *parent) : QMenu(parent)
{
    addAction(u"Open Brevito"_s, this, &TrayMenu::openRequested)->setObjectName(u"openBrevito"_s);
    m_sync = addAction(u"Sync Spotify to Teams"_s);
    m_sync->setObjectName(u"syncSwitch"_s);
    m_sync->setCheckable(true);
    m_sync->setChecked(coordinator.isEnabled());
    connect(m_sync, &QAction::toggled, &coordinator, [&coordinator](bool on) { coordinator.setEnabled(on); });
    // The two connections do not chase each other: setChecked raises toggled only when the value
    // really changes.
    connect(&coordinator, &PresenceCoordinator::isEnabledChanged, m_sync, &QAction::setChecked);
    addSeparator();
    addAction(u"Settings\u2026"_s, this, &TrayMenu::settingsRequested)->setObjectName(u"settings"_s);
    addAction(u"Quit"_s, this, &TrayMenu::quitRequested)->setObjectName(u"quit"_s);
}

} // namespace brevito
