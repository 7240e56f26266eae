// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/ProfanityFilter.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Runs each table row through ProfanityFilter::mask and compares the exact text. A matched whole
// word keeps its first and last letter, with an asterisk for each letter between: "Fucking", seven
// letters, gets five. Blanks and case come back as they were.
class ProfanityFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mask_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");

        QTest::newRow("case kept") << u"Fucking Perfect"_s << u"F*****g Perfect"_s;
        QTest::newRow("longest alternative wins") << u"Motherfucker"_s << u"M**********r"_s;
        QTest::newRow("inside a longer word") << u"Scunthorpe pissoir"_s << u"Scunthorpe pissoir"_s;
        QTest::newRow("hyphen is a boundary") << u"shit-faced"_s << u"s**t-faced"_s;
        QTest::newRow("several matches") << u"shit, SHIT and bitches"_s << u"s**t, S**T and b*****s"_s;
        QTest::newRow("unicode letters are word characters") << u"fuckä shité"_s << u"fuckä shité"_s;
        QTest::newRow("clean text unchanged, spacing kept")
            << u"  Dreams   by  Fleetwood "_s << u"  Dreams   by  Fleetwood "_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void mask()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(ProfanityFilter::mask(input), output);
        // The detector needs no column of its own: it has to answer true exactly for the rows
        // whose expected output differs from the input.
        QCOMPARE(ProfanityFilter::containsProfanity(input), input != output);
    }
};

QTEST_GUILESS_MAIN(ProfanityFilterTest)
#include "tst_profanityfilter.moc"
