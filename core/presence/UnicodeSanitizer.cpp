// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/UnicodeSanitizer.h"

#include "core/common/UnicodeText.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito::UnicodeSanitizer {

namespace {

bool hasAstralScalar(QStringView character)
{
    for (const QChar unit : character) {
        if (unit.isSurrogate())
            return true;
    }
    return false;
}

// Characters that steer or hide text instead of showing any: control codes
// (but the tab and the line breaks, which become blanks), bidi and zero-width
// controls, the word joiner and the invisible operators, the byte-order mark
// and the interlinear and object specials. The replacement character stays: it
// shows, and says the source sent what it could not spell. Each
// is a character of its own, but for the joiners, which only stand alone when
// nothing precedes them to join.
bool isInvisibleControl(char32_t scalar)
{
    if (scalar == U'\t' || UnicodeText::isLineBreak(scalar))
        return false;
    return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F) || scalar == 0x061C
        || (scalar >= 0x200B && scalar <= 0x200F) || (scalar >= 0x202A && scalar <= 0x202E)
        || (scalar >= 0x2060 && scalar <= 0x2064) || (scalar >= 0x2066 && scalar <= 0x2069) || scalar == 0xFEFF
        || (scalar >= 0xFFF9 && scalar <= 0xFFFC) || scalar == 0xFFFE || scalar == 0xFFFF;
}

} // namespace

const QHash<QString, QString> &astralSubstitutions()
{
    static const QHash<QString, QString> table{
        {u"\U0001F3B5"_s, u"\u266A"_s},   {u"\U0001F3B6"_s, u"\u266B"_s}, {u"\U0001F3A7"_s, u"\u266A"_s},
        {u"\U0001F3B8"_s, u"\u266A"_s},   {u"\U0001F3A4"_s, u"\u266A"_s}, {u"\u25B6\uFE0F"_s, u"\u25B6"_s},
        {u"\u23F8\uFE0F"_s, u"\u23F8"_s},
    };
    return table;
}

Result sanitize(const QString &text, Blanks blanks)
{
    const bool collapses = blanks == Blanks::collapse;
    Result result;
    const auto &table = astralSubstitutions();
    // Every replacement is shorter than its key, so the output fits the input's size.
    QString kept(text.size(), Qt::Uninitialized);
    QChar *out = kept.data();
    bool previousWasBlank = false;
    UnicodeText::forEachCharacter(text, [&](QStringView character) {
        QStringView output = character;
        // Every key is longer than one UTF-16 unit, which spares most lookups.
        const auto it = character.size() > 1 ? table.constFind(character.toString()) : table.cend();
        if (UnicodeText::isLineBreak(character.front().unicode()) || character.front() == u'\t') {
            // A status is one line: Teams keeps only the first of several. A
            // typed tab would move the focus out of the editor.
            output = u" ";
        } else if (it != table.cend()) {
            output = *it;
            ++result.substituted;
        } else if (hasAstralScalar(character) || isInvisibleControl(character.front().unicode())) {
            ++result.dropped;
            return true;
        }
        // Runs of blanks collapse to one; other whitespace stays as it is.
        const bool isBlank = output.size() == 1 && output.front() == u' ';
        if (!(collapses && isBlank && previousWasBlank))
            out = std::copy(output.begin(), output.end(), out);
        previousWasBlank = isBlank;
        return true;
    });
    kept.truncate(out - kept.constData());
    result.text = UnicodeText::trimWhitespace(kept);
    return result;
}

QString clamp(const QString &text, qsizetype limit)
{
    if (limit < 1)
        return {};
    if (UnicodeText::characterCount(text) <= limit)
        return text;
    return UnicodeText::trimWhitespace(UnicodeText::firstCharacters(text, limit - 1)) % u"\u2026"_s;
}

} // namespace brevito::UnicodeSanitizer
