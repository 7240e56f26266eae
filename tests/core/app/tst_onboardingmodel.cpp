// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The setup's Spotify check and polling against the simulated Spotify and Teams.
#include "core/app/AppEnvironment.h"
#include "core/app/OnboardingModel.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/sim/SimPlatform.h"
#include "core/common/DesktopTexts.h"
#include "platform/sim/SimSpotify.h"
#include "platform/sim/SimTeams.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;
using Check = OnboardingModel::SourceCheck;

namespace {

// Runs the setup model on a complete AppEnvironment whose desktop, Spotify and Teams are
// simulated. A test changes the simulated programs, then runs a check or a refresh and reads what
// the model concluded; finishing is followed through into the settings and the coordinator. The
// fixture fixes the order of construction and teardown, since the model works on the environment
// and the environment on the simulation.
struct OnboardingFixture {
    LogCapture log;
    // Members are initialized in declaration order, and teams and spotify take parts of sim in
    // their initializers, so sim has to stay above them.
    SimPlatform sim;
    SimTeams teams{sim.desktop, {.ordinaryElements = 20}};
    SimSpotify spotify{sim.desktop, sim.scripts};
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<OnboardingModel> model;

    OnboardingFixture()
    {
        // The source is stored before the environment is created, so the environment starts out
        // with the local Spotify source already chosen.
        sim.defaults.setString(u"sourceKind"_s, u"spotifyLocal"_s);
        spotify.setQueue({{u"Dreams"_s, u"Fleetwood Mac"_s, u"Rumours"_s, u"spotify:track:1"_s, 3600}});
        environment = std::make_unique<AppEnvironment>(sim.platform());
        model = std::make_unique<OnboardingModel>(*environment);
    }
    ~OnboardingFixture()
    {
        // The model goes first because it was built on the environment. The coordinator is
        // switched off while its environment still exists, and the wait lets pooled work end
        // before the simulated programs, which are members, are destroyed after this body.
        model.reset();
        CoordinatorFixture::switchOff(environment->coordinator());
        environment.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
    // checkSource() is a coroutine; waitFor() runs an event loop until it completes, so the result
    // read afterwards is the finished one and not a state in between.
    Check check()
    {
        QCoro::waitFor(model->checkSource());
        return model->sourceCheck();
    }
};

// Expected both for a plain denial and for a consent code the model doesn't recognize.
const QString blocked =
    u"Spotify access is blocked. Enable Brevito under System Settings \u25B8 Privacy & Security \u25B8 Automation."_s;

} // namespace

class OnboardingModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spotifyMustBeInstalledAndOpen()
    {
        OnboardingFixture f;
        f.sim.desktop.uninstall(SpotifyLocalSource::bundleIdentifier());
        QCOMPARE(f.check(),
                 Check::failed(u"Spotify isn't installed on this Mac. Install the Spotify desktop app from "
                               u"https://www.spotify.com/download, then check again."_s));
        // A fresh fixture with its own desktop, because the first one has lost the app. Here
        // Spotify is installed but was never launched.
        OnboardingFixture installed;
        QCOMPARE(installed.check(), Check::failed(u"Open Spotify, then try again."_s));
    }

    // Before any check, the step says what stands in the way.
    void theHintFollowsThePlayer()
    {
        using Hint = OnboardingModel::SourceHint;
        OnboardingFixture f;
        // No check or refresh runs between the steps below, so the hint has to follow launching,
        // quitting and uninstalling by itself.
        QCOMPARE(f.model->sourceHint(), Hint::notRunning);
        f.spotify.launch();
        // The fixture sets no automation decision, so once the player runs, consent is the next
        // thing in the way.
        QCOMPARE(f.model->sourceHint(), Hint::consent);
        f.spotify.quit();
        f.sim.desktop.uninstall(SpotifyLocalSource::bundleIdentifier());
        QCOMPARE(f.model->sourceHint(), Hint::notInstalled);
        QCOMPARE(OnboardingModel::hintText(Hint::notInstalled), DesktopTexts::current().setupSourceMissingHint);
    }

    void aReadablePlayerMakesTheStepReady()
    {
        OnboardingFixture f;
        f.spotify.launch();
        // The answer must be in place before the check, because it is the check that brings up the
        // prompt.
        f.sim.desktop.setAutomationPromptAnswer(true);
        QCOMPARE(f.check(),
                 Check::failed(u"Spotify is open but nothing is playing. Start a track, then check again."_s));
        QCOMPARE(f.sim.desktop.automationPrompts(), 1); // undecided: the system asked once
        f.spotify.play();
        QCOMPARE(f.check(), Check::ready(u"\u266A Dreams by Fleetwood Mac"_s));
        // A paused player is just as readable, so the step stays ready, only without a track line.
        f.spotify.pause();
        QCOMPARE(f.check(), Check::ready(std::nullopt));
        QCOMPARE(f.sim.desktop.automationPrompts(), 1);
        QVERIFY(f.model->canFinish());
        // A ready source is not enough to finish: with the desktop's trust withdrawn, the next
        // refresh() takes canFinish() back.
        f.sim.desktop.setTrusted(false);
        f.model->refresh();
        QVERIFY(!f.model->canFinish());
    }

    void aBlockedPlayerOffersTheFix_data()
    {
        QTest::addColumn<int>("decision");
        QTest::addColumn<bool>("scriptRefused");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("offersFix");
        QTest::addColumn<QString>("logged");
        // The rows separate the consent decision from the script's own result. A denial blocks
        // although the script would answer.
        QTest::newRow("denied") << -1743 << false << blocked << true << QString();
        // Consent reads as granted while the script is still refused, so the model suggests trying
        // again and offers no fix.
        QTest::newRow("granted after all")
            << 0 << true << u"Couldn't read Spotify yet. Try again."_s << false << QString();
        // A code outside the known ones is handled like a denial, but its number is logged.
        QTest::newRow("unclassified") << -12345 << true << blocked << true
                                      << u"automation consent unclassified: -12345"_s;
    }

    void aBlockedPlayerOffersTheFix()
    {
        QFETCH(int, decision);
        QFETCH(bool, scriptRefused);
        QFETCH(bool, offersFix);
        QFETCH(QString, logged);
        OnboardingFixture f;
        f.spotify.launch();
        f.spotify.play();
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), decision);
        if (scriptRefused)
            f.spotify.failWith(-1743, u"Not authorized to send Apple events to Spotify."_s);
        // The spy is attached before the first check, so it counts the signals of both checks.
        QSignalSpy recovery(f.model.get(), &OnboardingModel::recoveryActionChanged);
        QCOMPARE(f.check(),
                 Check::failed(QTest::currentDataTag() == QByteArray("granted after all")
                                   ? u"Couldn't read Spotify yet. Try again."_s
                                   : blocked));
        QFETCH(QString, message);
        // The comparison above has already established a failed check, which carries a text, so
        // the optional can be dereferenced.
        QCOMPARE(*f.model->sourceCheck().text(), message);
        QCOMPARE(f.model->recoveryAction().has_value(), offersFix);
        // The list is searched for a whole entry, so the logged line has to match exactly, number
        // included.
        QCOMPARE(f.log.texts(u"spotify"_s).contains(logged), !logged.isEmpty());

        // A new check starts by clearing the fix.
        f.spotify.answerNormally();
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), 0);
        QCOMPARE(f.check(), Check::ready(u"\u266A Dreams by Fleetwood Mac"_s));
        QCOMPARE(f.model->recoveryAction(), std::nullopt);
        // This holds even for the row whose first check ends without a fix, so two signals don't
        // mean that a fix was offered and withdrawn.
        QVERIFY(recovery.size() >= 2);
    }

    void aFailingScriptIsReadAgainLater()
    {
        OnboardingFixture f;
        f.spotify.launch();
        f.sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), 0);
        // Consent is granted and the error is not a refusal, so the user sees only the general
        // retry text while the error number goes to the log.
        f.spotify.failWith(-1708, u"Spotify got an error."_s);
        QCOMPARE(f.check(), Check::failed(u"Couldn't read Spotify yet. Try again."_s));
        QVERIFY(f.log.texts(u"spotify"_s).contains(u"onboarding source check failed, Apple Event -1708"_s));
    }

    void pollingNoticesTeamsAndTellsOnlyChanges()
    {
        OnboardingFixture f;
        QSignalSpy teamsSpy(f.model.get(), &OnboardingModel::teamsRunningChanged);
        QVERIFY(!f.model->teamsRunning());
        f.model->refresh();
        // Teams was not running before and still isn't, so reading again sends no signal.
        QCOMPARE(teamsSpy.size(), 0);
        f.teams.attachScripts(f.sim.scripts);
        f.teams.launch();
        f.model->startPolling(); // reads at once, then every second
        QVERIFY(f.model->isPolling());
        // No event loop runs between startPolling() and this line, so the signal must come from
        // the immediate read and not from the timer.
        QCOMPARE(teamsSpy.size(), 1);
        QVERIFY(f.model->teamsRunning());
        f.model->refresh();
        QCOMPARE(teamsSpy.size(), 1);
        // Finishing with true does four things at once: it ends the polling, records the setup as
        // completed, enables the coordinator and stores sync as enabled.
        f.model->finish(true);
        QVERIFY(!f.model->isPolling());
        QVERIFY(f.environment->settings().hasCompletedOnboarding());
        QVERIFY(f.environment->coordinator().isEnabled());
        QVERIFY(f.environment->settings().syncEnabled());
    }

    void setUpLaterRecordsNothing()
    {
        OnboardingFixture f;
        f.model->startPolling();
        // Leaving the setup only stops the polling; the completed flag is written by finish()
        // alone.
        f.model->stopPolling();
        QVERIFY(!f.environment->settings().hasCompletedOnboarding());
        // Finishing with false still records completion but leaves the coordinator off, so the
        // argument decides about syncing and not about whether the setup is done.
        f.model->finish(false);
        QVERIFY(f.environment->settings().hasCompletedOnboarding());
        QVERIFY(!f.environment->coordinator().isEnabled());
    }
};

QTEST_GUILESS_MAIN(OnboardingModelTest)
#include "tst_onboardingmodel.moc"
