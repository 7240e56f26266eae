// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The first-read flag lives as long as the process, so this test has a
// process of its own: its first read is the process's first.
#include "tests/support/SpotifyFixture.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// A read started now and running on its own, on the event loop.
struct PendingRead {
    SpotifyFixture::Outcome outcome;
    bool done = false;
    QCoro::Task<> task;

    explicit PendingRead(SpotifyLocalSource &source) : task(run(source)) { }

    QCoro::Task<> run(SpotifyLocalSource &source)
    {
        try {
            auto reading = source.read();
            outcome = co_await reading;
        } catch (const PresenceSourceError &error) {
            outcome = error;
        }
        done = true;
    }
};

// Starts a read on a hung player and waits until it waits, on the clock, for the script.
bool startsWaiting(SpotifyFixture &f, std::optional<PendingRead> &read)
{
    f.spotify.hang();
    read.emplace(f.source);
    return QTest::qWaitFor([&] { return f.spotify.hungAnswers() == 1 && f.sim.clock.waitingCount() == 1; });
}

// Whether the read ends exactly when the clock reaches its limit, and not a second before.
bool endsAfter(SpotifyFixture &f, PendingRead &read, int limit)
{
    f.sim.clock.advance(limit - 1);
    if (QTest::qWaitFor([&] { return read.done; }, 20))
        return false;
    f.sim.clock.advance(1);
    return QTest::qWaitFor([&] { return read.done; });
}

} // namespace

class SpotifyLocalTimeoutsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limitsBeforeAndAfterTheFirstReading()
    {
        SpotifyFixture f;
        f.spotify.play();

        // Before any reading the limit is 20 s; the hung script is left to run.
        std::optional<PendingRead> first;
        QVERIFY(startsWaiting(f, first));
        QVERIFY(endsAfter(f, *first, 20));
        QCOMPARE(first->outcome, SpotifyFixture::Outcome(PresenceSourceError::timedOut(20)));
        QCOMPARE(f.log.texts(u"spotify"_s), QStringList{u"local Spotify read exceeded 20.000000s"_s});
        QVERIFY(!SpotifyLocalSource::hasCompletedFirstRead());

        // The next read queues behind the late script, still with 20 s, since no reading came yet.
        PendingRead second(f.source);
        QVERIFY(QTest::qWaitFor([&] { return f.sim.clock.waitingCount() == 1; }));
        f.sim.clock.advance(10);
        QVERIFY(!QTest::qWaitFor([&] { return second.done; }, 20));
        f.spotify.recover();
        QVERIFY(QTest::qWaitFor([&] { return second.done; }));
        QVERIFY(std::holds_alternative<LocalPlaybackReading>(second.outcome));
        QCOMPARE(std::get<LocalPlaybackReading>(second.outcome).kind(), LocalPlaybackReading::Kind::playing);
        // The late script ran to its end; its answer went nowhere.
        QCOMPARE(f.spotify.scriptsAnswered(), 2);
        QVERIFY(SpotifyLocalSource::hasCompletedFirstRead());

        // After a reading the limit is 5 s.
        std::optional<PendingRead> third;
        QVERIFY(startsWaiting(f, third));
        QVERIFY(endsAfter(f, *third, 5));
        QCOMPARE(third->outcome, SpotifyFixture::Outcome(PresenceSourceError::timedOut(5)));
        f.spotify.recover();

        // A player that is merely slow on the virtual clock fails the same way, and the next read goes on.
        f.spotify.setAnswerDelay(7);
        QCOMPARE(f.read(), SpotifyFixture::Outcome(PresenceSourceError::timedOut(5)));
        f.spotify.setAnswerDelay(0);
        QVERIFY(std::holds_alternative<LocalPlaybackReading>(f.read()));
        QCOMPARE(f.spotify.scriptsAnswered(), 5);
    }
};

QTEST_GUILESS_MAIN(SpotifyLocalTimeoutsTest)
#include "tst_spotifylocaltimeouts.moc"
