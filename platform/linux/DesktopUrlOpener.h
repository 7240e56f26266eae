// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QUrl>

namespace brevito {

// Opens a link the way this desktop wants it: web links through the desktop
// portal (which sandboxes and desktops alike answer), anything else, or
// everything where no portal answers, through xdg-open.
class DesktopUrlOpener {
public:
    static constexpr int portalTimeoutMs = 3000;

    explicit DesktopUrlOpener(QDBusConnection bus) : m_bus(std::move(bus)) { }

    // False when neither the portal nor xdg-open took the link.
    bool open(const QUrl &url) const;

private:
    bool openThroughPortal(const QUrl &url) const;

    QDBusConnection m_bus;
};

} // namespace brevito
