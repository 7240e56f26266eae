// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>

namespace brevito::UnicodeSanitizer {

// Teams drops characters outside the Basic Multilingual Plane when they are
// typed into it, so the text is reduced to plane-0 characters beforehand;
// control, bidi and zero-width characters, which would steer the editor or
// hide text, are dropped as well, and tabs and line breaks become blanks.
struct Result {
    QString text;
    int substituted = 0;
    int dropped = 0;

    bool wasModified() const { return substituted > 0 || dropped > 0; }
    friend bool operator==(const Result &, const Result &) = default;
};

// Music and playback emoji mapped to plane-0 look-alikes.
const QHash<QString, QString> &astralSubstitutions();

// Rendered statuses have their runs of blanks collapsed; the user's own status
// is given back with its blanks as they were. The ends are trimmed either way,
// as Teams keeps no blank there.
enum class Blanks { collapse, keep };

Result sanitize(const QString &text, Blanks blanks = Blanks::collapse);
// The first limit − 1 characters, trimmed, plus "…" when the text is longer than limit.
QString clamp(const QString &text, qsizetype limit);

} // namespace brevito::UnicodeSanitizer
