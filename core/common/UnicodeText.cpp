// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/common/UnicodeText.h"

#include <algorithm>
#include <utility>

namespace brevito::UnicodeText {

namespace {

// Counts, cuts and trims UTF-16 text by scalar or by user-perceived character without splitting a
// surrogate pair. Trimming and scalar counting step through the text with two helpers that decode
// one scalar forwards or backwards. Character work first tries a cheap per-unit check and falls
// back to CharacterBoundaries, which takes candidates from Qt's finder and corrects them inside
// runs of regional indicators. A CharacterBoundaries object moves forward only and keeps a view,
// so the text must outlive it.
bool isWhitespace(char32_t scalar) { return scalar == U'\t' || QChar::category(scalar) == QChar::Separator_Space; }

bool isWhitespaceOrNewline(char32_t scalar) { return isWhitespace(scalar) || isLineBreak(scalar); }

// Reads the scalar that ends just before `end` and returns its start.
qsizetype previousScalarStart(QStringView text, qsizetype end, char32_t &scalar)
{
    // Needs end > 0. An unpaired surrogate is returned as a one-unit scalar, so the walk still
    // advances over malformed text.
    qsizetype start = end - 1;
    if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) {
        scalar = QChar::surrogateToUcs4(text[start - 1], text[start]);
        return start - 1;
    }
    scalar = text[start].unicode();
    return start;
}

qsizetype nextScalarEnd(QStringView text, qsizetype start, char32_t &scalar)
{
    if (start + 1 < text.size() && text[start].isHighSurrogate() && text[start + 1].isLowSurrogate()) {
        scalar = QChar::surrogateToUcs4(text[start], text[start + 1]);
        return start + 2;
    }
    scalar = text[start].unicode();
    return start + 1;
}

template <typename Predicate> QString trimmed(QStringView text, Predicate isTrimmed)
{
    // Each end moves only past a scalar that matched. For " a " the start becomes 1 and the end 2;
    // for all-whitespace text the start reaches the end, the second loop is skipped and the result
    // is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    char32_t scalar;
    while (start < end) {
        const qsizetype next = nextScalarEnd(text, start, scalar);
        if (!isTrimmed(scalar))
            break;
        start = next;
    }
    while (end > start) {
        const qsizetype previous = previousScalarStart(text, end, scalar);
        if (!isTrimmed(scalar))
            break;
        end = previous;
    }
    return text.sliced(start, end - start).toString();
}

bool isRegionalIndicator(char32_t scalar) { return scalar >= 0x1F1E6 && scalar <= 0x1F1FF; }

bool indicatorAt(QStringView text, qsizetype at)
{
    char32_t scalar;
    // The bounds test comes first, and the comma operator fills scalar before it is tested.
    return at < text.size() && (nextScalarEnd(text, at, scalar), isRegionalIndicator(scalar));
}

} // namespace

CharacterBoundaries::CharacterBoundaries(QStringView text)
    : m_text(text), m_finder(QTextBoundaryFinder::Grapheme, text.data(), text.size())
{ }

int CharacterBoundaries::indicatorsBefore(qsizetype at)
{
    // Indicators lie outside the Basic Multilingual Plane, two units each.
    const auto indicatorEndsAt = [this](qsizetype end) {
        char32_t scalar;
        ++m_steps;
        return end >= 2 && previousScalarStart(m_text, end, scalar) == end - 2 && isRegionalIndicator(scalar);
    };
    // Positions inside the run already walked are answered by arithmetic, which avoids walking a
    // long run again for each query.
    if (m_runStart <= at && at <= m_runEnd)
        return int((at - m_runStart) / 2);
    // Walk back to the start of the run, or to the part of it already known.
    qsizetype start = at;
    while (indicatorEndsAt(start)) {
        start -= 2;
        // Joins the known run instead of walking it again. With a run starting at 2 and [2, 4)
        // known, asking about 6 steps back to 4, jumps to 2 and returns 2 indicators.
        if (start == m_runEnd) {
            start = m_runStart;
            break;
        }
    }
    m_runStart = start;
    m_runEnd = at;
    return int((at - start) / 2);
}

bool CharacterBoundaries::insideIndicatorRun(qsizetype at)
{
    // Needs an indicator on both sides. The end of the text is therefore not inside a run, and an
    // odd last indicator still ends as a character of its own.
    return indicatorAt(m_text, at) && indicatorsBefore(at) > 0;
}

// The end of a flag inside an indicator run between the last boundary and `before`, or -1.
qsizetype CharacterBoundaries::missedFlagEnd(qsizetype before)
{
    char32_t scalar;
    for (qsizetype at = nextScalarEnd(m_text, m_last, scalar); at < before; at = nextScalarEnd(m_text, at, scalar)) {
        ++m_steps;
        if (insideIndicatorRun(at) && endsAFlag(at))
            return at;
    }
    return -1;
}

qsizetype CharacterBoundaries::next()
{
    for (;;) {
        const qsizetype candidate = m_pending >= 0 ? std::exchange(m_pending, -1) : m_finder.toNextBoundary();
        // Must precede missedFlagEnd, which reads the text at m_last; after the last character
        // that index equals the text's size.
        if (candidate == -1)
            return -1;
        if (const qsizetype missed = missedFlagEnd(candidate); missed >= 0) {
            // The candidate lies beyond the missed end, so it is kept for the next call.
            m_pending = candidate;
            return m_last = missed;
        }
        // An odd count means the candidate would split a flag. Take an emoji at 0 and four
        // indicators from 2: if the finder gives 2, 4, 8, 10, then 4 is skipped, 6 is found as
        // missed, 8 is skipped, and the ends are 2, 6, 10.
        if (insideIndicatorRun(candidate) && !endsAFlag(candidate))
            continue;
        return m_last = candidate;
    }
}

bool isLineBreak(char32_t scalar)
{
    const auto category = QChar::category(scalar);
    return (scalar >= U'\n' && scalar <= U'\r') || scalar == 0x85 || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool eachUnitIsACharacter(QStringView text)
{
    // Ranges without extending, joining, prepended or paired code units.
    for (const QChar unit : text) {
        const char16_t u = unit.unicode();
        // Carriage return and line feed are left out because together they form one character. One
        // unit outside the ranges fails the whole text, which only costs the slower segmentation:
        // a heart at U+2764 passes, but a variation selector after it does not.
        const bool simple = (u >= 0x20 && u <= 0x7E) || u == u'\t' || (u >= 0xA0 && u <= 0x2FF)
            || (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205E) || (u >= 0x2190 && u <= 0x2BFF);
        if (!simple)
            return false;
    }
    return true;
}

qsizetype characterCount(QStringView text)
{
    if (eachUnitIsACharacter(text))
        return text.size();
    CharacterBoundaries boundaries(text);
    qsizetype count = 0;
    while (boundaries.next() != -1)
        ++count;
    return count;
}

QString firstCharacters(QStringView text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (eachUnitIsACharacter(text))
        return text.first(std::min(count, text.size())).toString();
    CharacterBoundaries boundaries(text);
    qsizetype end = 0;
    // A count beyond the last character leaves end at the text's end, so the whole text is
    // returned.
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = boundaries.next();
        if (next == -1)
            break;
        end = next;
    }
    return text.first(end).toString();
}

qsizetype scalarCount(QStringView text)
{
    qsizetype count = 0;
    char32_t scalar;
    for (qsizetype i = 0; i < text.size(); i = nextScalarEnd(text, i, scalar))
        ++count;
    return count;
}

QString trimWhitespace(QStringView text) { return trimmed(text, isWhitespace); }

QString trimWhitespaceAndNewlines(QStringView text) { return trimmed(text, isWhitespaceOrNewline); }

} // namespace brevito::UnicodeText
