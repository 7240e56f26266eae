// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Runs the coordinator for thousands of ticks against the Microsoft 365
// account target: random playback, messages the user sets by hand between
// ticks, and Graph's faults (expired tokens, 429 and 503 with a Retry-After,
// server errors, a set whose answer is lost). After every tick it checks that
// a message the user set is never overwritten while the hand edit stands, and
// that the user's own message is back once playback has stayed away and Graph
// has been quiet long enough. A failure prints the seed; set BRV_SOAK_SEED to
// replay it (and BRV_SOAK_TICKS to change the length).
#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/GraphFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/SoakRun.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double grace = 60;
// The pause grace, the longest back-off after failures, the longest Retry-After, and a margin.
constexpr double settleTime = grace + 300 + 60 + 120;

const QStringList tracks{u"Dreams"_s, u"The Chain"_s, u"Landslide"_s, u"Rhiannon"_s, u"Sara"_s};
const QStringList userMessages{u"In a meeting"_s, u"Lunch"_s, u"Focus time"_s, u"Back at 3"_s};

class GraphWorld {
public:
    GraphWorld(quint32 seed) : rng(seed), m_seed(seed)
    {
        settings.setPauseGrace(grace);
        graph.signIn();
        graph.graph.setMessage(m_own);
        coordinator = std::make_unique<PresenceCoordinator>(graph.target, sim.platform(), source, settings,
                                                            RestoreStateStore(sim.defaults));
        QObject::connect(coordinator.get(), &PresenceCoordinator::tickFinished, &m_ticks, [this] { afterTick(); });
        coordinator->setEnabled(true);
    }

    ~GraphWorld()
    {
        CoordinatorFixture::switchOff(*coordinator);
        coordinator.reset();
    }

    LogCapture log;
    SimPlatform sim;
    GraphFixture graph{sim};
    AppSettings settings{sim.defaults};
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>(sim.clock);
    std::unique_ptr<PresenceCoordinator> coordinator;
    QString failure;
    int ticks = 0;
    int handEdits = 0;
    int faults = 0;

    double now() const { return secondsBetween(VirtualClock::defaultStart(), sim.clock.now()); }

private:
    void afterTick()
    {
        ++ticks;
        check();
        if (failure.isEmpty())
            change();
    }

    void check()
    {
        // A fault counts from the tick in which Graph answered with it, which may
        // be long after it was set up; one still waiting counts as now.
        const qsizetype pending = pendingFaults();
        if (pending > 0 || pending < m_pendingFaults)
            m_faultAt = now();
        m_pendingFaults = pending;
        const QString shown = graph.graph.message();
        if (m_handEdit && shown != *m_handEdit)
            return fail(u"the message set by hand (%1) was overwritten by %2"_s.arg(*m_handEdit, shown));
        const bool settled = !m_handEdit && now() - m_stoppedAt > settleTime && now() - m_faultAt > settleTime;
        if (m_stopped && settled && shown != m_own)
            return fail(
                u"playback stopped at %1 s, yet Graph shows %2 instead of %3"_s.arg(m_stoppedAt).arg(shown, m_own));
    }

    void change()
    {
        if (chance(0.15)) {
            m_stopped = chance(0.4);
            if (m_stopped) {
                source->answer(std::optional<TrackPresence>());
                m_stoppedAt = now();
            } else {
                source->answer(playing(tracks[rng.bounded(int(tracks.size()))]));
            }
        }
        if (!m_handEdit && chance(0.03)) {
            // Setting what is already shown changes nothing anybody could see, and
            // the status the app owes back is the user's own whoever sets it.
            QStringList others = userMessages;
            others.removeAll(graph.graph.message());
            others.removeAll(m_own);
            const QString message = others[rng.bounded(int(others.size()))];
            graph.graph.setMessage(message);
            // Over the app's text it is a hand edit that stands; else it is simply the user's status.
            if (coordinator->engineState().lastWrittenByApp) {
                ++handEdits;
                m_handEdit = message;
            } else {
                m_own = message;
            }
        } else if (m_handEdit && coordinator->state().kind() == AppState::Kind::manualOverrideDetected && chance(0.2)) {
            // The user hands the status back to the app: what they set is now theirs to get back.
            m_own = *m_handEdit;
            m_handEdit.reset();
            coordinator->resumeAfterManualOverride();
        }
        if (chance(0.06))
            injectFault();
    }

    qsizetype pendingFaults() const { return graph.graph.queuedCount() + (graph.graph.losesNextSetAnswer() ? 1 : 0); }

    void injectFault()
    {
        ++faults;
        m_faultAt = now();
        switch (rng.bounded(5)) {
        case 0: graph.graph.expireAccessTokens(); break;
        case 1:
            graph.graph.enqueue(rng.bounded(2) ? FakeGraph::presencePath : FakeGraph::setMessagePath,
                                {429, {}, {{"Retry-After", QByteArray::number(rng.bounded(1, 60))}}});
            break;
        case 2:
            graph.graph.enqueue(FakeGraph::presencePath,
                                {503, {}, {{"Retry-After", QByteArray::number(rng.bounded(1, 30))}}});
            break;
        case 3:
            graph.graph.enqueue(
                rng.bounded(2) ? FakeGraph::presencePath : FakeGraph::setMessagePath,
                FakeGraph::Answer::json(500, R"({"error":{"code":"InternalServerError","message":"x"}})"));
            break;
        default: graph.graph.loseNextSetAnswer();
        }
        m_pendingFaults = pendingFaults();
    }

    bool chance(double p) { return rng.generateDouble() < p; }

    void fail(const QString &what)
    {
        if (failure.isEmpty())
            failure =
                u"tick %1 (%2 s): %3 [replay with BRV_SOAK_SEED=%4]"_s.arg(ticks).arg(now()).arg(what).arg(m_seed);
    }

    QRandomGenerator rng;
    const quint32 m_seed;
    QObject m_ticks;
    QString m_own = u"In a meeting"_s;
    std::optional<QString> m_handEdit;
    bool m_stopped = true;
    double m_stoppedAt = 0;
    double m_faultAt = 0;
    qsizetype m_pendingFaults = 0;
};

} // namespace

class GraphSoakTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soak()
    {
        const auto [seed, wantedTicks, budgetMs] = SoakRun::fromEnvironment();
        std::printf("graph soak seed %u\n", seed);
        QElapsedTimer clock;
        clock.start();
        GraphWorld world(seed);
        const bool finished = CoordinatorFixture::runUntil(
            [&world, ticks = wantedTicks] { return !world.failure.isEmpty() || world.ticks >= ticks; }, budgetMs);
        if (!world.failure.isEmpty()) {
            const auto entries = world.log.entries();
            for (qsizetype i = std::max<qsizetype>(0, entries.size() - 60); i < entries.size(); ++i)
                std::printf("  %s: %s\n", qPrintable(entries[i].category), qPrintable(entries[i].text));
        }
        QVERIFY2(world.failure.isEmpty(), qPrintable(world.failure));
        QVERIFY2(finished,
                 qPrintable(u"only %1 ticks in %2 s (seed %3)"_s.arg(world.ticks).arg(budgetMs / 1000.0).arg(seed)));
        std::printf("graph soak: %d ticks over %.0f simulated hours in %.1f s: %d hand edits, %d faults\n", world.ticks,
                    world.now() / 3600, clock.elapsed() / 1000.0, world.handEdits, world.faults);
    }
};

QTEST_GUILESS_MAIN(GraphSoakTest)
#include "tst_graphsoak.moc"
