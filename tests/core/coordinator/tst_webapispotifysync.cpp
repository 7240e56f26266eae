// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The whole flow from the Spotify Web API: a fake Spotify on 127.0.0.1 read
// through the Web API source, the status written into the simulated Teams.
#include "core/spotify/SpotifyWebAPISource.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/SpotifyWebFixture.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString playerPath = u"/v1/me/player/currently-playing"_s;

// A coordinator fixture whose source reads a fake Spotify server. The constructor leaves a
// signed-in session and a coordinator that is not yet enabled, so a test can set up the server's
// answers before the first read.
struct WebSyncFixture : CoordinatorFixture {
    SpotifyWebFixture web{sim};
    // The virtual time of every player request.
    QList<double> playerRequestTimes;

    WebSyncFixture()
    {
        // Blocks until sign-in is done, so the source created below starts with an authorized
        // session.
        QCoro::waitFor(web.auth.authorize(SpotifyAuth::signInTimeout));
        web.spotify.setRequestObserver([this](const FakeSpotify::Request &request) {
            // Requests for other paths are left out, so neighbouring times in the list are
            // neighbouring player reads.
            if (request.path == playerPath)
                playerRequestTimes.append(now());
        });
        // Set before syncing starts, so this is the status that has to come back afterwards.
        teams.setStatusMessage(u"In a meeting"_s);
        create().setSource(std::make_shared<SpotifyWebAPISource>(web.auth, sim.clock, web.spotify.url()));
    }

    // No request may be out when the session goes.
    ~WebSyncFixture()
    {
        // Order matters: switch syncing off, let running work finish, then drop the coordinator.
        // As a member of this struct, web is destroyed before the base class's members, so a
        // coordinator left to the base would outlive the session its source uses.
        if (coordinator && coordinator->isEnabled())
            disable();
        runUntil([this] { return !coordinator->isBusy(); });
        coordinator.reset();
    }

    // The JSON is joined from raw pieces, so name and artist must not contain quotes or
    // backslashes. The id is the same for each track; a change shows only in the name and artist.
    void play(const QByteArray &name, const QByteArray &artist)
    {
        web.spotify.setPlaying(FakeSpotify::Answer::json(
            200,
            R"({"is_playing":true,"currently_playing_type":"track","item":{"id":"1","name":")" + name
                + R"(","artists":[{"name":")" + artist + R"("}],"album":{"name":"A"}}})"));
    }
};

} // namespace

class WebAPISpotifySyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheWebAPIAndGivesTheStatusBack()
    {
        WebSyncFixture f;
        f.play("Dreams", "Fleetwood Mac");
        f.coordinator->setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A Dreams by Fleetwood Mac"_s; }));
        f.play("Landslide", "Fleetwood Mac");
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A Landslide by Fleetwood Mac"_s; }));
        // Spotify answers 204 with no body when nothing is playing, which here leads to the
        // give-back.
        f.web.spotify.setPlaying(FakeSpotify::Answer::json(204, {}));
        QVERIFY(f.runUntil(
            [&] { return f.log.texts(u"coordinator"_s).contains(u"restored the previous Teams status"_s); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
    }

    void aRateLimitPacesTheLoop()
    {
        WebSyncFixture f;
        f.play("Dreams", "Fleetwood Mac");
        // The queued refusal is served to the first player request; the track set by play()
        // answers after it. Retry-After is in seconds.
        f.web.spotify.enqueue(playerPath, {429, {}, {{"Retry-After", "30"}}});
        f.coordinator->setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A Dreams by Fleetwood Mac"_s; }));
        // The status can only come from a request after the refused one, so two are expected;
        // checking it first keeps the indexing below in range.
        QVERIFY(f.playerRequestTimes.size() >= 2);
        QVERIFY2(f.playerRequestTimes[1] - f.playerRequestTimes[0] >= 30,
                 qPrintable(QString::number(f.playerRequestTimes[1] - f.playerRequestTimes[0])));
        // The user saw the rate limit, until a deadline 30 s after the refusal came back.
        const auto limited = std::find_if(f.states.cbegin(), f.states.cend(), [](const AppState &state) {
            return state.kind() == AppState::Kind::spotifyRateLimited;
        });
        QVERIFY(limited != f.states.cend());
        // Turns the deadline into seconds since the virtual clock's start, to compare it with the
        // recorded request times. With a first request at 2, the deadline has to be 32 or later,
        // and the second request must not come before it.
        const double until = secondsBetween(VirtualClock::defaultStart(), limited->until());
        QVERIFY(until >= f.playerRequestTimes[0] + 30);
        QVERIFY(until <= f.playerRequestTimes[1]);
    }

    void aRejectedRefreshAsksTheUserToSignInAgain()
    {
        WebSyncFixture f;
        f.play("Dreams", "Fleetwood Mac");
        // Both steps are needed: the expired access token forces a refresh, and the revoked
        // refresh token makes that refresh fail. With the first alone, a refresh could still
        // succeed.
        f.web.spotify.expireAccessTokens();
        f.web.spotify.revokeRefreshTokens();
        f.coordinator->setEnabled(true);
        QVERIFY(f.reached(AppState::of(AppState::Kind::spotifyAuthExpired)));
        // The rejected refresh also ends the stored authorization, and since no track was ever
        // read, the user's status has not been touched.
        QVERIFY(!f.web.auth.isAuthorized());
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
    }
};

// A QCoreApplication is enough: the coroutines and the local server need an event loop but no GUI.
QTEST_GUILESS_MAIN(WebAPISpotifySyncTest)
#include "tst_webapispotifysync.moc"
