#include "core/common/UnicodeText.h"

#include <algorithm>

namespace brevito::UnicodeText {

namespace {

bool isWhitespace(char32_t scalar)
{
    return scalar == U'\t' || QChar::category(scalar) == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(char32_t scalar)
{
    const auto category = QChar::category(scalar);
    return isWhitespace(scalar) || (scalar >= U'\n' && scalar <= U'\r') || scalar == 0x85
        || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// Reads the scalar that ends just before `end` and returns its start.
qsizetype previousScalarStart(QStringView text, qsizetype end, char32_t &scalar)
{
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

template <typename Predicate>
QString trimmed(QStringView text, Predicate isTrimmed)
{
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

} // namespace

bool eachUnitIsACharacter(QStringView text)
{
    // Ranges without extending, joining, prepended or paired code units.
    for (const QChar unit : text) {
        const char16_t u = unit.unicode();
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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString firstCharacters(QStringView text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (eachUnitIsACharacter(text))
        return text.first(std::min(count, text.size())).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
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
