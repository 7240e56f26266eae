// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/common/UnicodeText.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Splits text into the characters a reader sees, with most cases about flags, which are pairs of
// regional indicators. One table feeds the visitor, the counter and the cutter, which must all
// agree on the same boundaries. A second test walks the boundaries of a very long run of
// indicators and limits the steps taken.
class UnicodeTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("characters");
        // Each indicator takes two UTF-16 units, so a flag is four units long and can be cut
        // wrongly in three places.
        const QString germany = u"\U0001F1E9\U0001F1EA"_s;
        const QString france = u"\U0001F1EB\U0001F1F7"_s;
        QTest::newRow("plain") << u"ab"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("combining accent") << u"e\u0301x"_s << QStringList{u"e\u0301"_s, u"x"_s};
        QTest::newRow("skin tone") << u"\U0001F44D\U0001F3FD"_s << QStringList{u"\U0001F44D\U0001F3FD"_s};
        // Pairing has to begin at the first indicator, whatever stands before it; counting the
        // letter in would split the flag.
        QTest::newRow("flag after a letter") << (u"a"_s + germany) << QStringList{u"a"_s, germany};
        QTest::newRow("flag after a note") << (u"\u266A"_s + germany) << QStringList{u"\u266A"_s, germany};
        QTest::newRow("flag after a play sign") << (u"\u25B6"_s + germany) << QStringList{u"\u25B6"_s, germany};
        QTest::newRow("flag after headphones") << (u"\U0001F3A7"_s + germany) << QStringList{u"\U0001F3A7"_s, germany};
        QTest::newRow("two flags") << (germany + france) << QStringList{germany, france};
        QTest::newRow("flags after an emoji, then a letter")
            << (u"\U0001F3A7"_s + germany + france + germany + u"x"_s)
            << QStringList{u"\U0001F3A7"_s, germany, france, germany, u"x"_s};
        // Indicators pair up from the left: of these three the first two form the flag and the
        // last stands alone.
        QTest::newRow("flag and a lone indicator")
            << (u"\u266A"_s + germany + u"\U0001F1EB"_s) << QStringList{u"\u266A"_s, germany, u"\U0001F1EB"_s};
    }

    void characters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, characters);
        QStringList visited;
        // Returning true each time keeps the walk going to the end of the text.
        UnicodeText::forEachCharacter(text, [&](QStringView character) {
            visited.append(character.toString());
            return true;
        });
        QCOMPARE(visited, characters);
        QCOMPARE(UnicodeText::characterCount(text), characters.size());
        // Cutting after the first character never leaves half of one.
        QCOMPARE(UnicodeText::firstCharacters(text, 1), characters.first());
        // Some rows hold a single character. Asking for two then gives the whole text, just as
        // mid() gives the shorter list.
        QCOMPARE(UnicodeText::firstCharacters(text, 2), characters.mid(0, 2).join(QString()));
    }

    // A title can be tens of thousands of indicators long; each position is
    // looked at a bounded number of times, never once per earlier indicator.
    void longIndicatorRunsCostLinearWork_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("alone") << QString();
        QTest::newRow("after an emoji") << u"\U0001F3A7"_s;
        QTest::newRow("after a letter") << u"a"_s;
    }
    void longIndicatorRunsCostLinearWork()
    {
        QFETCH(QString, prefix);
        QString text = prefix;
        // The indicators cycle from U+1F1E6 to U+1F1FF, 26 in all. The 32,000 of them make 16,000
        // flags and 64,000 UTF-16 units.
        for (int i = 0; i < 32'000; ++i)
            text += QChar::fromUcs4(0x1F1E6 + i % 26);
        UnicodeText::CharacterBoundaries boundaries(text);
        qsizetype count = 0;
        qsizetype last = 0;
        // next() returns the end of the following character, or -1 once the text is used up.
        for (qsizetype end = boundaries.next(); end != -1; end = boundaries.next()) {
            // With a prefix, the first character is the prefix itself, one unit for the letter and
            // two for the emoji, so its length is not checked.
            if (count > 0 || prefix.isEmpty())
                QCOMPARE(end - last, 4); // every character past the prefix is one flag
            last = end;
            ++count;
        }
        QCOMPARE(count, 16'000 + (prefix.isEmpty() ? 0 : 1));
        // Without a prefix the limit is 4 * 64,000 = 256,000 steps. Going back to the start of the
        // run at each flag would take about 16,000 * 16,000 = 256 million.
        QVERIFY2(boundaries.steps() <= 4 * text.size(), QByteArray::number(boundaries.steps()));
    }
};

QTEST_GUILESS_MAIN(UnicodeTextTest)
#include "tst_unicodetext.moc"
