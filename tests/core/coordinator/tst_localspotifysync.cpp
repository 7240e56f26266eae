// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The whole flow on the simulated desktop: the simulated Spotify read through
// the local source, the status written into the simulated Teams.
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/sim/SimSpotify.h"
#include "tests/support/CoordinatorFixture.h"

#include <QTest>
#include <QThreadPool>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Puts a simulated Spotify on the same desktop and script host as the simulated Teams and hands
// the coordinator the real local source, so a status passes from the player's script answer to the
// text in Teams. The tests move the player and wait on the virtual clock with runUntil.
struct LocalSyncFixture : CoordinatorFixture {
    SimSpotify spotify{sim.desktop, sim.scripts};

    LocalSyncFixture()
    {
        spotify.setQueue({{u"Dreams"_s, u"Fleetwood Mac"_s, u"Rumours"_s, u"spotify:track:1"_s, 3600},
                          {u"The Chain"_s, u"Fleetwood Mac"_s, u"Rumours"_s, u"spotify:track:2"_s, 3600}});
        spotify.launch();
        teams.setStatusMessage(u"In a meeting"_s);
        create().setSource(std::make_shared<SpotifyLocalSource>(sim.platform()));
    }

    // The order matters. Recovering first lets a hung script return, then sync is switched off and
    // the coordinator goes once idle. Draining the thread pool comes last, while spotify still
    // exists, because members are destroyed after this body.
    ~LocalSyncFixture()
    {
        // No read may be left running against the simulated Spotify.
        spotify.recover();
        if (coordinator && coordinator->isEnabled())
            disable();
        runUntil([this] { return !coordinator->isBusy(); });
        coordinator.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
};

} // namespace

class LocalSpotifySyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsThePlayerAndGivesTheStatusBack()
    {
        LocalSyncFixture f;
        // With decision 0 the scripts reach the player; refusedAutomationIsReported uses -1743 to
        // have them refused.
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), 0);
        f.spotify.play();
        f.coordinator->setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A Dreams by Fleetwood Mac"_s; }));
        f.spotify.next();
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A The Chain by Fleetwood Mac"_s; }));
        f.spotify.stop();
        // The log line marks the end of the restore, so the comparison below sees the settled
        // text.
        QVERIFY(f.runUntil(
            [&] { return f.log.texts(u"coordinator"_s).contains(u"restored the previous Teams status"_s); }));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
    }

    void hungPlayerCostsOneTimeOut()
    {
        LocalSyncFixture f;
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), 0);
        f.spotify.play();
        f.coordinator->setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A Dreams by Fleetwood Mac"_s; }));

        f.spotify.hang();
        // Both conditions are needed: the script is stuck and the read's time limit waits on the
        // virtual clock. Advancing earlier would not count towards that limit.
        QVERIFY(f.runUntil([&] { return f.spotify.hungAnswers() == 1 && f.sim.clock.waitingCount() == 1; }));
        f.sim.clock.advance(SpotifyLocalSource::readTimeout);
        QVERIFY(f.runUntil([&] { return f.coordinator->consecutiveFailures() == 1; }));
        // Comparing the whole filtered list proves that the hang was reported once.
        QCOMPARE(f.log.texts(u"spotify"_s).filter(u"exceeded"_s),
                 QStringList{u"local Spotify read exceeded 5.000000s"_s});

        // The next read waits for the hung script, then goes on with the player as it is now.
        f.spotify.next();
        f.spotify.recover();
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A The Chain by Fleetwood Mac"_s; }));
        // A read that succeeds takes the failure count from 1 back to 0.
        QCOMPARE(f.coordinator->consecutiveFailures(), 0);
    }

    void refusedAutomationIsReported()
    {
        LocalSyncFixture f;
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), -1743);
        f.spotify.play();
        f.coordinator->setEnabled(true);
        // The refusal has a state of its own, and the user's status stays untouched.
        QVERIFY(f.reached(AppState::of(AppState::Kind::spotifyAutomationDenied)));
        QCOMPARE(f.teams.statusMessage(), u"In a meeting"_s);
    }
};

QTEST_GUILESS_MAIN(LocalSpotifySyncTest)
#include "tst_localspotifysync.moc"
