// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/coordinator/AppState.h"

#include <QColor>
#include <QIcon>

namespace brevito::StateIcons {

// Brevito's own symbols, shipped inside the program so that they look the same on every desktop.
enum class Symbol { note, noteList, warning, error, info, check, cross, shield, sliders, textBubble, lock, pulse };

// A symbol drawn in this colour, sharp at every size an icon is asked for.
QIcon symbol(Symbol symbol, const QColor &colour);
// A state's colour: at least 3:1 against light and dark backgrounds alike.
QColor colour(AppState::Severity severity);
// A state's symbol, white on a disc of its colour: seen on light and dark panels alike.
QIcon trayIcon(AppState::Severity severity);

} // namespace brevito::StateIcons
