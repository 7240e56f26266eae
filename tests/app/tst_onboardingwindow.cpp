// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/OnboardingView.h"
#include "app/OnboardingWindowController.h"
#include "core/app/AppEnvironment.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSpotify.h"
#include "platform/sim/SimTeams.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MicrosoftConfigured.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThreadPool>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Walks through the setup window on a simulated desktop with a simulated Spotify player, and
// checks where the window may sit on a screen. The fixture prepares the stored defaults and the
// player first, then makes the AppEnvironment, and last has the controller show the window. Tests
// then play or pause a track, run the source check and read the steps and the finish button, whose
// text and state depend on what has been completed. Teams is created but not started, so a test
// that finishes setup shows that it need not run.
struct SetupFixture {
    LogCapture log;
    SimPlatform sim;
    SimTeams teams{sim.desktop, {.ordinaryElements = 20}};
    SimSpotify spotify{sim.desktop, sim.scripts};
    std::unique_ptr<AppEnvironment> environment;
    OnboardingWindowController controller;

    // Before the environment is made, with the defaults.
    explicit SetupFixture(const std::function<void(DefaultsDomain &)> &prepare = {})
    {
        // The defaults are filled before the environment exists, so it starts from them. The
        // prepare function runs after this line and can therefore replace the source kind too.
        sim.defaults.setString(u"sourceKind"_s, u"spotifyLocal"_s);
        if (prepare)
            prepare(sim.defaults);
        spotify.setQueue({{u"Dreams"_s, u"Fleetwood Mac"_s, u"Rumours"_s, u"spotify:track:1"_s, 3600}});
        spotify.launch();
        // With 0 the check gets through to the player. The test for a denied permission replaces
        // it with -1743 after the fixture is built.
        sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), 0);
        environment = std::make_unique<AppEnvironment>(sim.platform());
        controller.show(*environment);
    }
    ~SetupFixture()
    {
        // Syncing is stopped first so that no new work starts. Then the thread pool is drained,
        // because a task still running could use the environment or the simulated desktop after
        // they are destroyed.
        CoordinatorFixture::switchOff(environment->coordinator());
        QThreadPool::globalInstance()->waitForDone();
    }

    QWidget *window() const { return controller.window(); }
    template <typename T = QWidget> T *find(const QString &name) const { return window()->findChild<T *>(name); }
    // The widget has to exist, hidden or not, since the result of find is used without a check for
    // null.
    bool shown(const QString &name) const { return find(name)->isVisibleTo(window()); }
    // Clicks the button and waits until the model has left the checking state, so callers can read
    // the outcome straight away. A failed QVERIFY in here records the failure but returns from
    // this helper alone; the calling test goes on.
    void check()
    {
        QTest::mouseClick(find<QPushButton>(u"checkButton"_s), Qt::LeftButton);
        QVERIFY(CoordinatorFixture::runUntil([this] {
            return controller.view()->model().sourceCheck().kind() != OnboardingModel::SourceCheck::Kind::checking;
        }));
    }
};

} // namespace

class OnboardingWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aGoodCheckLetsSyncingStartWithoutTeams()
    {
        SetupFixture f;
        QCOMPARE(f.window()->windowTitle(), u"Set Up Brevito"_s);
        QCOMPARE(f.window()->size(), QSize(560, 700));
        QCOMPARE(f.find<QPushButton>(u"finishButton"_s)->text(), u"Finish"_s);
        QVERIFY(!f.find<QPushButton>(u"finishButton"_s)->isEnabled());
        QCOMPARE(f.find<QPushButton>(u"checkButton"_s)->text(), u"Check Spotify"_s);

        // The track has to be playing before the check, because the check reports what the player
        // is doing at that moment.
        f.spotify.play();
        f.check();
        QVERIFY(f.shown(u"preview"_s));
        QCOMPARE(f.find<QLabel>(u"previewText"_s)->text(), u"\u266A Dreams by Fleetwood Mac"_s);
        QCOMPARE(f.find<QPushButton>(u"checkButton"_s)->text(), u"Check again"_s);
        QCOMPARE(f.find(u"step2"_s)->accessibleName(), u"Step 2, Connect Spotify, complete"_s);
        // Step 3 is still open as Teams is not running, and yet the finish button below is
        // enabled.
        QCOMPARE(f.find(u"step3"_s)->accessibleName(), u"Step 3, Microsoft Teams, not complete"_s);
        auto *finish = f.find<QPushButton>(u"finishButton"_s);
        QCOMPARE(finish->text(), u"Start Syncing"_s);
        QCOMPARE(finish->accessibleName(), u"Start syncing"_s);
        QVERIFY(finish->isEnabled());

        // One click has three effects to check: the window closes, setup is recorded as done, and
        // syncing is switched on.
        QTest::mouseClick(finish, Qt::LeftButton);
        QVERIFY(!f.window()->isVisible());
        QVERIFY(f.environment->settings().hasCompletedOnboarding());
        QVERIFY(f.environment->coordinator().isEnabled());
    }

    // Set Up… on a finished setup can be closed with Finish even before a check, and starts nothing.
    void aFinishedSetupReopenedCanBeFinished()
    {
        // Written through prepare, so the environment already finds setup completed when the
        // window is first shown.
        SetupFixture f([](DefaultsDomain &defaults) { defaults.setBool(u"hasCompletedOnboarding"_s, true); });
        auto *finish = f.find<QPushButton>(u"finishButton"_s);
        QCOMPARE(finish->text(), u"Finish"_s);
        QVERIFY(finish->isEnabled());
        QTest::mouseClick(finish, Qt::LeftButton);
        QVERIFY(!f.window()->isVisible());
        QVERIFY(!f.environment->coordinator().isEnabled());
    }

    void aPausedTrackCompletesTheStep()
    {
        SetupFixture f;
        f.spotify.play();
        // Playing first gives the player a current track, so this is a paused track and not an
        // empty player. The connection worked, which is enough to complete the step.
        f.spotify.pause();
        f.check();
        QVERIFY(!f.shown(u"preview"_s));
        QVERIFY(f.shown(u"nothingPlaying"_s));
        QCOMPARE(f.find<QLabel>(u"nothingPlaying"_s)->text(),
                 u"Connected. Nothing is playing right now \u2014 start a track and your status will follow."_s);
        QVERIFY(f.find<OnboardingStep>(u"step2"_s)->isComplete());
    }

    void aDeniedPermissionOffersTheFixUntilTheNextCheck()
    {
        SetupFixture f;
        f.spotify.play();
        // Takes effect although the environment already exists, because the permission is asked
        // for when the check runs.
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), -1743);
        f.check();
        QVERIFY(f.shown(u"failure"_s));
        QVERIFY(f.find<QLabel>(u"failureText"_s)->text().startsWith(u"Spotify access is blocked."_s));
        QVERIFY(f.shown(u"openAutomationSettings"_s));
        QTest::mouseClick(f.find<QPushButton>(u"openAutomationSettings"_s), Qt::LeftButton);
        QCOMPARE(f.sim.desktop.openedURLs().size(), 1);

        // Granting the permission does not change the window by itself; the old failure goes when
        // the next check succeeds.
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), 0);
        f.check();
        QVERIFY(!f.shown(u"openAutomationSettings"_s));
        QVERIFY(!f.shown(u"failure"_s));
    }

    void setUpLaterRecordsNothingAndOneWindowIsReused()
    {
        SetupFixture f;
        QWidget *first = f.window();
        QTest::mouseClick(f.find<QPushButton>(u"setUpLater"_s), Qt::LeftButton);
        QVERIFY(!first->isVisible());
        QVERIFY(!f.environment->settings().hasCompletedOnboarding());
        bool closed = false;
        // Shown twice in a row to see that an open window is reused as well as a closed one. Both
        // callbacks set the same flag, so the test does not tell which of them runs.
        f.controller.show(*f.environment, [&] { closed = true; });
        f.controller.show(*f.environment, [&] { closed = true; });
        QCOMPARE(f.window(), first);
        QVERIFY(first->isVisible());
        first->close();
        QVERIFY(closed);
    }

    // Where the status goes through the account, the account is what setup asks for, and Teams need not run.
    void theAccountTargetAsksForTheAccountInsteadOfTheTeamsApp()
    {
        // Registers a default and not a choice by the user, so the explicit setStatusTarget near
        // the end of the test can override it.
        const auto chooseAccount = [](DefaultsDomain &defaults) {
            AppSettings::registerDefaultStatusTarget(defaults, StatusTargetKind::microsoft365);
        };
        {
            // This fixture lives in its own block, so it is gone before the Microsoft
            // configuration is set up for the second one.
            qunsetenv("BREVITO_MICROSOFT_CLIENT_ID");
            SetupFixture f(chooseAccount);
            QVERIFY(!f.find<QPushButton>(u"microsoftConnectButton"_s)->isEnabled());
            QVERIFY(f.shown(u"accountProblem"_s));
            QVERIFY(f.find<QLabel>(u"accountProblem"_s)->text().startsWith(u"No Microsoft client ID is configured."_s));
        }

        MicrosoftConfigured microsoft;
        SetupFixture f(chooseAccount);
        FakeBrowser browser(f.sim.desktop);
        f.teams.quit();
        QCOMPARE(f.find(u"step1"_s)->accessibleName(), u"Step 1, Connect your Microsoft 365 account, not complete"_s);
        QVERIFY(!f.shown(u"allowAccessibility"_s));
        QVERIFY(!f.shown(u"accountConnected"_s));
        QVERIFY(!f.shown(u"step3"_s));
        QVERIFY(!f.shown(u"accountProblem"_s));

        f.spotify.play();
        f.check();
        auto *finish = f.find<QPushButton>(u"finishButton"_s);
        // The source check has passed, but without a connected account there is nowhere to send
        // the status, so setup cannot be finished yet.
        QVERIFY(!finish->isEnabled());

        auto *connect = f.find<QPushButton>(u"microsoftConnectButton"_s);
        QVERIFY(connect->isEnabled());
        QTest::mouseClick(connect, Qt::LeftButton);
        QVERIFY(CoordinatorFixture::runUntil([&] { return f.shown(u"accountConnected"_s); }));
        QCOMPARE(f.find(u"step1"_s)->accessibleName(), u"Step 1, Connect your Microsoft 365 account, complete"_s);
        QVERIFY(f.shown(u"microsoftDisconnectButton"_s));
        // The earlier source check still counts: connecting the account enables the button without
        // a second check.
        QVERIFY(finish->isEnabled());
        QCOMPARE(finish->text(), u"Start Syncing"_s);

        // Choosing the Teams app again brings back its permission and its step.
        f.environment->settings().setStatusTarget(StatusTargetKind::teamsApp);
        // The same first step changes its title and meaning with the target, while the window
        // stays open.
        QCOMPARE(f.find(u"step1"_s)->accessibleName(), u"Step 1, Allow Accessibility access, complete"_s);
        QVERIFY(!f.shown(u"account"_s));
        QVERIFY(f.shown(u"step3"_s));
    }

    // On short screens the window stays whole on the screen, shorter, its steps scrolling.
    void fitsTheScreen_data()
    {
        // With a window 700 high, the expected heights are 700, 700, 680 and 648. The last row
        // gives 688 - 40 = 648, with the top at 32 + 40 = 72.
        QTest::addColumn<QRect>("available");
        QTest::newRow("roomy") << QRect(0, 0, 1920, 1040);
        QTest::newRow("1366x768 with a panel") << QRect(0, 0, 1366, 740);
        QTest::newRow("1280x720") << QRect(0, 0, 1280, 720);
        QTest::newRow("second screen, panel on top") << QRect(1920, 32, 1280, 688);
    }

    void fitsTheScreen()
    {
        QFETCH(QRect, available);
        const QRect frame = OnboardingWindowController::placement(available);
        QCOMPARE(frame.width(), OnboardingView::fixedWidth);
        QCOMPARE(frame.height(), std::min(OnboardingView::fixedHeight, available.height() - 40));
        QVERIFY(frame.top() >= available.top() + 40); // the title bar stays on the screen
        // The second screen starts at x 1920 and y 32, so a placement that ignored the screen's
        // origin would fail here.
        QVERIFY(available.contains(frame));
        QVERIFY(std::abs(frame.center().x() - available.center().x()) <= 1);
        // Above the centre where there is room; below the title bar's room where there is not.
        if (frame.height() < available.height() - 80)
            QVERIFY(frame.center().y() < available.center().y());
        else
            QCOMPARE(frame.top(), available.top() + 40);
    }

    void sitsSlightlyAboveTheCentre()
    {
        SetupFixture f;
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        // frameGeometry includes the title bar and borders, which is what the user sees as the
        // window's position.
        const QRect frame = f.window()->frameGeometry();
        QVERIFY(std::abs(frame.center().x() - visible.center().x()) <= 3); // the frame's own border aside
        // Needs a screen with more than 780 available pixels of height. At exactly 780 the window
        // would start at 40 and both centres would be at 389.
        QVERIFY(frame.center().y() < visible.center().y());
    }
};

QTEST_MAIN(OnboardingWindowTest)
#include "tst_onboardingwindow.moc"
