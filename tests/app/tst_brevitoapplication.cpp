#include "app/BrevitoApplication.h"
#include "app/OnboardingWindowController.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/app/AppEnvironment.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

class BrevitoApplicationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void launchDecidesAboutSetup_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("logged");
        QTest::newRow("first launch") << false << true << u"setup check: showing setup (setupNotCompleted)"_s;
        QTest::newRow("permission gone") << true << false << u"setup check: showing setup (accessibilityMissing)"_s;
        QTest::newRow("all set") << true << true << u"setup check: setup already complete, not showing"_s;
    }

    void launchDecidesAboutSetup()
    {
        QFETCH(bool, completed);
        QFETCH(bool, trusted);
        QFETCH(QString, logged);
        LogCapture log;
        SimPlatform sim;
        sim.defaults.setBool(u"hasCompletedOnboarding"_s, completed);
        sim.desktop.setTrusted(trusted);
        BrevitoApplication application(sim.platform());
        application.launch();
        QVERIFY(CoordinatorFixture::runUntil([&] { return log.texts(u"app"_s).contains(logged); }));
        QCOMPARE(log.texts(u"app"_s).first(),
                 u"Brevito started \u2014 accessibility granted: %1, Teams running: false"_s.arg(
                     trusted ? u"true"_s : u"false"_s));
        QCOMPARE(application.onboarding().window() && application.onboarding().window()->isVisible(),
                 !(completed && trusted));
        // A third of a second of the clock, not of real time.
        QVERIFY(secondsBetween(VirtualClock::defaultStart(), sim.clock.now()) >= 0.3);
        QVERIFY(CoordinatorFixture::runUntil([&] { return !application.environment().coordinator().isBusy(); }));
    }
};

QTEST_MAIN(BrevitoApplicationTest)
#include "tst_brevitoapplication.moc"
