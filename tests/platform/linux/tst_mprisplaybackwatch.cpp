// The players' change signals, on a real D-Bus daemon of the test's own.
#include "platform/linux/MprisPlaybackWatch.h"
#include "platform/sim/VirtualClock.h"
#include "tests/support/FakeMprisPlayer.h"
#include "tests/support/PrivateSessionBus.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString playerName = u"org.mpris.MediaPlayer2.mpv"_s;

QVariantMap track(const QString &title) { return {{u"xesam:title"_s, title}}; }

struct WatchFixture {
    PrivateSessionBus bus;
    VirtualClock clock;
    QDBusConnection client = bus.connect(u"watch"_s);
    MprisPlaybackWatch watch{client, clock};
    // When each `changed` came, on the clock.
    QList<TimePoint> announced;

    WatchFixture()
    {
        QObject::connect(&watch, &MprisPlaybackWatch::changed, [this] { announced.append(clock.now()); });
    }
    ~WatchFixture() { QDBusConnection::disconnectFromBus(u"watch"_s); }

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
        QTest::newRow("new track") << player << QVariantMap{{u"Metadata"_s, track(u"Dreams"_s)}} << QStringList() << true;
        QTest::newRow("paused") << player << QVariantMap{{u"PlaybackStatus"_s, u"Paused"_s}} << QStringList() << true;
        QTest::newRow("track only invalidated") << player << QVariantMap() << QStringList{u"Metadata"_s} << true;
        QTest::newRow("volume") << player << QVariantMap{{u"Volume"_s, 0.5}} << QStringList() << false;
        QTest::newRow("position") << player << QVariantMap{{u"Position"_s, qlonglong(5)}} << QStringList() << false;
        QTest::newRow("another interface") << u"org.mpris.MediaPlayer2"_s
                                           << QVariantMap{{u"Metadata"_s, 1}} << QStringList() << false;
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
        FakeMprisPlayer player(f.bus.address(), playerName);
        QVERIFY(player.isOnBus());
        for (int change = 0; change < 40; ++change) {
            player.set(u"Playing"_s, track(u"Track %1"_s.arg(change)));
            QTest::qWait(2);
        }
        QVERIFY(f.awaitAnnouncements(4));
        for (qsizetype i = 1; i < f.announced.size(); ++i)
            QVERIFY2(secondsBetween(f.announced[i - 1], f.announced[i]) >= MprisPlaybackWatch::minimumGap,
                     qPrintable(u"announcements %1 and %2 came %3 s apart"_s.arg(i - 1).arg(i).arg(
                         secondsBetween(f.announced[i - 1], f.announced[i]))));
    }
};

QTEST_GUILESS_MAIN(MprisPlaybackWatchTest)
#include "tst_mprisplaybackwatch.moc"
