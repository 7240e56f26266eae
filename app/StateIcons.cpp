#include "app/StateIcons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

using namespace Qt::Literals::StringLiterals;

namespace brevito::StateIcons {

QColor colour(AppState::Severity severity)
{
    switch (severity) {
    case AppState::Severity::active: return QColor(0x2e, 0xa0, 0x43);
    case AppState::Severity::idle: return QColor(0x8e, 0x8e, 0x93);
    case AppState::Severity::warning: return QColor(0xf0, 0x8c, 0x00);
    case AppState::Severity::error: return QColor(0xd7, 0x26, 0x1e);
    }
    return Qt::gray;
}

QIcon symbol(const QString &themeName, const QString &glyph, const QColor &colour)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    QIcon drawn;
    for (const int size : {16, 22, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPixelSize(int(size * 0.85));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
        drawn.addPixmap(pixmap);
    }
    return drawn;
}

// The system symbols of the menu-bar label, as theme names with a drawn fallback:
// music.note, music.note.list, exclamationmark.triangle, exclamationmark.circle.
QIcon forSeverity(AppState::Severity severity)
{
    const QColor tint = colour(severity);
    switch (severity) {
    case AppState::Severity::active: return symbol(u"audio-x-generic"_s, u"\u266A"_s, tint);
    case AppState::Severity::idle: return symbol(u"view-media-playlist"_s, u"\u266B"_s, tint);
    case AppState::Severity::warning: return symbol(u"dialog-warning"_s, u"\u26A0"_s, tint);
    case AppState::Severity::error: return symbol(u"dialog-error"_s, u"!"_s, tint);
    }
    return {};
}

} // namespace brevito::StateIcons
