// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

namespace brevito {

// Whether a system tray is there to hold the icon, and when one comes later
// (a panel slower than autostart at login). Asked here rather than through
// Qt, which remembers its first answer about StatusNotifierItem hosts for the
// life of the process: asked before the panel is up, it would never use it.
class TrayWatch : public QObject {
    Q_OBJECT

public:
    // How often an X display is looked at for an XEmbed tray while none is there.
    static constexpr int xembedPollMilliseconds = 3000;

    explicit TrayWatch(QObject *parent = nullptr);

    // A StatusNotifierItem host on the session bus, or an XEmbed tray on this X display.
    static bool trayIsThere();
    // Starts looking; `appeared` comes once, when a tray is there.
    void watch();

Q_SIGNALS:
    void appeared();

private Q_SLOTS:
    void check();

private:
    QDBusServiceWatcher m_statusNotifierWatcher;
    QTimer m_xembedPoll;
    bool m_watching = false;
};

} // namespace brevito
