// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/TrayWindowPlacement.h"

#include <algorithm>

namespace brevito {

namespace {

QPoint inside(QPoint corner, const QRect &available, const QSize &window)
{
    corner.setX(
        std::clamp(corner.x(), available.left(), std::max(available.left(), available.right() + 1 - window.width())));
    corner.setY(
        std::clamp(corner.y(), available.top(), std::max(available.top(), available.bottom() + 1 - window.height())));
    return corner;
}

} // namespace

TrayWindowPlacement TrayWindowPlacement::decide(bool wayland, const QRect &icon, const QPoint &pointer,
                                                const QRect &available, const QSize &window)
{
    if (wayland)
        return {Kind::placedByCompositor, std::nullopt};
    if (icon.isValid() && !icon.isEmpty()) {
        QPoint corner(icon.center().x() - window.width() / 2, icon.bottom() + 1 + gap);
        // A panel in the lower half: the window opens above the icon.
        if (icon.center().y() > available.center().y())
            corner.setY(icon.top() - gap - window.height());
        return {Kind::besideIcon, inside(corner, available, window)};
    }
    // The window's corner nearest the screen's middle goes to the click, so it opens towards the middle.
    QPoint corner = pointer;
    if (pointer.x() > available.center().x())
        corner.setX(pointer.x() - window.width());
    if (pointer.y() > available.center().y())
        corner.setY(pointer.y() - window.height());
    return {Kind::atPointer, inside(corner, available, window)};
}

} // namespace brevito
