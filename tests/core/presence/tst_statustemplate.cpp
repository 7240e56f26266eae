// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/StatusTemplate.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how a template and a track become one status line of limited length. Each row renders a
// raw template with a presence, and the expected text shows the steps working together: values
// fill the placeholders, a missing value takes its placeholder and the separator before it away,
// and leftover brackets are tidied. A line over the limit first loses its album and is then cut
// with an ellipsis. Masking has a test of its own.
TrackPresence track(const QString &name, const QStringList &artists, const std::optional<QString> &album = {})
{
    return {name, artists, album, true, std::nullopt};
}

} // namespace

class StatusTemplateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void render_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<TrackPresence>("presence");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("output");

        const auto song = track(u"Song"_s, {u"A"_s, u"B"_s});
        const auto lonely = track(u"Song"_s, {});
        QTest::newRow("default template")
            << StatusTemplate::defaultTemplate() << song << 280 << u"\u266A Song by A, B"_s;
        QTest::newRow("no artists takes 'by' along")
            << StatusTemplate::defaultTemplate() << lonely << 280 << u"\u266A Song"_s;
        QTest::newRow("dash goes with the missing album") << u"{track} \u2014 {album}"_s << song << 280 << u"Song"_s;
        // Only the separator in front of a missing value goes with it. Here the dash follows the
        // missing artists, so it survives.
        QTest::newRow("dash in front of the track stays")
            << u"{artists} \u2014 {track}"_s << lonely << 280 << u"\u2014 Song"_s;
        // The "by" needs no blank before it to count as a separator, so "Standby" loses its last
        // two letters along with the missing artist.
        QTest::newRow("separators match inside words") << u"Standby {artist}"_s << lonely << 280 << u"Stand"_s;
        QTest::newRow("placeholders replaced case-sensitively")
            << u"{TRACK} {track}"_s << song << 280 << u"{TRACK} Song"_s;
        QTest::newRow("placeholders removed case-insensitively")
            << u"{artist} - {ARTIST}"_s << lonely << 280 << QString();
        QTest::newRow("empty parentheses tidied") << u"{track} ({album})"_s << song << 280 << u"Song"_s;
        // Taking out the album leaves "([])"; the inner pair has to go before the outer one is
        // empty and can go too.
        QTest::newRow("nested brackets emptied over several passes")
            << u"{track} ([{album}])"_s << song << 280 << u"Song"_s;
        QTest::newRow("trailing opening parenthesis stripped") << u"{track} ({album}"_s << song << 280 << u"Song"_s;
        QTest::newRow("album present") << u"{track} ({album})"_s << track(u"Song"_s, {u"A"_s}, u"LP"_s) << 280
                                       << u"Song (LP)"_s;
        QTest::newRow("primary artist only") << u"{track} \u00B7 {artist}"_s << song << 280 << u"Song \u00B7 A"_s;
        QTest::newRow("feat. separator") << u"{track} feat. {artists}"_s << lonely << 280 << u"Song"_s;
        QTest::newRow("exactly the limit") << u"{track}"_s << track(u"abcde"_s, {}) << 5 << u"abcde"_s;
        QTest::newRow("one over the limit") << u"{track}"_s << track(u"abc def"_s, {}) << 6 << u"abc d\u2026"_s;
        // Six places leave five for text, "abcd ", whose trailing blank is dropped, so the result
        // is only five characters long.
        QTest::newRow("blank before the ellipsis removed")
            << u"{track}"_s << track(u"abcd efgh"_s, {}) << 6 << u"abcd\u2026"_s;
        QTest::newRow("limit 0") << u"{track}"_s << song << 0 << QString();
        // 4 + 3 + 300 = 307 characters exceed 280. Without the album "Song" fits, so nothing is
        // cut.
        QTest::newRow("album dropped before cutting")
            << u"{track} \u2014 {album}"_s << track(u"Song"_s, {}, QString(300, u'x')) << 280 << u"Song"_s;
        // Here dropping the album is not enough: 290 letters still exceed 10, so nine stay and the
        // ellipsis takes the tenth place.
        QTest::newRow("cut after dropping the album")
            << u"{track} ({album})"_s << track(QString(290, u'a'), {}, u"LP"_s) << 10 << u"aaaaaaaaa\u2026"_s;
        // Measured raw, the title has seven characters and would be cut at 5; once the emoji are
        // handled, the note, a blank and "Hit" make exactly five.
        QTest::newRow("music emoji substituted, others dropped before measuring")
            << u"{track}"_s << track(u"\U0001F3B5 Hit \U0001F525"_s, {}) << 5 << u"\u266A Hit"_s;
        QTest::newRow("values substituted in order") << u"{artists}|{artist}"_s << song << 280 << u"A, B|A"_s;
    }

    void render()
    {
        QFETCH(QString, raw);
        QFETCH(TrackPresence, presence);
        QFETCH(int, limit);
        // Masking is off, so the rows test only the layout.
        QTEST(StatusTemplate(raw).render(presence, limit, false), "output");
    }

    void masking()
    {
        const StatusTemplate standard;
        QCOMPARE(standard.render(StatusTemplate::profanityPreviewPresence(), 280, true),
                 u"\u266A Thank F**k It's The Weekend by The Weekenders"_s);
        QCOMPARE(standard.render(StatusTemplate::profanityPreviewPresence(), 280, false),
                 u"\u266A Thank Fuck It's The Weekend by The Weekenders"_s);
        QVERIFY(standard.wouldMaskProfanity(StatusTemplate::profanityPreviewPresence()));
        QVERIFY(!standard.wouldMaskProfanity(StatusTemplate::previewPresence()));

        // The template's own words are never masked.
        const StatusTemplate literal(u"Shit: {track}"_s);
        QCOMPARE(literal.render(track(u"Shit"_s, {}), 280, true), u"Shit: S**t"_s);
    }

    void placeholders()
    {
        const auto all = StatusTemplate::allPlaceholders();
        QCOMPARE(all.size(), 4);
        QCOMPARE(StatusTemplate::rawValue(all[0]), u"{track}"_s);
        QCOMPARE(StatusTemplate::rawValue(all[3]), u"{album}"_s);
        QCOMPARE(StatusTemplate::explanation(StatusTemplate::Placeholder::artists), u"All artists, comma separated"_s);
        QCOMPARE(StatusTemplate::placeholderFromRawValue(u"{artist}"_s), StatusTemplate::Placeholder::artist);
        // The lookup is case-sensitive, as substitution is.
        QCOMPARE(StatusTemplate::placeholderFromRawValue(u"{Artist}"_s), std::nullopt);
        QCOMPARE(StatusTemplate().render(StatusTemplate::previewPresence(), 280, true),
                 u"\u266A Dreams by Fleetwood Mac"_s);
    }
};

QTEST_GUILESS_MAIN(StatusTemplateTest)
#include "tst_statustemplate.moc"
