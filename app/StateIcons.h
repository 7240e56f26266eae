#pragma once

#include "core/coordinator/AppState.h"

#include <QColor>
#include <QIcon>

namespace brevito::StateIcons {

// The icon of a state's severity: the desktop theme's icon where it has one,
// else a drawn one of the same meaning.
QIcon forSeverity(AppState::Severity severity);
QColor colour(AppState::Severity severity);
// A symbol by its freedesktop icon-theme name, drawn from `glyph` when the theme lacks it.
QIcon symbol(const QString &themeName, const QString &glyph, const QColor &colour);

} // namespace brevito::StateIcons
