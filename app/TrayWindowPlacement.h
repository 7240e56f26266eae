// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace brevito {

// Where and how the window opens from the tray icon, by desktop:
// - an XEmbed tray on X11 tells where the icon is: the window opens beside it;
// - a StatusNotifierItem host on X11 does not: the window opens at the click,
//   its corner at the pointer, inside the screen of that point;
// - on Wayland no client places its windows: a normal window the compositor
//   places and the user can move.
// On X11 the window is a frameless tool window that closes when it loses the
// focus: it never grabs the keyboard or the mouse, which another program's
// prompt (a keyring's password) may need.
struct TrayWindowPlacement {
    enum class Kind { besideIcon, atPointer, placedByCompositor };

    Kind kind;
    // Nothing where the compositor places it.
    std::optional<QPoint> topLeft;

    // `icon` is empty where the tray does not tell; `available` is the usable
    // part of the screen under the icon or the pointer.
    static TrayWindowPlacement decide(bool wayland, const QRect &icon, const QPoint &pointer, const QRect &available,
                                      const QSize &window);
    static constexpr int gap = 4;
};

} // namespace brevito
