// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <thread>

using namespace brevito;

// Exercises SystemClock in real time: its blocking sleep, the awaited sleep and deadline wait, and
// the wait on a Completion. The awaited ones run in small coroutines that set a local variable
// when they resume, while the test spins the event loop and watches it. Upper limits are loose so
// that a busy machine does not fail them.
class SystemClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The poll loop's hour-long sleep must end at once when the loop is cancelled.
    void stopEndsALongSleepAtOnce()
    {
        SystemClock clock;
        std::stop_source stop;
        bool done = false;
        // The captures live in the lambda object and not in the coroutine's frame, so the lambda
        // and the locals it refers to must outlive the coroutine.
        auto sleeper = [&]() -> QCoro::Task<> {
            auto slept = clock.sleepAsync(3600, stop.get_token());
            co_await slept;
            done = true;
        };
        // A QCoro task starts at the call and runs to its first suspension. Dropping the returned
        // task does not cancel it.
        sleeper();
        QCoreApplication::processEvents();
        QVERIFY(!done);
        QElapsedTimer timer;
        timer.start();
        stop.request_stop();
        while (!done && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(done);
        QVERIFY(timer.elapsed() < 500);
    }

    // A duration computed from outside data may be anything a double holds.
    void anOddDurationIsAWaitTheTimerCanTake_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("endsByItself");
        QTest::newRow("not a number") << std::nan("") << true;
        QTest::newRow("minus infinity") << -HUGE_VAL << true;
        QTest::newRow("negative") << -5.0 << true;
        // Too long for any timer, these must be cut down to a long wait and not wrap round to one
        // that ends at once.
        QTest::newRow("infinity") << HUGE_VAL << false;
        QTest::newRow("absurd") << 1e300 << false;
    }

    void anOddDurationIsAWaitTheTimerCanTake()
    {
        QFETCH(double, seconds);
        QFETCH(bool, endsByItself);
        SystemClock clock;
        // The blocking sleep cannot be stopped, so it gets only the durations that should return
        // at once. For infinity and 1e300 it is given 0 instead.
        clock.sleep(endsByItself ? seconds : 0);
        std::stop_source stop;
        bool done = false;
        auto sleeper = [&]() -> QCoro::Task<> {
            auto slept = clock.sleepAsync(seconds, stop.get_token());
            co_await slept;
            done = true;
        };
        sleeper();
        QTest::qWait(50);
        QCOMPARE(done, endsByItself);
        // Ends the waits that are still pending; for a sleep already over it changes nothing.
        stop.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(done, 2000);
    }

    void shortSleepEnds()
    {
        SystemClock clock;
        bool done = false;
        auto sleeper = [&]() -> QCoro::Task<> {
            // A default stop token can never be stopped, so only the timer can end this sleep.
            auto slept = clock.sleepAsync(0.01, std::stop_token());
            co_await slept;
            done = true;
        };
        sleeper();
        QTRY_VERIFY_WITH_TIMEOUT(done, 2000);
    }

    void deadlineWaitEndsAtTheDeadlineOrOnStop()
    {
        SystemClock clock;
        std::optional<bool> reached;
        std::stop_source stop;
        auto waiter = [&](double seconds) -> QCoro::Task<> {
            auto waited = clock.waitForDeadline(addSeconds(clock.now(), seconds), stop.get_token());
            reached = co_await waited;
        };
        waiter(0.01);
        QTRY_COMPARE_WITH_TIMEOUT(reached, std::optional<bool>(true), 2000);
        // Clears the true left by the first wait, so the false below can only come from the
        // second.
        reached.reset();
        waiter(3600);
        stop.request_stop();
        QTRY_COMPARE_WITH_TIMEOUT(reached, std::optional<bool>(false), 2000);
    }

    void waitUntilEndsWithTheWorkOrTheDeadline()
    {
        SystemClock clock;
        auto late = std::make_shared<Completion>();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!clock.waitUntil(late, addSeconds(clock.now(), 0.03)));
        // The wait is 30 ms; 5 ms of slack is left for the two clocks and their rounding.
        QVERIFY(timer.elapsed() >= 25);

        auto done = std::make_shared<Completion>();
        // Completes the work from another thread while this one may already be blocked. A missed
        // wake-up would hold the test for an hour.
        std::jthread worker([&] { done->complete(clock.now()); });
        QVERIFY(clock.waitUntil(done, addSeconds(clock.now(), 3600)));
        worker.join();
    }
};

QTEST_GUILESS_MAIN(SystemClockTest)
#include "tst_systemclock.moc"
