// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Texts that state a fact of the desktop: on Linux, no window claims a macOS
// fact, and the macOS wording stays where it is true.
#include "app/BrevitoApplication.h"
#include "app/MenuBarWindow.h"
#include "app/OnboardingView.h"
#include "app/OnboardingWindowController.h"
#include "app/SettingsWindow.h"
#include "app/StateShown.h"
#include "core/app/AccountConnection.h"
#include "core/app/AppEnvironment.h"
#include "core/common/DesktopTexts.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyAuth.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// The sample track's artist is no fact of the desktop.
const QRegularExpression macOSFact(u"(?<!Fleetwood )\\bMac\\b|macOS|Keychain|\\bDock\\b|menu bar|System Settings"_s);

// Every text a user sees or hears in the visible part of a window.
QStringList textsShownIn(QWidget *window)
{
    QStringList texts;
    // Accessible names, descriptions and tooltips are read from every widget, since a wrong claim
    // can sit in a spoken text as well as in a drawn one.
    const auto collect = [&](QWidget *widget) {
        texts << widget->accessibleName() << widget->accessibleDescription() << widget->toolTip();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // All entries of a combo box count, not just the current one, because the user sees
            // them on opening it.
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
    };
    collect(window);
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // isVisibleTo asks whether the widget would show if the window did. So this also works on
        // a window that was never shown, while parts hidden on purpose are left out.
        if (widget->isVisibleTo(window))
            collect(widget);
    }
    // A null QString equals an empty one, so this drops every empty text, such as the tooltips
    // that were never set.
    texts.removeAll(QString());
    return texts;
}

QStringList macOSFactsIn(const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts) {
        // The whole text is kept rather than the matching word, so a failure message shows which
        // sentence to look for.
        if (text.contains(macOSFact))
            found << text;
    }
    return found;
}

// Restores the default set whatever a test chose.
struct ChosenTexts {
    // The chosen texts are shared by the whole process. Each test declares this object before its
    // windows, so the texts are in place when they are built and outlive them; the destructor also
    // runs when a failed check returns early.
    explicit ChosenTexts(const DesktopTexts &texts) { DesktopTexts::use(texts); }
    ~ChosenTexts() { DesktopTexts::use(DesktopTexts::macOS()); }
};

} // namespace

// Runs the same windows under the macOS and the Linux texts and compares what they say. Tests of
// whole windows start the application; the narrower ones build an AppEnvironment and a
// MenuBarWindow and, where a certain state is needed, render a snapshot filled in by hand.
class DesktopTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyWindowTellsTheTruthOfItsDesktop_data()
    {
        QTest::addColumn<bool>("onLinux");
        QTest::newRow("macOS") << false;
        QTest::newRow("Linux") << true;
    }

    // Setup, the menu-bar window and every settings tab, as a first launch shows them.
    void everyWindowTellsTheTruthOfItsDesktop()
    {
        QFETCH(bool, onLinux);
        ChosenTexts chosen(onLinux ? DesktopTexts::linuxDesktop() : DesktopTexts::macOS());
        LogCapture log;
        SimPlatform sim;
        // On Linux the simulated desktop starts without the accessibility permission and with the
        // account as default target. Both are set before the application is built, so that it
        // starts with them.
        if (onLinux) {
            sim.desktop.setTrusted(false);
            AppSettings::registerDefaultStatusTarget(sim.defaults, StatusTargetKind::microsoft365);
        }
        BrevitoApplication application(sim.platform(), std::nullopt);
        application.launch();
        QVERIFY(CoordinatorFixture::runUntil(
            [&] { return application.onboarding().window() && application.onboarding().window()->isVisible(); }));
        application.showSettings();

        QStringList texts = textsShownIn(application.onboarding().window()) + textsShownIn(&application.window());
        SettingsWindow &settings = application.settingsWindow();
        // textsShownIn skips hidden widgets, so each tab has to be made current before its texts
        // can be read.
        for (int tab = 0; tab < settings.count(); ++tab) {
            settings.setCurrentIndex(tab);
            texts += textsShownIn(&settings);
        }
        const QStringList facts = macOSFactsIn(texts);
        // The macOS row is the counter-check: it must find a known sentence. If the pattern or the
        // collecting broke, an empty list on Linux would prove nothing, and this row would fail.
        if (onLinux)
            QVERIFY2(facts.isEmpty(), qPrintable(facts.join(u"\n"_s)));
        else
            QVERIFY(facts.contains(
                u"Brevito lives in your menu bar \u2014 look for the \u266A icon. It has no Dock icon."_s));
        // Lets the coordinator finish its work before the application and the simulated platform
        // are destroyed.
        QVERIFY(CoordinatorFixture::runUntil([&] { return !application.environment().coordinator().isBusy(); }));
    }

    // Teams in the browser is a choice only where a desktop drives it, and its setup step says what it takes there.
    void theTargetsOfferedAreThoseTheDesktopDrives_data()
    {
        QTest::addColumn<bool>("onLinux");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("macOS") << false << QStringList{u"Teams app"_s, u"Microsoft 365 account"_s};
        QTest::newRow("Linux") << true
                               << QStringList{u"Teams app"_s, u"Microsoft 365 account"_s, u"Teams in the browser"_s};
    }

    void theTargetsOfferedAreThoseTheDesktopDrives()
    {
        QFETCH(bool, onLinux);
        QFETCH(QStringList, targets);
        ChosenTexts chosen(onLinux ? DesktopTexts::linuxDesktop() : DesktopTexts::macOS());
        SimPlatform sim;
        sim.desktop.setTrusted(false);
        // The choice is stored before the environment is built, and the picker is expected to show
        // it further down.
        if (onLinux)
            sim.defaults.setString(u"statusTarget"_s, u"teamsBrowser"_s);
        AppEnvironment environment(sim.platform());
        MenuBarWindow window(environment);
        auto *picker = window.findChild<QComboBox *>(u"targetPicker"_s);
        QVERIFY(picker);
        QStringList offered;
        for (int index = 0; index < picker->count(); ++index)
            offered.append(picker->itemText(index));
        // The lists are compared whole, so an extra, missing or reordered target fails as well.
        QCOMPARE(offered, targets);
        // The remaining checks concern the browser target, which the macOS row does not offer.
        if (!onLinux)
            return;
        QCOMPARE(picker->currentText(), u"Teams in the browser"_s);
        // The setup view is built directly with a callback that does nothing, and is never shown;
        // textsShownIn can read it all the same.
        OnboardingView setup(environment, [] {});
        const QStringList shown = textsShownIn(&setup);
        // These are two separate texts, differing in word order and capitals, and contains() on
        // the list matches whole strings exactly. The permission was switched off above, so the
        // step still has something to ask for.
        QVERIFY2(shown.contains(u"Switch on accessibility"_s), qPrintable(shown.join(u"\n"_s)));
        QVERIFY(shown.contains(u"Switch Accessibility On"_s));
    }

    // Where the Teams app cannot be driven, only the account brings the track to Teams.
    // On Linux the local source reads any media player: it is named so, and Spotify's client ID is no concern of it.
    void theLocalSourceIsNamedForWhatItReads_data()
    {
        QTest::addColumn<bool>("onLinux");
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<QString>("localName");
        QTest::addColumn<bool>("clientIDNotice");
        // The notice depends on both columns: the local source needs the client ID notice on macOS
        // but not on Linux, while the Web API source needs it on Linux too.
        QTest::newRow("macOS, local") << false << u"spotifyLocal"_s << u"Local Spotify app"_s << true;
        QTest::newRow("Linux, local") << true << u"spotifyLocal"_s << u"Media player"_s << false;
        QTest::newRow("Linux, Web API") << true << u"spotifyWebAPI"_s << u"Media player"_s << true;
    }

    void theLocalSourceIsNamedForWhatItReads()
    {
        QFETCH(bool, onLinux);
        QFETCH(QString, sourceKind);
        ChosenTexts chosen(onLinux ? DesktopTexts::linuxDesktop() : DesktopTexts::macOS());
        // A client ID set in the environment of whoever runs the tests would remove the
        // configuration problem that every row relies on.
        qunsetenv("SPOTIFY_CLIENT_ID");
        SimPlatform sim;
        sim.defaults.setString(u"sourceKind"_s, sourceKind);
        // Kept tokens keep the start-up repair from moving a Web API choice to the local source.
        KeychainStore(sim.secureItems, SpotifyAuth::keychainService())
            .setValue(OAuthTokens{u"a"_s, u"r"_s, addSeconds(sim.clock.now(), 3600), u"user-read-currently-playing"_s},
                      SpotifyAuth::keychainAccount());
        // Built after the source choice and the tokens are stored, because the start-up repair
        // looks at both.
        AppEnvironment environment(sim.platform());
        // The problem must exist in every row. Otherwise the hidden notice in the local Linux row
        // could simply mean that there was nothing to report.
        QVERIFY(environment.spotifyAccount().configurationProblem().has_value());
        MenuBarWindow window(environment);
        window.show();
        auto *picker = window.findChild<QComboBox *>(u"sourcePicker"_s);
        QVERIFY(picker);
        // The entry is looked up by its kind, not its position. If it were missing, findData would
        // give -1 and the text would be empty, so the comparison would fail.
        QTEST(picker->itemText(picker->findData(int(PresenceSourceKind::spotifyLocal))), "localName");
        QTEST(window.findChild<QLabel *>(u"configurationProblem"_s)->isVisibleTo(&window), "clientIDNotice");
    }

    void onlyAReachableTeamsShowsTheTrack_data()
    {
        QTest::addColumn<bool>("onLinux");
        QTest::addColumn<StatusTargetKind>("target");
        QTest::addColumn<QString>("caption");
        // The caption follows from desktop and target together: the Teams app counts as reached on
        // macOS but not on Linux, where the account does.
        QTest::newRow("macOS, Teams app") << false << StatusTargetKind::teamsApp << u"Showing in Teams"_s;
        QTest::newRow("Linux, Teams app") << true << StatusTargetKind::teamsApp << u"Would show in Teams"_s;
        QTest::newRow("Linux, account") << true << StatusTargetKind::microsoft365 << u"Showing in Teams"_s;
    }

    void onlyAReachableTeamsShowsTheTrack()
    {
        QFETCH(bool, onLinux);
        QFETCH(StatusTargetKind, target);
        ChosenTexts chosen(onLinux ? DesktopTexts::linuxDesktop() : DesktopTexts::macOS());
        SimPlatform sim;
        AppEnvironment environment(sim.platform());
        MenuBarWindow window(environment);
        // Starting from a real snapshot gives sensible values to the fields the test does not set.
        // Rendering it directly needs no running coordinator.
        MenuBarSnapshot snapshot = MenuBarSnapshot::of(environment);
        snapshot.statusTarget = target;
        snapshot.renderedStatus = u"\u266A Dreams by Fleetwood Mac"_s;
        // In every row the status was last seen with the same text and at the snapshot's own time,
        // so a different caption can come only from the desktop or the target.
        snapshot.lastSeen = PresenceCoordinator::SeenStatus{snapshot.renderedStatus, snapshot.now};
        window.render(snapshot);
        QFETCH(QString, caption);
        const QString shown = window.findChild<QLabel *>(u"previewCaption"_s)->text();
        // Only the beginning is compared, which leaves room for more text after the caption.
        QVERIFY2(shown.startsWith(caption), qPrintable(shown));
    }

    // A Teams app that this desktop cannot drive never comes back: the window
    // and the tray say so once, and warn of nothing.
    void aTeamsAppOutOfReachIsNoStandingWarning_data()
    {
        QTest::addColumn<bool>("onLinux");
        QTest::addColumn<StatusTargetKind>("target");
        QTest::addColumn<AppState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<AppState::Severity>("severity");
        const auto notRunning = AppState::of(AppState::Kind::teamsNotRunning);
        QTest::newRow("macOS, Teams app") << false << StatusTargetKind::teamsApp << notRunning << u"Teams not running"_s
                                          << AppState::Severity::warning;
        QTest::newRow("Linux, Teams app") << true << StatusTargetKind::teamsApp << notRunning
                                          << u"Teams app out of reach"_s << AppState::Severity::idle;
        // Changed selectors are folded into the same quiet title as Teams not running, since
        // neither can be put right where the app is out of reach.
        QTest::newRow("Linux, Teams app, selectors")
            << true << StatusTargetKind::teamsApp << AppState::teamsSelectorsChanged(u"doneButton"_s)
            << u"Teams app out of reach"_s << AppState::Severity::idle;
        // A fault of the source is not hidden by the unreachable app: it keeps its own title and
        // its error severity.
        QTest::newRow("Linux, Teams app, source")
            << true << StatusTargetKind::teamsApp << AppState::of(AppState::Kind::spotifyDisconnected)
            << u"Spotify not connected"_s << AppState::Severity::error;
        // With the account as target the state passes through unchanged, so the expected title is
        // taken from the state itself.
        QTest::newRow("Linux, account") << true << StatusTargetKind::microsoft365
                                        << AppState::microsoftGraphUnreachable(u"offline"_s)
                                        << AppState::microsoftGraphUnreachable(u"offline"_s).title()
                                        << AppState::Severity::warning;
    }

    void aTeamsAppOutOfReachIsNoStandingWarning()
    {
        QFETCH(bool, onLinux);
        QFETCH(StatusTargetKind, target);
        QFETCH(AppState, state);
        QFETCH(QString, title);
        QFETCH(AppState::Severity, severity);
        ChosenTexts chosen(onLinux ? DesktopTexts::linuxDesktop() : DesktopTexts::macOS());
        // The mapping is checked by itself first and then through the window, so a failure shows
        // whether the mapping or the rendering is wrong.
        const StateShown shown = StateShown::of(state, state.detail({}), target);
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.severity, severity);

        SimPlatform sim;
        AppEnvironment environment(sim.platform());
        MenuBarWindow window(environment);
        MenuBarSnapshot snapshot = MenuBarSnapshot::of(environment);
        snapshot.statusTarget = target;
        snapshot.state = state;
        snapshot.detail = state.detail({});
        window.render(snapshot);
        QCOMPARE(window.findChild<QLabel *>(u"stateTitle"_s)->text(), title);
        const QString detail = window.findChild<QLabel *>(u"detail"_s)->text();
        // This works both ways: the advice to start Teams must appear in the macOS row and must be
        // absent from every Linux row, including the one whose state is also teamsNotRunning.
        QCOMPARE(detail.contains(u"Start Microsoft Teams"_s),
                 state.kind() == AppState::Kind::teamsNotRunning && !onLinux);
    }
};

QTEST_MAIN(DesktopTextsTest)
#include "tst_desktoptexts.moc"
