// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/VirtualClock.h"

#include <QCoreApplication>
#include <QTest>
#include <thread>
#include <vector>

using namespace brevito;

// Checks that time moves only when a sleep or an advance moves it, from whichever thread, and that
// waits are judged by this clock rather than by real time.
class VirtualClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sleepAdvancesAtOnce()
    {
        VirtualClock clock;
        const TimePoint start = clock.now();
        clock.sleep(90);
        clock.sleep(0.08);
        // A negative sleep must not turn the clock back: the total is 90 + 0.08, not 85.08.
        clock.sleep(-5);
        QCOMPARE(secondsBetween(start, clock.now()), 90.08);
    }

    void sleepsFromSeveralThreadsAllCount()
    {
        VirtualClock clock;
        const TimePoint start = clock.now();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&clock] {
                for (int i = 0; i < 1000; ++i)
                    clock.sleep(0.5);
            });
        for (auto &thread : threads)
            thread.join();
        // 4 threads × 1000 sleeps × 0.5 s = 2000 s. An update lost between threads would leave the
        // total short.
        QCOMPARE(secondsBetween(start, clock.now()), 2000.0);
    }

    void waitUntilJudgesByTheClock_data()
    {
        QTest::addColumn<double>("workTakes");
        QTest::addColumn<bool>("inTime");
        QTest::newRow("early") << 3.0 << true;
        QTest::newRow("at the deadline, which has then passed") << 5.0 << false;
        QTest::newRow("late, though done at once in real time") << 7.0 << false;
    }

    void waitUntilJudgesByTheClock()
    {
        QFETCH(double, workTakes);
        VirtualClock clock;
        auto work = std::make_shared<Completion>();
        const TimePoint deadline = addSeconds(clock.now(), 5);
        // Declared after the clock and the completion, so it is joined before they are destroyed,
        // even if a check returns early.
        std::jthread worker([&] {
            clock.sleep(workTakes);
            work->complete(clock.now());
        });
        QTEST(clock.waitUntil(work, deadline), "inTime");
        worker.join();
        QCOMPARE(clock.waitingCount(), 0);
    }

    void waitUntilEndsWhenAnotherSleepPassesTheDeadline()
    {
        VirtualClock clock;
        auto never = std::make_shared<Completion>();
        const TimePoint deadline = addSeconds(clock.now(), 5);
        std::jthread sleeper([&] {
            // Holds the sleeps back until the main thread is waiting. The first then reaches 2 s,
            // short of the deadline, and the second reaches 6 s, past it.
            while (clock.waitingCount() == 0)
                std::this_thread::yield();
            clock.sleep(2);
            clock.sleep(4);
        });
        QVERIFY(!clock.waitUntil(never, deadline));
        sleeper.join();
        QVERIFY(clock.now() >= deadline);
    }

    // A deadline wait must not move the clock: only someone else's advance, from
    // any thread, or a stop ends it.
    void deadlineComesOnlyWhenTimeIsCarriedThere()
    {
        VirtualClock clock;
        const TimePoint deadline = addSeconds(clock.now(), 180);
        std::optional<bool> reached;
        std::stop_source stop;
        // The captures live in the lambda object, not in the coroutine, so waiter must outlive a
        // suspended wait.
        auto waiter = [&](std::stop_token token) -> QCoro::Task<> {
            auto waited = clock.waitForDeadline(deadline, token);
            reached = co_await waited;
        };

        waiter(stop.get_token());
        clock.advance(179);
        // Gives a wrongly early resumption the chance to show up before the check.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!reached);
        QCOMPARE(clock.now(), addSeconds(deadline, -1));
        std::jthread([&clock] { clock.advance(1); }).join();
        // Keeps the event loop running so that the coroutine can resume after the advance made on
        // the other thread.
        QTRY_COMPARE(reached, std::optional<bool>(true));

        reached.reset();
        waiter(stop.get_token());
        QCOMPARE(reached, std::optional<bool>(true)); // already passed: no wait at all

        reached.reset();
        std::stop_source other;
        const TimePoint later = addSeconds(clock.now(), 60);
        auto laterWaiter = [&]() -> QCoro::Task<> {
            auto waited = clock.waitForDeadline(later, other.get_token());
            reached = co_await waited;
        };
        laterWaiter();
        // The clock is still 60 s short of this deadline, so only the stop can end the wait, and
        // it gives false.
        other.request_stop();
        QTRY_COMPARE(reached, std::optional<bool>(false));
    }
};

QTEST_GUILESS_MAIN(VirtualClockTest)
#include "tst_virtualclock.moc"
