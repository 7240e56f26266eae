// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/UnicodeSanitizer.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Checks the two text steps behind a status line: sanitize, which swaps or removes characters, and
// clamp, which shortens. sanitize returns the text with two counters, one for emoji replaced from
// a table and one for characters removed; blanks that are merged or trimmed count in neither. Both
// functions count characters as a reader sees them, so one emoji or accented letter built from
// several code units counts once.
class UnicodeSanitizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sanitize_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("substituted");
        QTest::addColumn<int>("dropped");

        QTest::newRow("musical note emoji") << u"\U0001F3B5 Song"_s << u"\u266A Song"_s << 1 << 0;
        // The last two keys are two code points each, symbol plus variation selector, so seven
        // entries are counted and the selectors vanish.
        QTest::newRow("every table entry")
            << u"\U0001F3B5\U0001F3B6\U0001F3A7\U0001F3B8\U0001F3A4\u25B6\uFE0F\u23F8\uFE0F"_s
            << u"\u266A\u266B\u266A\u266A\u266A\u25B6\u23F8"_s << 7 << 0;
        QTest::newRow("trailing astral emoji and its blank") << u"Song \U0001F600"_s << u"Song"_s << 0 << 1;
        // Two code points in four UTF-16 units are dropped as a whole and counted once.
        QTest::newRow("skin tone emoji is one character") << u"a\U0001F44D\U0001F3FD b"_s << u"a b"_s << 0 << 1;
        QTest::newRow("flag is one character") << u"x\U0001F1EB\U0001F1F7"_s << u"x"_s << 0 << 1;
        QTest::newRow("only astral emoji") << u"\U0001F600\U0001F601"_s << QString() << 0 << 2;
        QTest::newRow("blanks and tabs collapse to a blank") << u"a  b\t\tc\t d"_s << u"a b c d"_s << 0 << 0;
        // The emoji has to go before blanks are merged; the other way round, two blanks would
        // remain.
        QTest::newRow("blanks around a dropped emoji collapse") << u"a \U0001F600 b"_s << u"a b"_s << 0 << 1;
        QTest::newRow("plane-0 heart with selector stays")
            << u"I \u2764\uFE0F it"_s << u"I \u2764\uFE0F it"_s << 0 << 0;
        QTest::newRow("play symbol without selector is not a key") << u"\u25B6 go"_s << u"\u25B6 go"_s << 0 << 0;
        QTest::newRow("line breaks become blanks") << u" \ntext\n "_s << u"text"_s << 0 << 0;
        // No break counts as dropped, although U+0085 and \v are control characters too, so breaks
        // must become blanks before controls are removed. The pair \r\n gives one blank.
        QTest::newRow("every kind of line break")
            << u"a\r\nb\rc\u2028d\u2029e\u0085f\vg"_s << u"a b c d e f g"_s << 0 << 0;
        QTest::newRow("a break between blanks") << u"a \n b"_s << u"a b"_s << 0 << 0;
        // Nothing that steers the editor or hides text reaches Teams.
        QTest::newRow("C0 controls") << u"a\u0000b\u0007c\u001B[2Jd\u007F"_s << u"abc[2Jd"_s << 0 << 4;
        QTest::newRow("C1 controls") << u"a\u0080b\u009Bc"_s << u"abc"_s << 0 << 2;
        QTest::newRow("bidi overrides and isolates")
            << u"\u202Eevil\u202C \u2066x\u2069\u061C"_s << u"evil x"_s << 0 << 5;
        QTest::newRow("zero-width space, marks, byte-order mark")
            << u"\uFEFFa\u200Bb\u200Ec\u200F"_s << u"abc"_s << 0 << 4;
        QTest::newRow("specials") << u"a\uFFF9b\uFFFC\uFFFF"_s << u"ab"_s << 0 << 3;
        QTest::newRow("word joiner and invisible operators") << u"a\u2060b\u2062c\u2064"_s << u"abc"_s << 0 << 3;
        // U+FFFD is kept although its neighbours U+FFFC and U+FFFF two rows up are removed.
        QTest::newRow("the replacement character shows") << u"Caf\uFFFD"_s << u"Caf\uFFFD"_s << 0 << 0;
        QTest::newRow("a dropped control between blanks") << u"a \u202E b"_s << u"a b"_s << 0 << 1;
        QTest::newRow("a joiner with nothing to join") << u"\u200Dab"_s << u"ab"_s << 0 << 1;
        // Unlike the leading joiner above, these stand between letters and shape the word, so they
        // stay.
        QTest::newRow("joiners inside words stay")
            << u"\u0915\u094D\u200D\u0937 \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"_s
            << u"\u0915\u094D\u200D\u0937 \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"_s << 0 << 0;
        QTest::newRow("any script stays") << u"\u4E2D\u6587 \u05E2\u05D1\u05E8\u05D9\u05EA \u0939\u093F"_s
                                          << u"\u4E2D\u6587 \u05E2\u05D1\u05E8\u05D9\u05EA \u0939\u093F"_s << 0 << 0;
        QTest::newRow("unicode spaces are trimmed") << u"\u00A0\u3000text\t"_s << u"text"_s << 0 << 0;
    }

    void sanitize()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(int, substituted);
        QFETCH(int, dropped);
        const auto result = UnicodeSanitizer::sanitize(input);
        // The extra parentheses keep the macro from splitting the braces at their commas.
        QCOMPARE(result, (UnicodeSanitizer::Result{text, substituted, dropped}));
        // Only the counters decide this. Merging two blanks into one changes the text but leaves
        // wasModified false.
        QCOMPARE(result.wasModified(), substituted > 0 || dropped > 0);
    }

    void clamp_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("output");

        QTest::newRow("fits exactly") << u"abcde"_s << 5 << u"abcde"_s;
        QTest::newRow("one over") << u"abcde"_s << 4 << u"abc\u2026"_s;
        // Limit 4 leaves three places, "ab ", and the trailing blank goes, so three characters
        // come out.
        QTest::newRow("whitespace before the ellipsis goes") << u"ab cd"_s << 4 << u"ab\u2026"_s;
        QTest::newRow("limit 1") << u"abc"_s << 1 << u"\u2026"_s;
        QTest::newRow("limit 0") << u"abc"_s << 0 << QString();
        QTest::newRow("negative limit, empty text") << QString() << -1 << QString();
        // Each letter is two code units, so six units make three characters and fit.
        QTest::newRow("counts characters, not code units")
            << u"e\u0301e\u0301e\u0301"_s << 3 << u"e\u0301e\u0301e\u0301"_s;
        QTest::newRow("cuts between characters") << u"e\u0301e\u0301e\u0301"_s << 2 << u"e\u0301\u2026"_s;
    }

    void clamp()
    {
        QFETCH(QString, input);
        QFETCH(int, limit);
        QTEST(UnicodeSanitizer::clamp(input, limit), "output");
    }
};

QTEST_GUILESS_MAIN(UnicodeSanitizerTest)
#include "tst_unicodesanitizer.moc"
