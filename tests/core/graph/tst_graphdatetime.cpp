// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Graph's dateTimeTimeZone in the shapes its documentation and its answers show.
#include "core/common/DecodingError.h"
#include "core/graph/GraphDateTime.h"

#include <QTest>
#include <QTimeZone>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

class GraphDateTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEachShape_data()
    {
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("timeZone"); // empty: absent
        QTest::addColumn<QDateTime>("utc"); // invalid: never expires
        // The one instant most rows must come to, whatever zone or offset they are written in.
        const QDateTime fifteen(QDate(2026, 12, 18), QTime(15, 0), Qt::UTC);
        QTest::newRow("UTC, seven digits") << u"2026-12-18T15:00:00.0000000"_s << u"UTC"_s << fifteen;
        // The extra digits are cut off, not rounded: .1239999 gives 123 ms, not 124.
        QTest::newRow("fraction kept to the millisecond")
            << u"2026-12-18T15:00:00.1239999"_s << u"UTC"_s << fifteen.addMSecs(123);
        QTest::newRow("no fraction") << u"2026-12-18T15:00:00"_s << u"UTC"_s << fifteen;
        QTest::newRow("no zone given") << u"2026-12-18T15:00:00"_s << QString() << fifteen;
        // In December this zone is eight hours behind UTC, so 07:00 becomes 15:00.
        QTest::newRow("Windows zone") << u"2026-12-18T07:00:00.0000000"_s << u"Pacific Standard Time"_s << fifteen;
        // Despite "Standard" in its name the zone follows daylight saving: in July it is seven
        // hours behind, so 08:00 is 15:00 UTC. A fixed offset would give 16:00.
        QTest::newRow("Windows zone, summer") << u"2026-07-01T08:00:00.0000000"_s << u"Pacific Standard Time"_s
                                              << QDateTime(QDate(2026, 7, 1), QTime(15, 0), Qt::UTC);
        QTest::newRow("IANA zone") << u"2026-12-18T16:00:00"_s << u"Europe/Berlin"_s << fifteen;
        QTest::newRow("Windows name for Berlin") << u"2026-12-18T16:00:00"_s << u"W. Europe Standard Time"_s << fifteen;
        // 17:00 at +02:00 is 15:00 UTC; applying the zone field instead would give 17:00.
        QTest::newRow("offset in the time wins") << u"2026-12-18T17:00:00+02:00"_s << u"UTC"_s << fifteen;
        QTest::newRow("Z in the time") << u"2026-12-18T15:00:00.0000000Z"_s << u"UTC"_s << fifteen;
        QTest::newRow("never") << u"9999-12-31T23:59:59.9999999"_s << u"UTC"_s << QDateTime();
        // The far-future value has to be recognised as it is written: converted to UTC first, it
        // would fall on the first day of the year 10000 and no longer match.
        QTest::newRow("never, in a zone")
            << u"9999-12-31T23:59:59.9999999"_s << u"Pacific Standard Time"_s << QDateTime();
    }

    void readsEachShape()
    {
        QFETCH(QString, dateTime);
        QFETCH(QString, timeZone);
        QFETCH(QDateTime, utc);
        QJsonObject value{{u"dateTime"_s, dateTime}};
        // Leaves the key out altogether, since an absent zone is the case meant, not an empty one.
        if (!timeZone.isEmpty())
            value.insert(u"timeZone"_s, timeZone);
        const auto parsed = GraphDateTime::parse(value);
        // An invalid expected time stands for a parse that succeeds but returns no value.
        QCOMPARE(parsed.has_value(), utc.isValid());
        if (parsed) {
            QCOMPARE(*parsed, utc);
            // QDateTime's equality compares instants, so a result in another zone would pass the
            // line above; this checks that it really is in UTC.
            QCOMPARE(parsed->timeSpec(), Qt::UTC);
        }
    }

    void refusesWhatIsNoTime_data()
    {
        QTest::addColumn<QJsonObject>("value");
        QTest::newRow("no dateTime") << QJsonObject{{u"timeZone"_s, u"UTC"_s}};
        QTest::newRow("not a time") << QJsonObject{{u"dateTime"_s, u"tomorrow"_s}};
        // Well formed but not on the calendar, so checking the shape of the text alone would let
        // it through.
        QTest::newRow("no such day") << QJsonObject{{u"dateTime"_s, u"2026-02-30T10:00:00"_s}};
        QTest::newRow("no such hour") << QJsonObject{{u"dateTime"_s, u"2026-02-03T25:00:00"_s}};
        // Only a missing zone is read as UTC. A name that cannot be resolved is an error, as is a
        // zone of the wrong JSON type in the next row; falling back to UTC would silently shift
        // the time.
        QTest::newRow("unknown zone") << QJsonObject{{u"dateTime"_s, u"2026-02-03T10:00:00"_s},
                                                     {u"timeZone"_s, u"Mars Standard Time"_s}};
        QTest::newRow("zone not a string")
            << QJsonObject{{u"dateTime"_s, u"2026-02-03T10:00:00"_s}, {u"timeZone"_s, 3}};
    }

    void refusesWhatIsNoTime()
    {
        QFETCH(QJsonObject, value);
        // Bad input throws, which keeps it apart from "never", where parse returns an empty
        // optional.
        QVERIFY_THROWS_EXCEPTION(DecodingError, GraphDateTime::parse(value));
    }

    void aTimeSentGoesBackAsItWasRead()
    {
        const QDateTime time(QDate(2026, 12, 18), QTime(23, 0), Qt::UTC);
        QCOMPARE(GraphDateTime::parse(GraphDateTime::format(time)), std::optional(time));
        // The same instant is 08:00 on 19 December in Tokyo. Getting 23:00 on the 18th shows that
        // format converts to UTC before writing, and that the text carries neither a fraction nor
        // an offset.
        QCOMPARE(GraphDateTime::format(time.toTimeZone(QTimeZone("Asia/Tokyo"))).value(u"dateTime"_s).toString(),
                 u"2026-12-18T23:00:00"_s);
    }
};

QTEST_GUILESS_MAIN(GraphDateTimeTest)
#include "tst_graphdatetime.moc"
