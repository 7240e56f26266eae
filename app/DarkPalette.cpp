// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/DarkPalette.h"

namespace brevito {

// Fills a Qt palette with fixed dark greys, light text and a blue highlight, and returns it by
// value without applying it to the application.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2d, 0x2d, 0x2d), text(0xf0, 0xf0, 0xf0);
    // Sharing one grey means alternate rows stand out only against the darker Base set below.
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, window);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    palette.setColor(QPalette::Midlight, QColor(0x3f, 0x3f, 0x3f));
    palette.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    palette.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd1));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    // These must come after the general text colours: setColor without a group writes all groups,
    // so the earlier order would overwrite the dimmed disabled text.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

} // namespace brevito
