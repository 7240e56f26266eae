// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The whole flow on Linux without the Teams app: a media player on a private
// session bus, read over MPRIS, and the status set through a fake Microsoft
// Graph on 127.0.0.1, on the virtual clock.
#include "core/coordinator/PresenceCoordinator.h"
#include "core/graph/GraphError.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/linux/MprisAutomationConsent.h"
#include "platform/linux/MprisPlayerChoice.h"
#include "platform/linux/MprisPlayerWorkspace.h"
#include "platform/linux/MprisScriptHost.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/FakeMprisPlayer.h"
#include "tests/support/GraphFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusObjectPath>
#include <QJsonObject>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString playerName = u"org.mpris.MediaPlayer2.spotify"_s;
const QString ownStatus = u"In a meeting"_s;

QVariantMap track(const QString &title, const QString &artist)
{
    return {{u"xesam:title"_s, title},
            {u"xesam:artist"_s, QStringList{artist}},
            {u"xesam:album"_s, u"Rumours"_s},
            {u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/track/"_s + QString::number(qHash(title))))},
            {u"mpris:length"_s, qlonglong(257000000)}};
}

struct GraphSyncFixture {
    LogCapture log;
    PrivateSessionBus bus;
    SimPlatform sim;
    QDBusConnection client = bus.connect(u"client"_s);
    MprisPlayerChoice players{client, playerName};
    MprisPlayerWorkspace workspace{sim.workspace, players};
    MprisScriptHost scripts{players, workspace};
    MprisAutomationConsent consent{players, workspace};
    Platform platform{sim.clock,     sim.defaults, sim.log, sim.accessibility, sim.keys,      workspace,
                      sim.processes, scripts,      consent, sim.secureItems,   sim.loginItems};
    FakeMprisPlayer player{bus.address(), playerName};
    GraphFixture graph{sim};
    AppSettings settings{sim.defaults};
    std::unique_ptr<PresenceCoordinator> coordinator;
    QList<AppState> states;

    GraphSyncFixture()
    {
        graph.signIn();
        graph.graph.setMessage(ownStatus);
        coordinator = std::make_unique<PresenceCoordinator>(graph.target, platform,
                                                            std::make_shared<SpotifyLocalSource>(platform), settings,
                                                            RestoreStateStore(sim.defaults));
        QObject::connect(coordinator.get(), &PresenceCoordinator::stateChanged,
                         [this](const AppState &state) { states.append(state); });
    }

    ~GraphSyncFixture()
    {
        CoordinatorFixture::switchOff(*coordinator);
        coordinator.reset();
        QDBusConnection::disconnectFromBus(u"client"_s);
    }

    // Dreams plays, sync is on, and the app has recorded its text in the account.
    bool ownsDreams()
    {
        player.set(u"Playing"_s, track(u"Dreams"_s, u"Fleetwood Mac"_s), 1000000);
        coordinator->setEnabled(true);
        return shows(u"\u266A Dreams by Fleetwood Mac"_s)
            && CoordinatorFixture::runUntil([&] { return coordinator->engineState().lastWrittenByApp.has_value(); });
    }

    bool shows(const QString &message)
    {
        return CoordinatorFixture::runUntil([&] { return graph.graph.message() == message; });
    }
};

} // namespace

class GraphSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsThePlayerAndGivesTheMessageBack()
    {
        GraphSyncFixture f;
        QVERIFY(f.bus.isUp() && f.player.isOnBus());
        f.player.set(u"Playing"_s, track(u"Dreams"_s, u"Fleetwood Mac"_s), 1000000);
        f.coordinator->setEnabled(true);
        QVERIFY(f.shows(u"\u266A Dreams by Fleetwood Mac"_s));
        f.player.set(u"Playing"_s, track(u"Landslide"_s, u"Fleetwood Mac"_s), 1000000);
        QVERIFY(f.shows(u"\u266A Landslide by Fleetwood Mac"_s));
        f.player.set(u"Stopped"_s);
        QVERIFY(CoordinatorFixture::runUntil(
            [&] { return f.log.texts(u"coordinator"_s).contains(u"restored the previous Teams status"_s); }));
        QCOMPARE(f.graph.graph.message(), ownStatus);

        for (const QString &secret : f.graph.graph.secretsIssued()) {
            for (const auto &entry : f.log.entries())
                QVERIFY2(!entry.text.contains(secret), qPrintable(entry.text));
        }
    }

    void aMessageSetByHandIsNeverOverwritten()
    {
        GraphSyncFixture f;
        f.player.set(u"Playing"_s, track(u"Dreams"_s, u"Fleetwood Mac"_s), 1000000);
        f.coordinator->setEnabled(true);
        QVERIFY(f.shows(u"\u266A Dreams by Fleetwood Mac"_s));
        // Graph shows the text before the app has recorded its write; the edit comes after.
        QVERIFY(CoordinatorFixture::runUntil(
            [&] { return f.coordinator->engineState().lastWrittenByApp == u"\u266A Dreams by Fleetwood Mac"_s; }));

        const QString byHand = u"Back at 2"_s;
        f.graph.graph.setMessage(byHand);
        f.player.set(u"Playing"_s, track(u"Landslide"_s, u"Fleetwood Mac"_s), 1000000);
        // Reported once; later polls only say that updates stay paused.
        QVERIFY(
            CoordinatorFixture::runUntil([&] { return f.states.contains(AppState::manualOverrideDetected(byHand)); }));
        f.player.set(u"Stopped"_s);
        const double later = f.sim.clock.now().time_since_epoch().count();
        QVERIFY(
            CoordinatorFixture::runUntil([&] { return f.sim.clock.now().time_since_epoch().count() > later + 600e9; }));
        QCOMPARE(f.graph.graph.message(), byHand);
    }

    // The account is not watched: the owned message is read back once a minute, and a hand edit is seen by then.
    void aHandEditDuringOneTrackIsSeenWithinAMinute()
    {
        GraphSyncFixture f;
        QVERIFY(f.ownsDreams());
        QCOMPARE(f.coordinator->lastSeenStatus()->text, std::optional(u"\u266A Dreams by Fleetwood Mac"_s));

        // Nothing else happens for five minutes: about one read a minute, and no write.
        const int reads = f.graph.requestsTo(FakeGraph::presencePath);
        const int sets = f.graph.requestsTo(FakeGraph::setMessagePath);
        const TimePoint start = f.sim.clock.now();
        QVERIFY(CoordinatorFixture::runUntil([&] { return secondsBetween(start, f.sim.clock.now()) >= 300; }));
        const int readsMade = f.graph.requestsTo(FakeGraph::presencePath) - reads;
        QVERIFY2(readsMade >= 4 && readsMade <= 5, qPrintable(QString::number(readsMade)));
        QCOMPARE(f.graph.requestsTo(FakeGraph::setMessagePath), sets);

        const QString byHand = u"Back at 2"_s;
        f.graph.graph.setMessage(byHand);
        const int readsBeforeTheEdit = f.graph.requestsTo(FakeGraph::presencePath);
        QVERIFY(
            CoordinatorFixture::runUntil([&] { return f.states.contains(AppState::manualOverrideDetected(byHand)); }));
        // The next read, at most a minute after the last, saw it.
        QCOMPARE(f.graph.requestsTo(FakeGraph::presencePath), readsBeforeTheEdit + 1);
        QCOMPARE(f.coordinator->lastSeenStatus()->text, std::optional(byHand));
        QCOMPARE(f.graph.graph.message(), byHand);
    }

    // While Graph cannot be reached, the window's last seen text stays what Graph last showed.
    void theLastSeenTextOutlivesAnOutage()
    {
        GraphSyncFixture f;
        QList<std::optional<PresenceCoordinator::SeenStatus>> seen;
        // Ends before `seen`, and before the coordinator signals again as it is switched off.
        QObject listening;
        QObject::connect(f.coordinator.get(), &PresenceCoordinator::lastSeenStatusChanged, &listening,
                         [&](const auto &status) { seen.append(status); });
        QVERIFY(f.ownsDreams());
        QCOMPARE(seen.first()->text, std::optional(ownStatus));
        const auto shown = f.coordinator->lastSeenStatus();

        // Graph stays down for the rest of the test.
        for (int i = 0; i < 100; ++i)
            f.graph.graph.enqueue(FakeGraph::presencePath,
                                  FakeGraph::Answer::json(503, R"({"error":{"code":"x","message":"down"}})"));
        const qsizetype before = f.states.size();
        f.player.set(u"Playing"_s, track(u"Landslide"_s, u"Fleetwood Mac"_s), 1000000);
        QVERIFY(CoordinatorFixture::runUntil([&] {
            return f.states.mid(before).contains(AppState::of(AppState::Kind::recovering))
                && f.coordinator->renderedStatus() == u"\u266A Landslide by Fleetwood Mac"_s;
        }));
        QCOMPARE(f.coordinator->lastSeenStatus(), shown);
        QCOMPARE(f.graph.graph.message(), u"\u266A Dreams by Fleetwood Mac"_s);
    }

    void aRefusedAccountIsShownAndNothingIsWritten()
    {
        GraphSyncFixture f;
        f.graph.graph.enqueue(
            FakeGraph::presencePath,
            FakeGraph::Answer::json(403, R"({"error":{"code":"Forbidden","message":"Not allowed"}})"));
        f.player.set(u"Playing"_s, track(u"Dreams"_s, u"Fleetwood Mac"_s), 1000000);
        f.coordinator->setEnabled(true);
        QVERIFY(CoordinatorFixture::runUntil([&] {
            return f.states.contains(
                AppState::microsoftAccountNeedsAttention(GraphError::forbidden(u"Not allowed"_s).errorDescription()));
        }));
        QVERIFY(f.shows(u"\u266A Dreams by Fleetwood Mac"_s)); // the next tick finds Graph willing again
    }

    // Leaving the account first gives the user's message back, expiry and all, with no write in between.
    void leavingTheAccountGivesTheMessageBackFirst()
    {
        GraphSyncFixture f;
        const QJsonObject expiry{{u"dateTime"_s, u"2026-01-01T17:00:00.0000000"_s},
                                 {u"timeZone"_s, u"W. Europe Standard Time"_s}};
        f.graph.graph.setExpiry(expiry);
        QVERIFY(f.ownsDreams());

        bool left = false;
        const auto failure = QCoro::waitFor(f.coordinator->giveBackThen([&] {
            left = f.graph.graph.message() == ownStatus;
            f.graph.auth.signOut();
        }));
        QCOMPARE(failure, std::nullopt);
        QVERIFY(left);
        QCOMPARE(f.graph.graph.expiry(),
                 std::optional(QJsonObject{{u"dateTime"_s, u"2026-01-01T16:00:00"_s}, {u"timeZone"_s, u"UTC"_s}}));
        QVERIFY(f.coordinator->isEnabled());
        const int sets = f.graph.requestsTo(FakeGraph::setMessagePath);
        f.player.set(u"Playing"_s, track(u"Landslide"_s, u"Fleetwood Mac"_s), 1000000);
        const double later = f.sim.clock.now().time_since_epoch().count();
        QVERIFY(
            CoordinatorFixture::runUntil([&] { return f.sim.clock.now().time_since_epoch().count() > later + 120e9; }));
        QCOMPARE(f.graph.requestsTo(FakeGraph::setMessagePath), sets);
        QCOMPARE(f.graph.graph.message(), ownStatus);
    }

    // When the message cannot be given back, the account is not left, and the user hears why.
    void aFailedGiveBackKeepsTheAccount()
    {
        GraphSyncFixture f;
        QVERIFY(f.ownsDreams());

        f.graph.graph.enqueue(
            FakeGraph::presencePath,
            FakeGraph::Answer::json(500, R"({"error":{"code":"InternalServerError","message":"boom"}})"));
        bool left = false;
        const auto failure = QCoro::waitFor(f.coordinator->giveBackThen([&] { left = true; }));
        QCOMPARE(failure, std::optional(u"Microsoft Graph returned an error (500): boom."_s));
        QVERIFY(!left);
        QVERIFY(f.graph.auth.isAuthorized());
        QVERIFY(f.coordinator->engineState().lastWrittenByApp.has_value());
        // Asked again, it goes.
        QCOMPARE(QCoro::waitFor(f.coordinator->giveBackThen([&] { left = true; })), std::nullopt);
        QVERIFY(left);
        QCOMPARE(f.graph.graph.message(), ownStatus);
    }

    // Switching from the Teams app to the account gives the status back in the app first.
    void aNewTargetTakesOverAfterTheGiveBack()
    {
        CoordinatorFixture f;
        GraphFixture graph(f.sim);
        graph.signIn();
        graph.graph.setMessage(ownStatus);
        f.teams.setStatusMessage(u"Out for lunch"_s);
        PresenceCoordinator &c = f.create();
        f.source->answer(playing(u"Dreams"_s));
        c.setEnabled(true);
        QVERIFY(f.runUntil([&] { return f.teams.statusMessage() == u"\u266A Dreams by Fleetwood Mac"_s; }));

        QCoro::waitFor(c.setTarget(graph.target));
        QCOMPARE(f.teams.statusMessage(), std::optional(u"Out for lunch"_s));
        QVERIFY(c.isEnabled());
        QCOMPARE(&c.target(), &graph.target);
        QVERIFY(f.runUntil([&] { return graph.graph.message() == u"\u266A Dreams by Fleetwood Mac"_s; }));
        f.source->answer(std::optional<TrackPresence>());
        QVERIFY(f.runUntil([&] { return graph.graph.message() == ownStatus; }));
        QCOMPARE(f.teams.statusMessage(), std::optional(u"Out for lunch"_s));
        // The coordinator goes before the account it drives.
        QVERIFY(f.disable());
        f.coordinator.reset();
    }
};

QTEST_GUILESS_MAIN(GraphSyncTest)
#include "tst_graphsync.moc"
