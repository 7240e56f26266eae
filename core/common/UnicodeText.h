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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (!visit(text.sliced(start, end - start)))
            return;
        start = end;
    }
}

// Unicode scalar values (code points).
qsizetype scalarCount(QStringView text);

// Removes spaces and tabs (Unicode space separators and U+0009) from both
// ends; line breaks are kept.
QString trimWhitespace(QStringView text);
// Removes whitespace and line breaks of every kind from both ends.
QString trimWhitespaceAndNewlines(QStringView text);

} // namespace brevito::UnicodeText
