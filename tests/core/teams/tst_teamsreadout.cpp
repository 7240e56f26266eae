// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// What the status readout says, from its value and placeholder.
#include "core/teams/TeamsReadout.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Text = std::optional<QString>;

// Checks the three answers of TeamsReadout together, for one pair of value and placeholder at a
// time. Qt Test runs readsTheReadout once for each row that readsTheReadout_data adds, so the
// names and types fetched there have to agree with the columns declared here.
class TestTeamsReadout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheReadout_data()
    {
        QTest::addColumn<Text>("value");
        QTest::addColumn<Text>("placeholder");
        QTest::addColumn<Text>("firstLine");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<bool>("unfilled");
        const Text none;
        const Text hint = u"What's your status?"_s;
        QTest::newRow("a status") << Text(u"  Lunch "_s) << hint << Text(u"Lunch"_s) << QString() << false;
        // The text splits at its first line break, and the break at the end leaves no trace: the
        // rest is "Available", not "Available\n".
        QTest::newRow("Teams' note under it")
            << Text(u"\u266A Dreams\nAvailable\n"_s) << hint << Text(u"\u266A Dreams"_s) << u"Available"_s << false;
        QTest::newRow("no value yet") << none << hint << none << QString() << true;
        QTest::newRow("empty") << Text(QString()) << hint << none << QString() << true;
        // A value equal to the placeholder counts as unfilled, just like an absent or empty one.
        QTest::newRow("only the placeholder") << hint << hint << none << QString() << true;
        // Filled in, with no message in it.
        QTest::newRow("blanks") << Text(u"   "_s) << hint << none << QString() << false;
        // Only the first line equals the placeholder, so it is dropped while "back at 2" stays.
        // The value as a whole differs from the placeholder, hence unfilled is false.
        QTest::newRow("a status that reads like the placeholder, with more under it")
            << Text(u"What's your status?\nback at 2"_s) << hint << none << u"back at 2"_s << false;
    }

    void readsTheReadout()
    {
        QFETCH(Text, value);
        QFETCH(Text, placeholder);
        QFETCH(Text, firstLine);
        QFETCH(QString, rest);
        QFETCH(bool, unfilled);
        const TeamsReadout readout{value, placeholder};
        QCOMPARE(readout.firstLine(), firstLine);
        QCOMPARE(readout.rest(), rest);
        QCOMPARE(readout.isUnfilled(), unfilled);
    }
};

QTEST_GUILESS_MAIN(TestTeamsReadout)
#include "tst_teamsreadout.moc"
