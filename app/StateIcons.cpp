// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/StateIcons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brevito::StateIcons {

namespace {

// Draws the program's symbols and the tray icon from SVG drawings in the Qt resources. A drawing
// is read by its name, its currentColor is replaced by the wanted colour, and the result is
// rendered into one transparent pixmap per size below, all gathered in one QIcon. The tray icon
// takes the same path, with a disc painted first and the symbol in white over it. Nothing is kept
// between calls, so each call reads and renders again, and pixmaps need a running QGuiApplication.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128};

// The name is also the resource's file name without its ending, so the two must change together.
QString fileName(Symbol symbol)
{
    switch (symbol) {
    case Symbol::note: return u"note"_s;
    case Symbol::noteList: return u"note-list"_s;
    case Symbol::warning: return u"warning"_s;
    case Symbol::error: return u"error"_s;
    case Symbol::info: return u"info"_s;
    case Symbol::check: return u"check"_s;
    case Symbol::cross: return u"cross"_s;
    case Symbol::shield: return u"shield"_s;
    case Symbol::sliders: return u"sliders"_s;
    case Symbol::textBubble: return u"text-bubble"_s;
    case Symbol::lock: return u"lock"_s;
    case Symbol::pulse: return u"pulse"_s;
    }
    Q_UNREACHABLE();
    return {};
}

// The symbol's drawing with its one colour filled in.
QByteArray tinted(Symbol symbol, const QColor &colour)
{
    QFile file(u":/symbols/"_s + fileName(symbol) + u".svg"_s);
    // A drawing that cannot be read ends the program here, so callers need not handle an empty
    // icon.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("symbol %s is missing from the program's resources", qPrintable(fileName(symbol)));
    // name() gives the form #rrggbb, such as #1a7f37, so any transparency in the colour is
    // dropped.
    return file.readAll().replace("currentColor", colour.name().toLatin1());
}

QIcon drawnAtEverySize(const std::function<void(QPainter &, int size)> &draw)
{
    QIcon icon;
    for (const int size : iconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, size);
        // Painting ends before the icon takes the pixmap, which is still being written to until
        // then.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

Symbol symbolFor(AppState::Severity severity)
{
    switch (severity) {
    case AppState::Severity::active: return Symbol::note;
    case AppState::Severity::idle: return Symbol::noteList;
    case AppState::Severity::warning: return Symbol::warning;
    case AppState::Severity::error: return Symbol::error;
    }
    return Symbol::note;
}

} // namespace

QIcon symbol(Symbol symbol, const QColor &colour)
{
    QSvgRenderer renderer(tinted(symbol, colour));
    return drawnAtEverySize([&](QPainter &painter, int size) { renderer.render(&painter, QRectF(0, 0, size, size)); });
}

QColor colour(AppState::Severity severity)
{
    switch (severity) {
    case AppState::Severity::active: return QColor(0x1a, 0x7f, 0x37);
    case AppState::Severity::idle: return QColor(0x6e, 0x6e, 0x73);
    case AppState::Severity::warning: return QColor(0xb3, 0x5c, 0x00);
    case AppState::Severity::error: return QColor(0xd7, 0x26, 0x1e);
    }
    return Qt::gray;
}

QIcon trayIcon(AppState::Severity severity)
{
    QSvgRenderer glyph(tinted(symbolFor(severity), Qt::white));
    const QColor disc = colour(severity);
    return drawnAtEverySize([&](QPainter &painter, int size) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(0, 0, size, size));
        // At size 64 the inset is 14.08, which leaves a square of 35.84 for the symbol. Its
        // corners lie about 0.4 of the size from the centre, inside the disc's radius of 0.5.
        const qreal inset = size * 0.22;
        glyph.render(&painter, QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    });
}

} // namespace brevito::StateIcons
