// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QMenu>

namespace brevito {

class PresenceCoordinator;

// The tray icon's own menu: Open Brevito, the sync switch, Settings… and Quit.
// Qt shows it on a right click in an XEmbed tray and exports it as a D-Bus
// menu to a StatusNotifierItem host.
class TrayMenu : public QMenu {
    Q_OBJECT

public:
    explicit TrayMenu(PresenceCoordinator &coordinator, QWidget *parent = nullptr);

Q_SIGNALS:
    void openRequested();
    void settingsRequested();
    void quitRequested();

private:
    QAction *m_sync;
};

} // namespace brevito
