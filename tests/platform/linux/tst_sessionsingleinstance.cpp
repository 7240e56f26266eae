// One copy per session, on a bus of the test's own: each copy has its own
// connection, as separate processes would.
#include "platform/linux/SessionSingleInstance.h"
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

private Q_SLOTS:
    void aSecondLaunchBringsTheFirstForward()
    {
        PrivateSessionBus bus;
        QVERIFY(bus.isUp());
        {
            SessionSingleInstance first(bus.connect(u"first"_s), name);
            QCOMPARE(first.claim(), SessionSingleInstance::Claim::first);
            QSignalSpy asked(&first, &SessionSingleInstance::activationRequested);

            SessionSingleInstance second(bus.connect(u"second"_s), name);
            QCOMPARE(second.claim(), SessionSingleInstance::Claim::alreadyRunning);
            QVERIFY(second.activateRunning());
            QCOMPARE(asked.count(), 1);
        }
        // Once the first copy has gone, the next launch is the first again.
        SessionSingleInstance next(bus.connect(u"next"_s), name);
        QCOMPARE(next.claim(), SessionSingleInstance::Claim::first);
    }

    void aSilentOwnerIsNotTakenForARunningCopy()
    {
        PrivateSessionBus bus;
        QDBusConnection squatter = bus.connect(u"squatter"_s);
        QVERIFY(squatter.registerService(name));
        SessionSingleInstance launch(bus.connect(u"launch"_s), name);
        QCOMPARE(launch.claim(), SessionSingleInstance::Claim::alreadyRunning);
        QVERIFY(!launch.activateRunning(500));
    }

    void withoutABusItSaysSo()
    {
        SessionSingleInstance launch(QDBusConnection(u"never connected"_s), name);
        QCOMPARE(launch.claim(), SessionSingleInstance::Claim::noBus);
    }
};

QTEST_GUILESS_MAIN(SessionSingleInstanceTest)
#include "tst_sessionsingleinstance.moc"
