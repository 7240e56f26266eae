// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/BrevitoApplication.h"
#include "app/OnboardingWindowController.h"
#include "core/app/AppEnvironment.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Runs the whole application on a simulated platform and checks whether launch opens the setup
// window. Each row sets three inputs before the application is built: whether setup was completed,
// whether the accessibility permission is there and whether the account is the default target.
// After launch the test waits for the setup check to reach the log, then compares that line, the
// start line and the window's visibility with the row.
class BrevitoApplicationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void launchDecidesAboutSetup_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("shown");
        const QString shown = u"setup check: showing setup (setupNotCompleted)"_s;
        const QString skipped = u"setup check: setup already complete, not showing"_s;
        QTest::newRow("first launch") << false << true << false << shown << true;
        // Completed setup is not enough for this target: losing the permission brings the window
        // back, and the log gives a different reason than on a first launch.
        QTest::newRow("permission gone") << true << false << false
                                         << u"setup check: showing setup (accessibilityMissing)"_s << true;
        QTest::newRow("all set") << true << true << false << skipped << false;
        // The account target never needs the permission.
        QTest::newRow("account, no permission") << true << false << true << skipped << false;
        // The permission is missing here too, but the reason expected is setupNotCompleted, since
        // the account target does without the permission.
        QTest::newRow("account, first launch") << false << false << true << shown << true;
    }

    void launchDecidesAboutSetup()
    {
        QFETCH(bool, completed);
        QFETCH(bool, trusted);
        QFETCH(bool, account);
        QFETCH(QString, logged);
        QFETCH(bool, shown);
        LogCapture log;
        SimPlatform sim;
        sim.defaults.setBool(u"hasCompletedOnboarding"_s, completed);
        if (account)
            AppSettings::registerDefaultStatusTarget(sim.defaults, StatusTargetKind::microsoft365);
        sim.desktop.setTrusted(trusted);
        BrevitoApplication application(sim.platform());
        application.launch();
        QVERIFY(CoordinatorFixture::runUntil([&] { return log.texts(u"app"_s).contains(logged); }));
        // Being first in the log, the start line must come before the setup check.
        QCOMPARE(log.texts(u"app"_s).first(),
                 u"Brevito started \u2014 accessibility granted: %1, Teams running: false"_s.arg(trusted ? u"true"_s
                                                                                                         : u"false"_s));
        // The pointer is tested first because there may be no setup window when setup is skipped.
        QCOMPARE(application.onboarding().window() && application.onboarding().window()->isVisible(), shown);
        // A third of a second of the clock, not of real time.
        QVERIFY(secondsBetween(VirtualClock::defaultStart(), sim.clock.now()) >= 0.3);
        QVERIFY(CoordinatorFixture::runUntil([&] { return !application.environment().coordinator().isBusy(); }));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(BrevitoApplicationTest)
#include "tst_brevitoapplication.moc"
