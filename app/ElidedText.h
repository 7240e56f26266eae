// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

namespace brevito::ElidedText {

// The text broken into at most `lines` lines of `width` pixels, the last one
// ending in "…" where the text goes on.
QString fit(const QString &text, const QFont &font, int width, int lines);

} // namespace brevito::ElidedText
