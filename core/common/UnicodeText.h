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

private:
    qsizetype missedFlagEnd(qsizetype before) const;

    QStringView m_text;
    QTextBoundaryFinder m_finder;
    qsizetype m_last = 0;
    qsizetype m_pending = -1;
};

// Calls visit(QStringView character) in order; stops early when it returns false.
template <typename Visit>
void forEachCharacter(QStringView text, Visit &&visit)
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
