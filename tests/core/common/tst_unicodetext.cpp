#include "core/common/UnicodeText.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

class UnicodeTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("characters");
        const QString germany = u"\U0001F1E9\U0001F1EA"_s;
        const QString france = u"\U0001F1EB\U0001F1F7"_s;
        QTest::newRow("plain") << u"ab"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("combining accent") << u"e\u0301x"_s << QStringList{u"e\u0301"_s, u"x"_s};
        QTest::newRow("skin tone") << u"\U0001F44D\U0001F3FD"_s << QStringList{u"\U0001F44D\U0001F3FD"_s};
        QTest::newRow("flag after a letter") << (u"a"_s + germany) << QStringList{u"a"_s, germany};
        QTest::newRow("flag after a note") << (u"\u266A"_s + germany) << QStringList{u"\u266A"_s, germany};
        QTest::newRow("flag after a play sign") << (u"\u25B6"_s + germany) << QStringList{u"\u25B6"_s, germany};
        QTest::newRow("flag after headphones") << (u"\U0001F3A7"_s + germany)
                                               << QStringList{u"\U0001F3A7"_s, germany};
        QTest::newRow("two flags") << (germany + france) << QStringList{germany, france};
        QTest::newRow("flag and a lone indicator") << (u"\u266A"_s + germany + u"\U0001F1EB"_s)
                                                   << QStringList{u"\u266A"_s, germany, u"\U0001F1EB"_s};
    }

    void characters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, characters);
        QStringList visited;
        UnicodeText::forEachCharacter(text, [&](QStringView character) {
            visited.append(character.toString());
            return true;
        });
        QCOMPARE(visited, characters);
        QCOMPARE(UnicodeText::characterCount(text), characters.size());
        // Cutting after the first character never leaves half of one.
        QCOMPARE(UnicodeText::firstCharacters(text, 1), characters.first());
        QCOMPARE(UnicodeText::firstCharacters(text, 2), characters.mid(0, 2).join(QString()));
    }
};

QTEST_GUILESS_MAIN(UnicodeTextTest)
#include "tst_unicodetext.moc"
