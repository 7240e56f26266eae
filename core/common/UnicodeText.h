// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace brevito::UnicodeText {

// True when every UTF-16 unit of the text is a character of its own (no
// surrogates, combining marks, joiners or line-break pairs), so characters
// can be counted without segmenting the text.
bool eachUnitIsACharacter(QStringView text);

// "Characters" are extended grapheme clusters, as a user perceives them.
qsizetype characterCount(QStringView text);
QString firstCharacters(QStringView text, qsizetype count);

// Finds where user-perceived characters end, one after another. Qt's
// segmentation pairs regional indicators wrongly after an emoji, splitting a
// flag; here they pair from the start of their run, as flags do.
class CharacterBoundaries {
public:
    explicit CharacterBoundaries(QStringView text);
    // The end of the next character, or -1 after the last.
    qsizetype next();
    // Positions looked at beyond Qt's own segmentation: a whole text costs a
    // small multiple of its length, however its indicators run.
    qint64 steps() const { return m_steps; }

private:
    qsizetype missedFlagEnd(qsizetype before);
    // Regional indicators that run up to `at`, counted back from it.
    int indicatorsBefore(qsizetype at);
    // Inside a run of regional indicators, characters end after every second one.
    bool insideIndicatorRun(qsizetype at);
    bool endsAFlag(qsizetype at) { return indicatorsBefore(at) % 2 == 0; }

    QStringView m_text;
    QTextBoundaryFinder m_finder;
    qsizetype m_last = 0;
    qsizetype m_pending = -1;
    // The last run of indicators walked: [m_runStart, m_runEnd) holds only indicators.
    qsizetype m_runStart = 0;
    qsizetype m_runEnd = 0;
    qint64 m_steps = 0;
};

// Calls visit(QStringView character) in order; stops early when it returns false.
template <typename Visit> void forEachCharacter(QStringView text, Visit &&visit)
{
    if (eachUnitIsACharacter(text)) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!visit(text.sliced(i, 1)))
                return;
        }
        return;
    }
    CharacterBoundaries boundaries(text);
    qsizetype start = 0;
    for (qsizetype end = boundaries.next(); end != -1; end = boundaries.next()) {
        if (!visit(text.sliced(start, end - start)))
            return;
        start = end;
    }
}

// Line feed, carriage return, vertical tab, form feed, next line, and the
// line and paragraph separators.
bool isLineBreak(char32_t scalar);

// Unicode scalar values (code points).
qsizetype scalarCount(QStringView text);

// Removes spaces and tabs (Unicode space separators and U+0009) from both
// ends; line breaks are kept.
QString trimWhitespace(QStringView text);
// Removes whitespace and line breaks of every kind from both ends.
QString trimWhitespaceAndNewlines(QStringView text);

} // namespace brevito::UnicodeText
