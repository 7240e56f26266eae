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
};

QTEST_GUILESS_MAIN(VirtualClockTest)
#include "tst_virtualclock.moc"
