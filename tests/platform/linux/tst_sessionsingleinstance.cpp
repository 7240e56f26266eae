// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// One copy per session, on a bus of the test's own: each copy has its own
// connection, as separate processes would.
#include "platform/linux/SessionSingleInstance.h"
#include "platform/sim/VirtualClock.h"
#include "tests/support/PrivateSessionBus.h"

#include <QSignalSpy>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {
const QString name = u"io.brevito.Brevito"_s;
} // namespace

class SessionSingleInstanceTest : public QObject {
    Q_OBJECT

    VirtualClock m_clock;

private Q_SLOTS:
    void aSecondLaunchBringsTheFirstForward()
    {
        PrivateSessionBus bus;
        QVERIFY(bus.isUp());
        {
            SessionSingleInstance first(bus.connect(u"first"_s), name, m_clock);
            QCOMPARE(first.claim(), SessionSingleInstance::Claim::first);
            QSignalSpy asked(&first, &SessionSingleInstance::activationRequested);

            SessionSingleInstance second(bus.connect(u"second"_s), name, m_clock);
            QCOMPARE(second.claim(), SessionSingleInstance::Claim::alreadyRunning);
            QVERIFY(second.activateRunning());
            QCOMPARE(asked.count(), 1);
            QCOMPARE(asked.last().first().toString(), QString());

            // The launch's activation token goes along, so the window may take the focus.
            m_clock.advance(SessionSingleInstance::activationInterval);
            qputenv("XDG_ACTIVATION_TOKEN", "token-of-the-launch");
            const bool activated = second.activateRunning();
            qunsetenv("XDG_ACTIVATION_TOKEN");
            QVERIFY(activated);
            QCOMPARE(asked.last().first().toString(), u"token-of-the-launch"_s);
            m_clock.advance(SessionSingleInstance::activationInterval);
            qputenv("DESKTOP_STARTUP_ID", "x11-startup_TIME123");
            QVERIFY(second.activateRunning());
            qunsetenv("DESKTOP_STARTUP_ID");
            QCOMPARE(asked.last().first().toString(), u"x11-startup_TIME123"_s);
        }
        // Once the first copy has gone, the next launch is the first again.
        SessionSingleInstance next(bus.connect(u"next"_s), name, m_clock);
        QCOMPARE(next.claim(), SessionSingleInstance::Claim::first);
    }

    // Whoever floods the bus with requests gets the window raised twice: at
    // the first request and once the interval has passed.
    void aBurstOfRequestsBringsTheCopyForwardOnce()
    {
        PrivateSessionBus bus;
        QVERIFY(bus.isUp());
        SessionSingleInstance first(bus.connect(u"flooded"_s), name, m_clock);
        QCOMPARE(first.claim(), SessionSingleInstance::Claim::first);
        QSignalSpy asked(&first, &SessionSingleInstance::activationRequested);
        SessionSingleInstance flood(bus.connect(u"flood"_s), name, m_clock);
        for (int i = 0; i < 200; ++i) {
            qputenv("XDG_ACTIVATION_TOKEN", QByteArray::number(i));
            QVERIFY(flood.activateRunning());
        }
        qunsetenv("XDG_ACTIVATION_TOKEN");
        QCOMPARE(asked.count(), 1);
        m_clock.advance(SessionSingleInstance::activationInterval);
        QTRY_COMPARE(asked.count(), 2);
        // The request held back carries the newest token of the burst.
        QCOMPARE(asked.last().first().toString(), u"199"_s);
        QVERIFY(flood.activateRunning());
        QCOMPARE(asked.count(), 2);
        m_clock.advance(SessionSingleInstance::activationInterval);
        QTRY_COMPARE(asked.count(), 3);
    }

    void aSilentOwnerIsNotTakenForARunningCopy()
    {
        PrivateSessionBus bus;
        QDBusConnection squatter = bus.connect(u"squatter"_s);
        QVERIFY(squatter.registerService(name));
        SessionSingleInstance launch(bus.connect(u"launch"_s), name, m_clock);
        QCOMPARE(launch.claim(), SessionSingleInstance::Claim::alreadyRunning);
        QVERIFY(!launch.activateRunning(500));
    }

    void withoutABusItSaysSo()
    {
        SessionSingleInstance launch(QDBusConnection(u"never connected"_s), name, m_clock);
        QCOMPARE(launch.claim(), SessionSingleInstance::Claim::noBus);
    }
};

QTEST_GUILESS_MAIN(SessionSingleInstanceTest)
#include "tst_sessionsingleinstance.moc"
