// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The players' change signals, on a real D-Bus daemon of the test's own.
#include "platform/linux/MprisPlaybackWatch.h"
#include "platform/sim/VirtualClock.h"
#include "tests/support/FakeMprisPlayer.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks that a watch on MPRIS players announces changes of the followed player, no faster than
// its minimum gap, and stays silent about others. WatchFixture joins a private bus, a virtual
// clock and the watch; fake players connect to the same bus by its address. Their signals arrive
// through the event loop, so a test has to wait or process events before it looks at the recorded
// announcements. Those carry the virtual clock's time, not the wall clock's.
const QString playerName = u"org.mpris.MediaPlayer2.mpv"_s;

QVariantMap track(const QString &title) { return {{u"xesam:title"_s, title}}; }

// The order of the members matters: the client needs the bus, and the watch needs both the client
// and the clock. Destruction runs the other way, so the watch goes before what it uses.
struct WatchFixture {
    PrivateSessionBus bus;
    VirtualClock clock;
    QDBusConnection client = bus.connect(u"watch"_s);
    MprisPlaybackWatch watch{client, clock};
    // When each `changed` came, on the clock.
    QList<TimePoint> announced;

    WatchFixture()
    {
        // The lambda holds this fixture's address, which is fine as long as the fixture is not
        // copied or moved; the connection ends with the watch.
        QObject::connect(&watch, &MprisPlaybackWatch::changed, [this] { announced.append(clock.now()); });
    }
    // Qt keeps connections by name for the whole process, so the name is given back for the next
    // test's fixture to use on a new bus.
    ~WatchFixture() { QDBusConnection::disconnectFromBus(u"watch"_s); }

    // Waits for at least `count` announcements since the fixture was made, not for that many more.
    // It runs the event loop for up to ten seconds meanwhile, which is what lets the signals in.
    bool awaitAnnouncements(qsizetype count)
    {
        return QTest::qWaitFor([&] { return announced.size() >= count; }, 10000);
    }
};

} // namespace

class MprisPlaybackWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whatAReadWouldSee_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QVariantMap>("changed");
        QTest::addColumn<QStringList>("invalidated");
        QTest::addColumn<bool>("matters");
        const QString player = u"org.mpris.MediaPlayer2.Player"_s;
        QTest::newRow("new track") << player << QVariantMap{{u"Metadata"_s, track(u"Dreams"_s)}} << QStringList()
                                   << true;
        QTest::newRow("paused") << player << QVariantMap{{u"PlaybackStatus"_s, u"Paused"_s}} << QStringList() << true;
        // A player may say only that a property is out of date, without its new value, so the name
        // has to be looked for in the invalidated list too.
        QTest::newRow("track only invalidated") << player << QVariantMap() << QStringList{u"Metadata"_s} << true;
        QTest::newRow("volume") << player << QVariantMap{{u"Volume"_s, 0.5}} << QStringList() << false;
        QTest::newRow("position") << player << QVariantMap{{u"Position"_s, qlonglong(5)}} << QStringList() << false;
        // The key is one that matters, but the interface is not the player's, so the key alone
        // must not decide.
        QTest::newRow("another interface")
            << u"org.mpris.MediaPlayer2"_s << QVariantMap{{u"Metadata"_s, 1}} << QStringList() << false;
    }

    void whatAReadWouldSee()
    {
        QFETCH(QString, interface);
        QFETCH(QVariantMap, changed);
        QFETCH(QStringList, invalidated);
        QFETCH(bool, matters);
        QCOMPARE(MprisPlaybackWatch::mattersForPlayback(interface, changed, invalidated), matters);
    }

    void playerChangesAreAnnounced()
    {
        WatchFixture f;
        QVERIFY(f.bus.isUp());
        QVERIFY(f.watch.isWatching());
        // Following starts before the player exists, so the first announcement can come only from
        // its arrival on the bus.
        f.watch.follow(playerName);
        // Held by pointer so that the test can make the player leave at a chosen moment, with
        // reset() below.
        auto player = std::make_unique<FakeMprisPlayer>(f.bus.address(), playerName);
        QVERIFY2(f.awaitAnnouncements(1), "a player that came was not announced");
        player->set(u"Playing"_s, track(u"Dreams"_s));
        QVERIFY2(f.awaitAnnouncements(2), "a new track was not announced");
        player.reset();
        QVERIFY2(f.awaitAnnouncements(3), "a player that left was not announced");
    }

    // A player that reports without end is heard at most every minimumGap seconds.
    void aChattyPlayerIsHeldToTheGap()
    {
        WatchFixture f;
        f.watch.follow(playerName);
        FakeMprisPlayer player(f.bus.address(), playerName);
        QVERIFY(player.isOnBus());
        for (int change = 0; change < 40; ++change) {
            player.set(u"Playing"_s, track(u"Track %1"_s.arg(change)));
            // The wait runs the event loop, so the watch hears the changes one by one as they come
            // and not all in one go at the end.
            QTest::qWait(2);
        }
        // Four announcements give at least three gaps to compare; without this the loop below
        // could pass with nothing to check.
        QVERIFY(f.awaitAnnouncements(4));
        for (qsizetype i = 1; i < f.announced.size(); ++i)
            QVERIFY2(secondsBetween(f.announced[i - 1], f.announced[i]) >= MprisPlaybackWatch::minimumGap,
                     qPrintable(u"announcements %1 and %2 came %3 s apart"_s.arg(i - 1).arg(i).arg(
                         secondsBetween(f.announced[i - 1], f.announced[i]))));
    }

    // Only the followed player is heard; another sender's signals never reach the program.
    void onlyTheFollowedPlayerIsHeard()
    {
        WatchFixture f;
        FakeMprisPlayer other(f.bus.address(), u"org.mpris.MediaPlayer2.other"_s);
        FakeMprisPlayer followed(f.bus.address(), playerName);
        QVERIFY(other.isOnBus() && followed.isOnBus());
        f.watch.follow(playerName);
        QVERIFY(f.awaitAnnouncements(1)); // the players coming
        // Moving the clock on gives an announcement still held back by the gap its chance to come
        // out before the count is taken, so it is not blamed on the other player later.
        f.clock.advance(10);
        const qsizetype before = f.announced.size();
        for (int change = 0; change < 20; ++change)
            other.set(u"Playing"_s, track(u"Track %1"_s.arg(change)));
        other.set(u"Paused"_s);
        // A call answered by the flooding player comes back after everything it sent before.
        QDBusMessage status =
            QDBusMessage::createMethodCall(u"org.mpris.MediaPlayer2.other"_s, u"/org/mpris/MediaPlayer2"_s,
                                           u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        status << u"org.mpris.MediaPlayer2.Player"_s << u"PlaybackStatus"_s;
        QCOMPARE(f.client.call(status).type(), QDBusMessage::ReplyMessage);
        QCoreApplication::processEvents();
        // The same again after the flood: an announcement that the gap had only delayed would show
        // up now and break the exact comparison below.
        f.clock.advance(10);
        QCoreApplication::processEvents();
        QCOMPARE(f.announced.size(), before);

        // Shows that the silence above was not that of a dead watch: the followed player still
        // gets through.
        followed.set(u"Playing"_s, track(u"Dreams"_s));
        QVERIFY(f.awaitAnnouncements(before + 1));
        // Following another player (or none) moves the match rule.
        f.watch.follow(u"org.mpris.MediaPlayer2.other"_s);
        f.clock.advance(10);
        const qsizetype switched = f.announced.size();
        followed.set(u"Paused"_s);
        other.set(u"Playing"_s, track(u"Landslide"_s));
        QVERIFY(f.awaitAnnouncements(switched + 1));
        // Following nobody is a valid state, and followed() then reports nullopt.
        f.watch.follow(std::nullopt);
        QCOMPARE(f.watch.followed(), std::nullopt);
    }
};

// Runs with a QCoreApplication only: D-Bus needs an event loop but no display.
QTEST_GUILESS_MAIN(MprisPlaybackWatchTest)
#include "tst_mprisplaybackwatch.moc"
