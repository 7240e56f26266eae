// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/spotify/SpotifyScriptRunner.h"
#include "tests/support/SpotifyFixture.h"

#include <QTest>
#include <QThread>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Outcome = SpotifyFixture::Outcome;
// Tests the local player source from the script text, through parsing of its tab-separated answer,
// to full reads against a simulated player. Outcome holds either a LocalPlaybackReading or a
// PresenceSourceError, so success and failure rows can share one expected column; the macro lets
// that column store it. Parsing rows call the parser directly, while the read tests build a fresh
// SpotifyFixture, change its player or desktop, then read. The first-read flag and the shared
// script runner are reached through static calls and do not belong to a fixture.
Q_DECLARE_METATYPE(Outcome)

namespace {

// The braces fill TrackPresence in member order, so the arguments must keep that order too.
TrackPresence track(const QString &name, const QStringList &artists, const std::optional<QString> &album,
                    bool isPlaying, const std::optional<QString> &id)
{
    return {name, artists, album, isPlaying, id};
}

// Turns a thrown PresenceSourceError into a value, so rows that fail compare like rows that
// succeed. Other exception types pass through and fail the test.
Outcome parsed(const QString &answer)
{
    try {
        return SpotifyLocalSource::parse(answer);
    } catch (const PresenceSourceError &error) {
        return error;
    }
}

} // namespace

class SpotifyLocalSourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scriptText()
    {
        // The player's scripting interface is a contract: the text is checked word for word.
        QCOMPARE(SpotifyLocalSource::scriptSource(),
                 u"if application id \"com.spotify.client\" is not running then return \"NOTRUNNING\"\n"
                 u"tell application id \"com.spotify.client\"\n"
                 u"    set pstate to player state as text\n"
                 u"    if pstate is \"stopped\" then return \"STOPPED\"\n"
                 u"    set trk to current track\n"
                 u"    set d to tab\n"
                 u"    return pstate & d & (name of trk) & d & (artist of trk) & d & (album of trk) & d & (id of trk) "
                 u"& d & ((duration of trk) as text) & d & ((player position) as text)\n"
                 u"end tell"_s);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Outcome>("expected");
        const auto failure = [](const QString &what) { return Outcome(PresenceSourceError::parseFailure(what)); };

        QTest::newRow("not running, line feed trimmed")
            << u"NOTRUNNING\n"_s << Outcome(LocalPlaybackReading::notRunning());
        QTest::newRow("stopped") << u"STOPPED"_s << Outcome(LocalPlaybackReading::stopped());
        // Two empty fields between tabs still hold their places, so the id stays fifth. An empty
        // artist becomes an empty list and an empty album becomes nullopt; duration and position
        // do not appear in the expected reading.
        QTest::newRow("seven fields, empty artist and album")
            << u"playing\tDreams\t\t\tspotify:track:abc\t257000\t12.5"_s
            << Outcome(LocalPlaybackReading::playing(track(u"Dreams"_s, {}, std::nullopt, true, u"abc"_s)));
        QTest::newRow("five fields, paused") << u"paused\tDreams\tFleetwood Mac\tRumours\tspotify:track:abc"_s
                                             << Outcome(LocalPlaybackReading::paused(track(
                                                    u"Dreams"_s, {u"Fleetwood Mac"_s}, u"Rumours"_s, false, u"abc"_s)));
        // The id may be missing without making the answer invalid: the reading then carries
        // nullopt.
        QTest::newRow("empty id between fields")
            << u"playing\tDreams\tFleetwood Mac\tRumours\t\t257000\t1"_s
            << Outcome(LocalPlaybackReading::playing(track(u"Dreams"_s, {u"Fleetwood Mac"_s}, u"Rumours"_s, true, {})));
        // Without a colon the whole field is the id. The empty track name is accepted as an empty
        // string, unlike an empty album, which turns into nullopt.
        QTest::newRow("id without colons")
            << u"playing\t\tA\tB\tabc\t1\t2"_s
            << Outcome(LocalPlaybackReading::playing(track(QString(), {u"A"_s}, u"B"_s, true, u"abc"_s)));
        // What follows the last colon is empty here, which counts as no id rather than as an empty
        // one.
        QTest::newRow("id of colons only")
            << u"playing\tT\tA\tB\t:::\t1\t2"_s
            << Outcome(LocalPlaybackReading::playing(track(u"T"_s, {u"A"_s}, u"B"_s, true, {})));
        QTest::newRow("four fields") << u"playing\tDreams\tFleetwood Mac\tRumours"_s
                                     << failure(u"expected at least 5 fields, got 4"_s);
        // Trimming comes before splitting and strips tabs as well: the text has seven fields as
        // written, but loses its last three tabs and is counted as four.
        QTest::newRow("trailing empty fields trimmed away")
            << u"playing\tDreams\tFleetwood Mac\tRumours\t\t\t"_s << failure(u"expected at least 5 fields, got 4"_s);
        // State names are matched with case. The five fields satisfy the count, so the state is
        // what gets rejected.
        QTest::newRow("capitalised state")
            << u"Playing\tDreams\tA\tB\tspotify:track:abc"_s << failure(u"unknown player state 'Playing'"_s);
        // Nothing is left after trimming, and that has its own message instead of a count of one
        // field.
        QTest::newRow("empty") << u" \n\t"_s << failure(u"empty answer"_s);
        QTest::newRow("garbage") << u"\uFFFD\uFFFD not a player"_s << failure(u"expected at least 5 fields, got 1"_s);
    }

    void parsing()
    {
        QFETCH(QString, answer);
        QTEST(parsed(answer), "expected");
    }

    void hugeMetadataPassesThrough()
    {
        // Guards against a length limit or truncation in the parser: all 100000 characters must
        // come back.
        const QString name(100000, u'x');
        const auto reading = SpotifyLocalSource::parse(u"playing\t"_s + name + u"\tA\tB\tspotify:track:abc"_s);
        QCOMPARE(reading.presence()->trackName.size(), 100000);
    }

    void readsThePlayer()
    {
        SpotifyFixture f;
        // The fixture starts with a player that is running but stopped, so this first read needs
        // no setup.
        QCOMPARE(std::get<LocalPlaybackReading>(f.read()), LocalPlaybackReading::stopped());
        f.spotify.play();
        // Moves playback on by 30 seconds; the reading must still equal the plain track, since
        // position is not part of it.
        f.sim.clock.advance(30);
        const auto dreams = track(u"Dreams"_s, {u"Fleetwood Mac"_s}, u"Rumours"_s, true, u"0ofHAoxe9vBkTCp2UQIavz"_s);
        QCOMPARE(std::get<LocalPlaybackReading>(f.read()), LocalPlaybackReading::playing(dreams));
        f.spotify.pause();
        auto pausedDreams = dreams;
        pausedDreams.isPlaying = false;
        // fetch reduces a reading to an optional presence: a paused track is still present with
        // isPlaying false, while a stopped player yields nullopt.
        QCOMPARE(QCoro::waitFor(f.source.fetch({})), pausedDreams);
        f.spotify.stop();
        QCOMPARE(QCoro::waitFor(f.source.fetch({})), std::nullopt);
        // Checked only for true, after the reads above, because the flag outlasts a single fixture
        // and other tests in the process may have set it already.
        QVERIFY(SpotifyLocalSource::hasCompletedFirstRead());
    }

    void notRunningSendsNoScript()
    {
        SpotifyFixture f;
        f.spotify.quit();
        QVERIFY(!f.source.isSpotifyRunning());
        QCOMPARE(std::get<LocalPlaybackReading>(f.read()), LocalPlaybackReading::notRunning());
        // The empty list shows that the running check comes before the script, so notRunning was
        // not taken from a script's answer.
        QVERIFY(f.sim.scripts.scriptsRun().isEmpty());
        f.spotify.launch();
        QVERIFY(f.source.isSpotifyRunning());
    }

    void installedMeansAuthorized()
    {
        SpotifyFixture f;
        // Authorization here follows installation alone: no sign-in is required, and uninstalling
        // the app is enough to turn it off.
        QVERIFY(f.source.isAuthorized());
        QVERIFY(!f.source.requiresAuthorization());
        QCOMPARE(f.source.displayName(), u"Local Spotify app"_s);
        f.sim.desktop.uninstall(SpotifyLocalSource::bundleIdentifier());
        QVERIFY(!f.source.isAuthorized());
    }

    void scriptErrors_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Outcome>("expected");
        // An empty logLine means that the read must log nothing under "spotify".
        QTest::addColumn<QString>("logLine");

        QTest::newRow("automation refused")
            << -1743 << u"Not authorized"_s << Outcome(PresenceSourceError::automationPermissionDenied()) << QString();
        // Both -600 and -609 mean that the player went away during the read, so they give a normal
        // notRunning reading instead of an error, and nothing is logged.
        QTest::newRow("process not found")
            << -600 << u"Application isn't running."_s << Outcome(LocalPlaybackReading::notRunning()) << QString();
        QTest::newRow("connection invalid")
            << -609 << u"Connection is invalid."_s << Outcome(LocalPlaybackReading::notRunning()) << QString();
        QTest::newRow("other error") << -1728 << u"Can't get current track."_s
                                     << Outcome(PresenceSourceError::appleEventFailure(-1728,
                                                                                       u"Can't get current track."_s))
                                     << u"local source Apple Event -1728: Can't get current track."_s;
        // A missing message is replaced by "unknown", in the error as well as in the log, while
        // the number 0 is kept.
        QTest::newRow("no number, no message")
            << 0 << QString() << Outcome(PresenceSourceError::appleEventFailure(0, u"unknown"_s))
            << u"local source Apple Event 0: unknown"_s;
    }

    void scriptErrors()
    {
        QFETCH(int, number);
        QFETCH(QString, message);
        QFETCH(QString, logLine);
        SpotifyFixture f;
        f.spotify.play();
        f.spotify.failWith(number, message);
        QTEST(f.read(), "expected");
        // The empty case needs an empty list; a list holding one empty string would not compare
        // equal to it.
        QCOMPARE(f.log.texts(u"spotify"_s), logLine.isEmpty() ? QStringList() : QStringList{logLine});
    }

    void appleEventTimeOutCarriesTheScriptsTime()
    {
        SpotifyFixture f;
        f.spotify.failWith(-1712, u"AppleEvent timed out."_s);
        // The delay of 2.5 differs from the read limits of 5 and 20 seconds, so the expected
        // timedOut(2.5) can only come from the time the script took.
        f.spotify.setAnswerDelay(2.5);
        QCOMPARE(f.read(), Outcome(PresenceSourceError::timedOut(2.5)));
    }

    void answerWithoutAString()
    {
        SpotifyFixture f;
        // The number passed here must come back unchanged as the error number, together with a
        // fixed message.
        f.spotify.answerWithoutString(0x6E756C6C);
        QCOMPARE(f.read(),
                 Outcome(PresenceSourceError::appleEventFailure(0x6E756C6C, u"Spotify returned no readable value"_s)));
    }

    void consentIsAskedOnTheFirstEvent_data()
    {
        QTest::addColumn<bool>("userGrants");
        QTest::addColumn<bool>("reads");
        QTest::newRow("granted") << true << true;
        QTest::newRow("refused") << false << false;
    }

    void consentIsAskedOnTheFirstEvent()
    {
        QFETCH(bool, userGrants);
        QFETCH(bool, reads);
        SpotifyFixture f;
        // With -1744 on record the desktop is undecided, so the first script sent raises the
        // prompt, and the answer set below settles it.
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), -1744);
        f.sim.desktop.setAutomationPromptAnswer(userGrants);
        const Outcome first = f.read();
        QCOMPARE(std::holds_alternative<LocalPlaybackReading>(first), reads);
        if (!reads)
            QCOMPARE(first, Outcome(PresenceSourceError::automationPermissionDenied()));
        // The second read must reuse the recorded answer. The count stays at 1 in both rows, so a
        // refusal is not asked again either.
        f.read();
        QCOMPARE(f.sim.desktop.automationPrompts(), 1);
    }

    void runnerThread()
    {
        SpotifyFixture f;
        auto &runner = SpotifyScriptRunner::shared();
        QCOMPARE(&runner, &SpotifyScriptRunner::shared());
        // The lambda reports the name of the thread it runs on, and run hands its result back to
        // the caller.
        const auto name = runner.run<QString>(f.sim.clock, 5, [] { return QThread::currentThread()->objectName(); });
        QCOMPARE(name, u"io.brevito.Brevito.applescript"_s);
        // Scripts must not run on the calling thread, where a slow one would block the event loop.
        QVERIFY(runner.thread() != QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(SpotifyLocalSourceTest)
#include "tst_spotifylocalsource.moc"
