// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/ProfanityFilter.h"

#include "core/common/UnicodeText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito::ProfanityFilter {

namespace {

// Finds listed words in a text and blanks out their middle. The list is compiled once into a
// single expression that masking and detection share, so both agree on what counts as a match. If
// the expression does not compile, masking returns the text unchanged and detection reports false.
QStringList words()
{
    return {
        u"fuck"_s,
        u"fucks"_s,
        u"fucked"_s,
        u"fucking"_s,
        u"fuckin"_s,
        u"fucker"_s,
        u"fuckers"_s,
        u"motherfucker"_s,
        u"motherfuckers"_s,
        u"motherfucking"_s,
        u"motherfuckin"_s,
        u"shit"_s,
        u"shits"_s,
        u"shitty"_s,
        u"shitting"_s,
        u"bullshit"_s,
        u"bitch"_s,
        u"bitches"_s,
        u"bitching"_s,
        u"cunt"_s,
        u"cunts"_s,
        u"piss"_s,
        u"pissed"_s,
        u"pissing"_s,
        u"bastard"_s,
        u"bastards"_s,
        u"whore"_s,
        u"whores"_s,
        u"slut"_s,
        u"sluts"_s,
        u"asshole"_s,
        u"assholes"_s,
        u"arsehole"_s,
        u"arseholes"_s,
        u"twat"_s,
        u"twats"_s,
        u"wanker"_s,
        u"wankers"_s,
        // Slurs, masked like every other word.
        u"nigger"_s,
        u"niggers"_s,
        u"nigga"_s,
        u"niggas"_s,
        u"faggot"_s,
        u"faggots"_s,
    };
}

// Built once per process; nullptr when the expression cannot be compiled.
const QRegularExpression *matcher()
{
    // The lambda runs once, on the first call, and the pointer refers to a static inside it, so it
    // stays valid for later callers.
    static const QRegularExpression *const expression = []() -> const QRegularExpression * {
        QStringList sorted = words();
        // Longest first, so "motherfucker" wins over "fucker".
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (QString &word : sorted)
            word = QRegularExpression::escape(word);
        // The boundaries at both ends keep a listed word inside a longer one, such as
        // "Scunthorpe", from matching. With Unicode properties an accented letter counts as part
        // of a word, so a listed word directly followed by "é" is not taken for a whole one.
        static const QRegularExpression compiled(u"\\b(?:"_s % sorted.join(u'|') % u")\\b"_s,
                                                 QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::UseUnicodePropertiesOption);
        if (!compiled.isValid())
            return nullptr;
        compiled.optimize();
        return &compiled;
    }();
    return expression;
}

QString masked(QStringView word)
{
    // Lengths are counted in characters rather than UTF-16 units, so a character made of several
    // units gets one asterisk and is not split.
    const qsizetype length = UnicodeText::characterCount(word);
    if (length < 2)
        return word.toString();
    QString first;
    QString last;
    qsizetype index = 0;
    UnicodeText::forEachCharacter(word, [&](QStringView character) {
        if (index == 0)
            first = character.toString();
        if (index == length - 1)
            last = character.toString();
        ++index;
        return true;
    });
    if (length == 2)
        return first % u"*"_s;
    // The character count is kept: seven characters give the first, five asterisks and the last.
    return first % QString(length - 2, u'*') % last;
}

} // namespace

QString mask(const QString &text)
{
    const QRegularExpression *expression = matcher();
    if (!expression || text.isEmpty())
        return text;
    // All matches are gathered before any edit, because their positions refer to the text as it
    // was searched.
    QList<QRegularExpressionMatch> matches;
    for (auto it = expression->globalMatch(text); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        return text;
    // Edits go to a copy, since capturedView still reads from the searched text during the loop.
    QString result = text;
    // From the last match back, so earlier positions stay valid.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it)
        result.replace(it->capturedStart(), it->capturedLength(), masked(it->capturedView()));
    return result;
}

bool containsProfanity(const QString &text)
{
    const QRegularExpression *expression = matcher();
    // One match is enough here, so the search does not go on to collect the others.
    return expression && !text.isEmpty() && expression->match(text).hasMatch();
}

} // namespace brevito::ProfanityFilter
