// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The MPRIS adapters against a real D-Bus daemon of the test's own, with a
// fake player on it.
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/linux/MprisAutomationConsent.h"
#include "platform/linux/MprisPlayer.h"
#include "platform/linux/MprisPlayerChoice.h"
#include "platform/linux/MprisPlayerWorkspace.h"
#include "platform/linux/MprisScriptHost.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimTeams.h"
#include "tests/support/FakeMprisPlayer.h"
#include "tests/support/HostileMprisPlayer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Sends the local source's script text to a host that answers it from an MPRIS player on a private
// bus, and checks the tab-separated line or the error that comes back. BusFixture chains the
// parts: the client connection feeds the player choice, and the host reads whichever player that
// choice names. FakeMprisPlayer plays a well-behaved program, HostileMprisPlayer one that answers
// with any value it is given. Later tests put the consent check, the workspace and the local
// source on top of the same chain. A player must be on the bus before the host is asked, or the
// answer is NOTRUNNING.
const QString playerName = u"org.mpris.MediaPlayer2.spotify"_s;

// Full metadata with an artist list, an object path as track id and a length in microseconds,
// which the host reports in milliseconds: 257000000 becomes 257000.
QVariantMap dreams()
{
    return {{u"xesam:title"_s, u"Dreams"_s},
            {u"xesam:artist"_s, QStringList{u"Fleetwood Mac"_s, u"Stevie Nicks"_s}},
            {u"xesam:album"_s, u"Rumours"_s},
            {u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/com/spotify/track/abc"_s))},
            {u"mpris:length"_s, qlonglong(257000000)}};
}

// Members are built in this order, each from those above it: client from bus, players from client,
// host from players and the simulated workspace. The destructor gives the connection's name back
// so the next fixture can use it on a bus of its own.
struct BusFixture {
    PrivateSessionBus bus;
    SimPlatform sim;
    QDBusConnection client = bus.connect(u"client"_s);
    MprisPlayerChoice players{client, playerName, 300};
    MprisScriptHost host{players, sim.workspace, 300};

    ~BusFixture() { QDBusConnection::disconnectFromBus(u"client"_s); }
};

QVariant stringMap()
{
    QDBusArgument map;
    // The map is written by hand because a QVariantMap would travel as a{sv}; naming text for both
    // key and value makes it a{ss}. The key and its value must go between the begin and end of one
    // entry.
    map.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    map.beginMapEntry();
    map << u"xesam:title"_s << u"Dreams"_s;
    map.endMapEntry();
    map.endMap();
    return QVariant::fromValue(map);
}

// In a dictionary of variants: a variant that holds another variant.
QVariant nested(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))));
}

// Properties of a playing player with one metadata entry set to `value`.
QVariant playingWith(const QString &key, const QVariant &value)
{
    // The title is there by default and insert() replaces it when `key` is the title itself, so
    // the map has one entry then and two otherwise.
    QVariantMap metadata{{u"xesam:title"_s, u"Dreams"_s}};
    metadata.insert(key, value);
    return QVariantMap{{u"PlaybackStatus"_s, u"Playing"_s}, {u"Metadata"_s, metadata}, {u"Position"_s, qlonglong(0)}};
}

// Folds a result into one text, so that a failed comparison shows the error number and message
// instead of an empty answer. An absent number prints as 0, and a result without a text value also
// takes the error form.
QString answerOf(const ScriptResult &result)
{
    return result.kind == ScriptResult::Kind::value
        ? result.stringValue
        : u"error %1: %2"_s.arg(result.errorNumber.value_or(0)).arg(result.errorMessage);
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
        // A stopped player gives the bare word, even though metadata is set.
        QTest::newRow("stopped") << u"Stopped"_s << dreams() << u"STOPPED"_s;
        // The fields are state, title, artists joined with a comma, album, track id, length in
        // milliseconds and position in seconds. The object path loses its first slash and its
        // other slashes become colons, so /com/spotify/track/abc reads com:spotify:track:abc.
        QTest::newRow("playing")
            << u"Playing"_s << dreams()
            << u"playing\tDreams\tFleetwood Mac, Stevie Nicks\tRumours\tcom:spotify:track:abc\t257000\t12.500"_s;
        // Absent texts leave their fields empty and an absent length reads 0, so the number of
        // tabs stays the same and a reader can split by position.
        QTest::newRow("paused, no metadata") << u"Paused"_s << QVariantMap() << u"paused\t\t\t\t\t0\t12.500"_s;
        // Playing and Paused are put in lower case, but a state the host does not know keeps its
        // spelling.
        QTest::newRow("odd state passes through")
            << u"Buffering"_s << QVariantMap() << u"Buffering\t\t\t\t\t0\t12.500"_s;
        // Tab separates the fields, so a tab or line break inside a title has to become a space or
        // the fields after it would shift. A track id sent as a text is passed on unchanged.
        QTest::newRow("artist as one text, tabs in a title")
            << u"Playing"_s
            << QVariantMap{{u"xesam:title"_s, u"A\tB\nC"_s},
                           {u"xesam:artist"_s, u"Solo"_s},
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
        // The position is given in microseconds, as MPRIS has it: 12500000 is the 12.500 at the
        // end of the answers.
        player.set(status, metadata, 12500000);
        QTEST(answerOf(f.host.run(SpotifyLocalSource::scriptSource())), "answer");
    }

    void noPlayerOnTheBus()
    {
        BusFixture f;
        QVERIFY(f.bus.isUp());
        // An absent player is an ordinary answer for the script, not an error.
        QCOMPARE(answerOf(f.host.run(SpotifyLocalSource::scriptSource())), u"NOTRUNNING"_s);
        MprisAutomationConsent consent(f.players, f.sim.workspace);
        // The same number that fromBusError gives for a name nobody owns.
        QCOMPARE(consent.determinePermission(SpotifyLocalSource::bundleIdentifier(), true), -600);
        FakeMprisPlayer player(f.bus.address(), playerName);
        // The same consent object now answers 0, so an earlier absence must not be remembered.
        QCOMPARE(consent.determinePermission(SpotifyLocalSource::bundleIdentifier(), false), 0);
    }

    void hungPlayerCostsOneTimeOut()
    {
        BusFixture f;
        FakeMprisPlayer player(f.bus.address(), playerName);
        player.set(u"Playing"_s, dreams());
        // The state is set before the player stops answering, so that the read after recover() has
        // something to find.
        player.hang();
        const ScriptResult hung = f.host.run(SpotifyLocalSource::scriptSource());
        QCOMPARE(hung.kind, ScriptResult::Kind::error);
        // The number that fromBusError gives for a missing reply.
        QCOMPARE(hung.errorNumber, -1712);
        player.recover();
        // One failed read must leave nothing behind: the next one works on the same host and
        // connection.
        QVERIFY(answerOf(f.host.run(SpotifyLocalSource::scriptSource())).startsWith(u"playing\tDreams"_s));
    }

    // Any program can take a player's name and answer with values of any shape.
    void aMalformedStatusIsAFailedRead_data()
    {
        // The rows go from the outside in: first the whole answer, then the status, then the
        // metadata as a whole, then its single entries. The complaint names the offending value
        // and its D-Bus signature, such as s for a text, i for an int or v for a variant.
        QTest::addColumn<QVariant>("properties");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("properties are a text")
            << QVariant(u"Playing"_s) << u"the player's properties is of type \"s\", not a{sv}"_s;
        QTest::newRow("properties map texts")
            << stringMap() << u"the player's properties is of type \"a{ss}\", not a{sv}"_s;
        QTest::newRow("status a number") << QVariant(QVariantMap{{u"PlaybackStatus"_s, 1}})
                                         << u"PlaybackStatus is of type \"i\", not a text"_s;
        QTest::newRow("metadata a number")
            << QVariant(QVariantMap{{u"PlaybackStatus"_s, u"Playing"_s}, {u"Metadata"_s, 5}})
            << u"Metadata is of type \"i\", not a{sv}"_s;
        QTest::newRow("metadata a list") << QVariant(
            QVariantMap{{u"PlaybackStatus"_s, u"Playing"_s}, {u"Metadata"_s, QStringList{u"a"_s}}})
                                         << u"Metadata is of type \"as\", not a{sv}"_s;
        QTest::newRow("metadata maps texts")
            << QVariant(QVariantMap{{u"PlaybackStatus"_s, u"Playing"_s}, {u"Metadata"_s, stringMap()}})
            << u"Metadata is of type \"a{ss}\", not a{sv}"_s;
        QTest::newRow("metadata in a variant in a variant")
            << QVariant(QVariantMap{{u"PlaybackStatus"_s, u"Playing"_s}, {u"Metadata"_s, nested(QVariantMap())}})
            << u"Metadata is of type \"v\", not a{sv}"_s;
        QTest::newRow("title a number") << playingWith(u"xesam:title"_s, 7)
                                        << u"xesam:title is of type \"i\", not a text"_s;
        // A signature is made of characters but is a D-Bus type of its own, so it does not pass as
        // a title.
        QTest::newRow("title a signature") << playingWith(u"xesam:title"_s, QVariant::fromValue(QDBusSignature(u"s"_s)))
                                           << u"xesam:title is of type \"g\", not a text"_s;
        // One variant around a dictionary value is normal and is taken off; a second one is not,
        // so the value's type is reported as v.
        QTest::newRow("title in a variant in a variant")
            << playingWith(u"xesam:title"_s, nested(u"x"_s)) << u"xesam:title is of type \"v\", not a text"_s;
        // An artist may be one text or a list of texts; a dictionary is neither.
        QTest::newRow("artist a dictionary") << playingWith(u"xesam:artist"_s, QVariantMap{{u"a"_s, 1}})
                                             << u"xesam:artist is of type \"a{sv}\", not a text"_s;
        QTest::newRow("length a text") << playingWith(u"mpris:length"_s, u"long"_s)
                                       << u"mpris:length is of type \"s\", not a number"_s;
        // The type alone would do here, since a length sent as a double is accepted elsewhere; it
        // is the value NaN that is refused.
        QTest::newRow("length not a number")
            << playingWith(u"mpris:length"_s, qQNaN()) << u"mpris:length is of type \"d\", not a number"_s;
        QTest::newRow("length a list of numbers") << playingWith(u"mpris:length"_s, QVariant::fromValue(QList<int>{1}))
                                                  << u"mpris:length is of type \"ai\", not a number"_s;
    }
    void aMalformedStatusIsAFailedRead()
    {
        QFETCH(QVariant, properties);
        QFETCH(QString, complaint);
        BusFixture f;
        LogCapture log;
        HostileMprisPlayer player(f.bus.address(), playerName);
        QVERIFY(player.isOnBus());
        player.answer(properties);
        const ScriptResult result = f.host.run(SpotifyLocalSource::scriptSource());
        QCOMPARE(result.kind, ScriptResult::Kind::error);
        // The caller gets the complaint without the player's name, while the log line below
        // carries it.
        QCOMPARE(result.errorMessage, u"The player sent a malformed status: "_s + complaint);
        // Compares the whole list, so one bad answer must leave exactly one line in the log.
        QCOMPARE(log.texts(u"spotify"_s),
                 QStringList{u"the player %1 sent a malformed status: %2"_s.arg(playerName, complaint)});

        // The next well-formed answer reads as ever.
        player.answer(playingWith(u"xesam:album"_s, u"Rumours"_s));
        // Only title and album are set, so artist and track id stay empty, and nothing from the
        // malformed answer shows through.
        QCOMPARE(answerOf(f.host.run(SpotifyLocalSource::scriptSource())), u"playing\tDreams\t\tRumours\t\t0\t0.000"_s);
    }

    // What MPRIS allows, at sizes no status needs, and numbers of other widths.
    void largeAndUnusualValuesRead_data()
    {
        QTest::addColumn<QVariant>("properties");
        QTest::addColumn<QString>("answer");
        QStringList crowd;
        // Twenty thousand names make a list far longer than the 4096 characters the answer keeps.
        for (int i = 0; i < 20'000; ++i)
            crowd << u"Artist %1"_s.arg(i);
        // The title is cut to its first 4096 characters and the read still succeeds; a long text
        // is not a malformed one.
        QTest::newRow("huge title") << playingWith(u"xesam:title"_s, QString(200'000, u'x'))
                                    << u"playing\t"_s + QString(4096, u'x') + u"\t\t\t\t0\t0.000"_s;
        // The limit applies to the joined text, separators included, not to each artist, so the
        // cut may fall inside a name.
        QTest::newRow("huge artist list")
            << playingWith(u"xesam:artist"_s, crowd)
            << u"playing\tDreams\t"_s + crowd.join(u", "_s).left(4096) + u"\t\t\t0\t0.000"_s;
        // The cast gives 18446744073709551615, which is held to the largest signed value,
        // 9223372036854775807, and then divided by 1000. Without that limit the length could turn
        // negative.
        QTest::newRow("length unsigned, past qint64")
            << playingWith(u"mpris:length"_s, qulonglong(-1)) << u"playing\tDreams\t\t\t\t9223372036854775\t0.000"_s;
        // A double is fine as long as it is a number: 2.5e8 microseconds are 250000 milliseconds.
        QTest::newRow("length as a double")
            << playingWith(u"mpris:length"_s, 2.5e8) << u"playing\tDreams\t\t\t\t250000\t0.000"_s;
        // The change from slashes to colons applies to any player's object path, not only to that
        // of the default player.
        QTest::newRow("track id an object path")
            << playingWith(u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/org/mpv/track/1"_s)))
            << u"playing\tDreams\t\t\torg:mpv:track:1\t0\t0.000"_s;
    }
    void largeAndUnusualValuesRead()
    {
        QFETCH(QVariant, properties);
        BusFixture f;
        HostileMprisPlayer player(f.bus.address(), playerName);
        QVERIFY(player.isOnBus());
        player.answer(properties);
        QTEST(answerOf(f.host.run(SpotifyLocalSource::scriptSource())), "answer");
    }

    void busErrors_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<int>>("number");
        QTest::addColumn<QString>("message");
        // A bus error with a number of its own keeps the plain message, since the number already
        // tells the kind.
        QTest::newRow("no owner") << int(QDBusError::ServiceUnknown) << std::optional<int>(-600) << u"gone"_s;
        QTest::newRow("no reply") << int(QDBusError::NoReply) << std::optional<int>(-1712) << u"gone"_s;
        QTest::newRow("timed out") << int(QDBusError::Timeout) << std::optional<int>(-1712) << u"gone"_s;
        // Without a matching number the error's D-Bus name is put before the message, so that the
        // kind is not lost.
        QTest::newRow("other") << int(QDBusError::AccessDenied) << std::optional<int>()
                               << u"org.freedesktop.DBus.Error.AccessDenied: gone"_s;
    }

    void busErrors()
    {
        QFETCH(int, type);
        // Builds the error directly and calls a static function, so the mapping is checked without
        // a bus or a player.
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
        // An unknown script gets an error with a number of its own, so it cannot be mistaken for
        // an absent player (-600) or one that does not reply (-1712).
        QCOMPARE(unknown.errorNumber, -1708);

        SimTeams teams(f.sim.desktop);
        // The application has to be running in the simulation for the reopen request to have
        // something to act on.
        teams.launch();
        const ScriptResult reopened = f.host.run(u"tell application id \"com.microsoft.teams2\" to reopen"_s);
        // Success without a text is a kind of its own, apart from both a value and an error.
        QCOMPARE(reopened.kind, ScriptResult::Kind::noStringValue);
        QCOMPARE(f.sim.desktop.openRequests().size(), 1);
        // The request must be passed on without activation, so reopening does not ask for the
        // front.
        QVERIFY(!f.sim.desktop.openRequests().constFirst().activates);
    }

    void readThroughTheLocalSource()
    {
        BusFixture f;
        FakeMprisPlayer player(f.bus.address(), playerName);
        player.set(u"Playing"_s, dreams(), 1000000);
        MprisAutomationConsent consent(f.players, f.sim.workspace);
        // The source is written for a desktop application, so the simulated desktop is given a
        // process with the bundle identifier it knows.
        f.sim.desktop.startProcess({0, u"/usr/share/spotify/spotify"_s, SpotifyLocalSource::bundleIdentifier(), {}});
        Platform platform = f.sim.platform();
        // Takes over the simulated platform but puts the D-Bus host and consent in two places. The
        // members are filled by position, so this list has to follow their order in Platform.
        const Platform overBus{platform.clock, platform.defaults,    platform.log,       platform.accessibility,
                               platform.keys,  platform.workspace,   platform.processes, f.host,
                               consent,        platform.secureItems, platform.loginItems};
        SpotifyLocalSource source(overBus);
        // Runs the event loop until the coroutine is done, so the test can stay an ordinary
        // function.
        const auto presence = QCoro::waitFor(source.fetch({}));
        // The host's joined artists stay one entry, "Fleetwood Mac, Stevie Nicks", because the
        // tab-separated line no longer tells them apart. The id is the last part of
        // com:spotify:track:abc.
        QCOMPARE(presence,
                 (TrackPresence{u"Dreams"_s, {u"Fleetwood Mac, Stevie Nicks"_s}, u"Rumours"_s, true, u"abc"_s}));
    }

    // The preferred player while it is there, else the one that plays (a paused one before a stopped one).
    void theChosenPlayerFollowsPlayback()
    {
        BusFixture f;
        const QString vlcName = u"org.mpris.MediaPlayer2.vlc"_s;
        const QString mpvName = u"org.mpris.MediaPlayer2.mpv.instance42"_s;
        FakeMprisPlayer vlc(f.bus.address(), vlcName);
        FakeMprisPlayer mpv(f.bus.address(), mpvName);
        // Told only when the choice changes, so the change watch can follow it.
        QList<std::optional<QString>> told;
        f.players.setObserver([&](const std::optional<QString> &player) { told.append(player); });
        vlc.set(u"Stopped"_s);
        mpv.set(u"Paused"_s, dreams());
        // The names come in alphabetical order, not in the order in which the players joined: vlc
        // was first on the bus.
        QCOMPARE(f.players.players(), (QStringList{mpvName, vlcName}));
        // Nobody is playing and the preferred player is absent, so the paused one wins over the
        // stopped one.
        QCOMPARE(f.players.current(), mpvName);
        vlc.set(u"Playing"_s, {{u"xesam:title"_s, u"The Chain"_s}});
        QCOMPARE(f.players.current(), vlcName);
        QVERIFY(answerOf(f.host.run(SpotifyLocalSource::scriptSource())).startsWith(u"playing\tThe Chain"_s));

        MprisPlayerWorkspace workspace(f.sim.workspace, f.players);
        const QString spotify = SpotifyLocalSource::bundleIdentifier();
        // Two players are on the bus, but the workspace presents the chosen one as the single
        // running application.
        QCOMPARE(workspace.runningApplications(spotify).size(), 1);
        QCOMPARE(workspace.urlForApplication(spotify), QUrl(u"dbus:"_s + vlcName));
        {
            // Lives only inside this block, so the end of the block takes the preferred player off
            // the bus again.
            FakeMprisPlayer preferred(f.bus.address(), playerName);
            QCOMPARE(f.players.current(), playerName);
            // The preferred player wins by being there, even though it is stopped and another one
            // plays.
            QCOMPARE(answerOf(f.host.run(SpotifyLocalSource::scriptSource())), u"STOPPED"_s);
        }
        QCOMPARE(f.players.current(), vlcName);
        // One entry for each change of choice. The repeated reads in between, which found the same
        // player, added none.
        QCOMPARE(told, (QList<std::optional<QString>>{mpvName, vlcName, playerName, vlcName}));
        // The observer refers to `told`, which is declared after the fixture and so destroyed
        // before it; clearing the observer keeps it from being called with a dead list.
        f.players.setObserver({});
    }

    void playerNameComesFromTheEnvironmentThenTheSetting()
    {
        SimPlatform sim;
        // A value inherited from the shell would win over the settings checked below, so the
        // variable is cleared first.
        qunsetenv("BREVITO_MPRIS_PLAYER");
        QCOMPARE(MprisPlayer::busName(sim.defaults), u"org.mpris.MediaPlayer2.spotify"_s);
        sim.defaults.setString(MprisPlayer::settingKey(), QString());
        QCOMPARE(MprisPlayer::busName(sim.defaults), QString()); // none preferred: the playing one is followed
        sim.defaults.setString(MprisPlayer::settingKey(), u"org.mpris.MediaPlayer2.vlc"_s);
        QCOMPARE(MprisPlayer::busName(sim.defaults), u"org.mpris.MediaPlayer2.vlc"_s);
        // The setting still names vlc at this point, so the result shows that the environment
        // comes first.
        qputenv("BREVITO_MPRIS_PLAYER", "org.mpris.MediaPlayer2.mpv");
        QCOMPARE(MprisPlayer::busName(sim.defaults), u"org.mpris.MediaPlayer2.mpv"_s);
        // The environment belongs to the whole process, so the variable is removed again to keep
        // it out of whatever runs next.
        qunsetenv("BREVITO_MPRIS_PLAYER");
    }
};

QTEST_GUILESS_MAIN(MprisScriptHostTest)
#include "tst_mprisscripthost.moc"
