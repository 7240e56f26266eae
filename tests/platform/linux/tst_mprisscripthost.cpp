// The MPRIS adapters against a real D-Bus daemon of the test's own, with a
// fake player on it.
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/linux/MprisAutomationConsent.h"
#include "platform/linux/MprisPlayer.h"
#include "platform/linux/MprisScriptHost.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimTeams.h"
#include "tests/support/FakeMprisPlayer.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusObjectPath>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString playerName = u"org.mpris.MediaPlayer2.spotify"_s;

QVariantMap dreams()
{
    return {{u"xesam:title"_s, u"Dreams"_s},
            {u"xesam:artist"_s, QStringList{u"Fleetwood Mac"_s, u"Stevie Nicks"_s}},
            {u"xesam:album"_s, u"Rumours"_s},
            {u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/com/spotify/track/abc"_s))},
            {u"mpris:length"_s, qlonglong(257000000)}};
}

struct BusFixture {
    PrivateSessionBus bus;
    SimPlatform sim;
    QDBusConnection client = bus.connect(u"client"_s);
    MprisScriptHost host{client, playerName, sim.workspace, 300};

    ~BusFixture() { QDBusConnection::disconnectFromBus(u"client"_s); }
};

QString answerOf(const ScriptResult &result)
{
    return result.kind == ScriptResult::Kind::value ? result.stringValue
                                                    : u"error %1: %2"_s.arg(result.errorNumber.value_or(0))
                                                          .arg(result.errorMessage);
}

} // namespace

class MprisScriptHostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playerStates_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariantMap>("metadata");
        QTest::addColumn<QString>("answer");
        QTest::newRow("stopped") << u"Stopped"_s << dreams() << u"STOPPED"_s;
        QTest::newRow("playing")
            << u"Playing"_s << dreams()
            << u"playing\tDreams\tFleetwood Mac, Stevie Nicks\tRumours\tcom:spotify:track:abc\t257000\t12.500"_s;
        QTest::newRow("paused, no metadata") << u"Paused"_s << QVariantMap() << u"paused\t\t\t\t\t0\t12.500"_s;
        QTest::newRow("odd state passes through") << u"Buffering"_s << QVariantMap()
                                                  << u"Buffering\t\t\t\t\t0\t12.500"_s;
        QTest::newRow("artist as one text, tabs in a title")
            << u"Playing"_s
            << QVariantMap{{u"xesam:title"_s, u"A\tB\nC"_s}, {u"xesam:artist"_s, u"Solo"_s},
                           {u"mpris:trackid"_s, u"spotify:track:xyz"_s}}
            << u"playing\tA B C\tSolo\t\tspotify:track:xyz\t0\t12.500"_s;
    }

    void playerStates()
    {
        QFETCH(QString, status);
        QFETCH(QVariantMap, metadata);
        BusFixture f;
        QVERIFY(f.bus.isUp());
        FakeMprisPlayer player(f.bus.address(), playerName);
        QVERIFY(player.isOnBus());
        player.set(status, metadata, 12500000);
        QTEST(answerOf(f.host.run(SpotifyLocalSource::scriptSource())), "answer");
    }

    void noPlayerOnTheBus()
    {
        BusFixture f;
        QVERIFY(f.bus.isUp());
        QCOMPARE(answerOf(f.host.run(SpotifyLocalSource::scriptSource())), u"NOTRUNNING"_s);
        MprisAutomationConsent consent(f.client, playerName, f.sim.workspace);
        QCOMPARE(consent.determinePermission(SpotifyLocalSource::bundleIdentifier(), true), -600);
        FakeMprisPlayer player(f.bus.address(), playerName);
        QCOMPARE(consent.determinePermission(SpotifyLocalSource::bundleIdentifier(), false), 0);
    }

    void hungPlayerCostsOneTimeOut()
    {
        BusFixture f;
        FakeMprisPlayer player(f.bus.address(), playerName);
        player.set(u"Playing"_s, dreams());
        player.hang();
        const ScriptResult hung = f.host.run(SpotifyLocalSource::scriptSource());
        QCOMPARE(hung.kind, ScriptResult::Kind::error);
        QCOMPARE(hung.errorNumber, -1712);
        player.recover();
        QVERIFY(answerOf(f.host.run(SpotifyLocalSource::scriptSource())).startsWith(u"playing\tDreams"_s));
    }

    void busErrors_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<int>>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("no owner") << int(QDBusError::ServiceUnknown) << std::optional<int>(-600) << u"gone"_s;
        QTest::newRow("no reply") << int(QDBusError::NoReply) << std::optional<int>(-1712) << u"gone"_s;
        QTest::newRow("timed out") << int(QDBusError::Timeout) << std::optional<int>(-1712) << u"gone"_s;
        QTest::newRow("other") << int(QDBusError::AccessDenied) << std::optional<int>()
                               << u"org.freedesktop.DBus.Error.AccessDenied: gone"_s;
    }

    void busErrors()
    {
        QFETCH(int, type);
        const ScriptResult result =
            MprisScriptHost::fromBusError(QDBusError(static_cast<QDBusError::ErrorType>(type), u"gone"_s));
        QCOMPARE(result.kind, ScriptResult::Kind::error);
        QTEST(result.errorNumber, "number");
        QTEST(result.errorMessage, "message");
    }

    void otherScripts()
    {
        BusFixture f;
        const ScriptResult unknown = f.host.run(u"tell application \"Finder\" to quit"_s);
        QCOMPARE(unknown.kind, ScriptResult::Kind::error);
        QCOMPARE(unknown.errorNumber, -1708);

        SimTeams teams(f.sim.desktop);
        teams.launch();
        const ScriptResult reopened = f.host.run(u"tell application id \"com.microsoft.teams2\" to reopen"_s);
        QCOMPARE(reopened.kind, ScriptResult::Kind::noStringValue);
        QCOMPARE(f.sim.desktop.openRequests().size(), 1);
        QVERIFY(!f.sim.desktop.openRequests().constFirst().activates);
    }

    void readThroughTheLocalSource()
    {
        BusFixture f;
        FakeMprisPlayer player(f.bus.address(), playerName);
        player.set(u"Playing"_s, dreams(), 1000000);
        MprisAutomationConsent consent(f.client, playerName, f.sim.workspace);
        f.sim.desktop.startProcess({0, u"/usr/share/spotify/spotify"_s, SpotifyLocalSource::bundleIdentifier(), {}});
        Platform platform = f.sim.platform();
        const Platform overBus{platform.clock, platform.defaults, platform.log,   platform.accessibility,
                               platform.keys,  platform.workspace, platform.processes, f.host, consent,
                               platform.secureItems, platform.loginItems};
        SpotifyLocalSource source(overBus);
        const auto presence = QCoro::waitFor(source.fetch({}));
        QCOMPARE(presence, (TrackPresence{u"Dreams"_s, {u"Fleetwood Mac, Stevie Nicks"_s}, u"Rumours"_s, true, u"abc"_s}));
    }

    void playerNameComesFromTheEnvironmentThenTheSetting()
    {
        SimPlatform sim;
        qunsetenv("BREVITO_MPRIS_PLAYER");
        QCOMPARE(MprisPlayer::busName(sim.defaults), u"org.mpris.MediaPlayer2.spotify"_s);
        sim.defaults.setString(MprisPlayer::settingKey(), u"org.mpris.MediaPlayer2.vlc"_s);
        QCOMPARE(MprisPlayer::busName(sim.defaults), u"org.mpris.MediaPlayer2.vlc"_s);
        qputenv("BREVITO_MPRIS_PLAYER", "org.mpris.MediaPlayer2.mpv");
        QCOMPARE(MprisPlayer::busName(sim.defaults), u"org.mpris.MediaPlayer2.mpv"_s);
        qunsetenv("BREVITO_MPRIS_PLAYER");
    }
};

QTEST_GUILESS_MAIN(MprisScriptHostTest)
#include "tst_mprisscripthost.moc"
