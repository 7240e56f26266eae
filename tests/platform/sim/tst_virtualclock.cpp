#include "platform/sim/VirtualClock.h"

#include <QTest>
#include <thread>
#include <vector>

using namespace brevito;

class VirtualClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sleepAdvancesAtOnce()
    {
        VirtualClock clock;
        const TimePoint start = clock.now();
        clock.sleep(90);
        clock.sleep(0.08);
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
            while (clock.waitingCount() == 0)
                std::this_thread::yield();
            clock.sleep(2);
            clock.sleep(4);
        });
        QVERIFY(!clock.waitUntil(never, deadline));
        sleeper.join();
        QVERIFY(clock.now() >= deadline);
    }
};

QTEST_GUILESS_MAIN(VirtualClockTest)
#include "tst_virtualclock.moc"
