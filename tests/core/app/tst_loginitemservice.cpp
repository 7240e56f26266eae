// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/app/LoginItemService.h"
#include "core/app/OnboardingPolicy.h"
#include "platform/sim/SimLoginItems.h"
#include "tests/support/LogCapture.h"

#include <QSignalSpy>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Flips the launch-at-login switch against simulated login items, and tabulates when the setup is
// shown. Each switch test builds the simulation first and hands it to the service, then reads the
// outcome from both sides: state and error from the service, registration counts from the
// simulation. The setup decision depends on two flags alone and shares nothing with the switch.
class LoginItemServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switchesTheLoginItemAndLogs()
    {
        LogCapture log;
        SimLoginItems items;
        LoginItemService service(items);
        QVERIFY(!service.isEnabled());
        service.setEnabled(true);
        QVERIFY(service.isEnabled());
        QCOMPARE(service.lastError(), std::nullopt);
        // On again: the item is registered afresh.
        service.setEnabled(true);
        // Switching on twice makes two registrations with one unregistration between them, so the
        // second call is not skipped just because the item is already enabled.
        QCOMPARE(items.unregistrations(), 1);
        QCOMPARE(items.registrations(), 2);
        service.setEnabled(false);
        QVERIFY(!service.isEnabled());
        // The whole channel is compared in order, so the repeated switch-on must log its own line
        // and nothing else may appear.
        QCOMPARE(
            log.texts(u"app"_s),
            (QStringList{u"launch at login enabled"_s, u"launch at login enabled"_s, u"launch at login disabled"_s}));
    }

    void failuresLandInLastErrorAndTheSwitchSnapsBack()
    {
        LogCapture log;
        SimLoginItems items;
        LoginItemService service(items);
        QSignalSpy enabledSpy(&service, &LoginItemService::isEnabledChanged);
        items.failRegistrationWith(u"Operation not permitted"_s);
        service.setEnabled(true);
        QVERIFY(!service.isEnabled());
        QCOMPARE(service.lastError(), u"Operation not permitted"_s);
        QCOMPARE(log.texts(u"app"_s), QStringList{u"launch at login change failed: Operation not permitted"_s});
        QCOMPARE(enabledSpy.size(), 1); // recomputed and told, so a flipped switch snaps back

        // Waiting for approval is not "enabled", but no failure either.
        items.failRegistrationWith(std::nullopt);
        // The failure is lifted first, so only the pending approval keeps the switch off here, and
        // this attempt must also clear the error left by the one before.
        items.setRequiresApproval(true);
        service.setEnabled(true);
        QVERIFY(!service.isEnabled());
        QCOMPARE(service.lastError(), std::nullopt);
    }

    void anUninstalledProgramCannotRegister()
    {
        SimLoginItems items;
        items.setSupported(false);
        LoginItemService service(items);
        service.setEnabled(true);
        QVERIFY(!service.isEnabled());
        QCOMPARE(service.lastError(), u"Launch at login is only available when running the installed app."_s);
        // The service refuses before it reaches the login items; the error is its own text, not
        // one reported by a registration.
        QCOMPARE(items.registrations(), 0);
    }

    void onboardingDecisions_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<QString>("description");
        // An unfinished setup outranks missing access: with both flags false the reason is still
        // setupNotCompleted.
        QTest::newRow("not completed") << false << true << u"showing setup (setupNotCompleted)"_s;
        QTest::newRow("not completed, no access") << false << false << u"showing setup (setupNotCompleted)"_s;
        QTest::newRow("access missing") << true << false << u"showing setup (accessibilityMissing)"_s;
        QTest::newRow("ready") << true << true << u"setup already complete, not showing"_s;
    }

    void onboardingDecisions()
    {
        QFETCH(bool, completed);
        QFETCH(bool, accessibility);
        const auto decision = OnboardingPolicy::decide(completed, accessibility);
        QTEST(decision.logDescription(), "description");
        // Of the four combinations only true and true hides the setup.
        QCOMPARE(decision.shouldShow(), !(completed && accessibility));
        QCOMPARE(OnboardingPolicy::reasonFromRawValue(u"accessibilityMissing"_s),
                 OnboardingPolicy::Reason::accessibilityMissing);
        // An unknown raw value gives no reason at all instead of falling back to a default one.
        QCOMPARE(OnboardingPolicy::reasonFromRawValue(u"other"_s), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(LoginItemServiceTest)
#include "tst_loginitemservice.moc"
