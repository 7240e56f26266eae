// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The accessibility API over AT-SPI against a real Chromium showing our page
// shaped like Teams' status controls: the Teams selectors find its controls,
// presses reach the page, a control the page removed says so, and text is
// pasted in through the field's context menu with the browser in the
// background and the clipboard given back.
#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "core/teams/AXElement.h"
#include "core/teams/TeamsAXTarget.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsProcesses.h"
#include "core/teams/TeamsSelectors.h"
#include "core/teams/TeamsSelfTest.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/ContextMenuPaster.h"
#include "platform/linux/MprisAutomationConsent.h"
#include "platform/linux/MprisPlayerChoice.h"
#include "platform/linux/MprisPlayerWorkspace.h"
#include "platform/linux/MprisScriptHost.h"
#include "platform/linux/SystemClock.h"
#include "tests/support/BrowserTeamsPlatform.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/FakeMprisPlayer.h"
#include "tests/support/PrivateBrowser.h"
#include "tests/support/PrivateSessionBus.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int depth = 45;
// A browser takes seconds to start and show its page; a loaded machine more.
constexpr int pageWaitMs = 60000;
constexpr int changeWaitMs = 10000;

std::optional<AXElement> find(AtspiAccessibility &api, qint32 pid, const AXSelector &selector)
{
    return selector.find(AXElement::application(api, pid), depth);
}

std::optional<AXElement> waitFor(AtspiAccessibility &api, qint32 pid, const AXSelector &selector,
                                 int milliseconds = changeWaitMs)
{
    const QDeadlineTimer deadline(milliseconds);
    do {
        if (auto found = find(api, pid, selector))
            return found;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

bool waitUntil(const std::function<bool()> &condition, int milliseconds = changeWaitMs)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Counts one kind of AT-SPI event an application sends.
class HeardEvents : public QObject {
    Q_OBJECT

public:
    int count = 0;

public Q_SLOTS:
    void heard(const QDBusMessage &) { ++count; }
};

// Another program's window with the keyboard focus, as the user's work would
// have it, and a record of which window held the focus while Brevito worked.
class FocusedElsewhere {
public:
    explicit FocusedElsewhere(const QString &display)
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"DISPLAY"_s, display);
        m_environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        m_prompt.setProcessEnvironment(m_environment);
        m_prompt.start(QStringLiteral(BREVITO_PROMPT_WINDOW), {});
        m_window = xdotool({u"search"_s, u"--sync"_s, u"--name"_s, u"Unlock Keyring"_s}).split(u'\n').value(0);
        // Through the window manager, as a user's click would, so every program hears who is active.
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        // Polled all along: a window that took the focus only for a moment is caught too.
        m_watch.setProcessEnvironment(m_environment);
        m_watch.start(u"sh"_s, {u"-c"_s, u"while true; do xdotool getwindowfocus; sleep 0.01; done"_s});
    }

    ~FocusedElsewhere()
    {
        m_watch.kill();
        m_watch.waitForFinished(2000);
        m_prompt.kill();
        m_prompt.waitForFinished(2000);
    }

    const QString &window() const { return m_window; }
    // Every window that held the focus since the start, once each.
    QStringList holders()
    {
        QStringList seen;
        for (const QString &line :
             QString::fromUtf8(m_watch.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            if (!seen.contains(line))
                seen.append(line);
        }
        return seen;
    }

private:
    QString xdotool(const QStringList &arguments)
    {
        QProcess run;
        run.setProcessEnvironment(m_environment);
        run.start(u"xdotool"_s, arguments);
        run.waitForFinished(10000);
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }

    QProcessEnvironment m_environment;
    QProcess m_prompt;
    QProcess m_watch;
    QString m_window;
};

} // namespace

class TestAtspiAccessibility : public QObject {
    Q_OBJECT

public:
    explicit TestAtspiAccessibility(QString display) : m_display(std::move(display)) { }

private:
    QString m_display;
    std::unique_ptr<PrivateBrowser> m_browser;
    std::unique_ptr<AtspiAccessibility> m_api;
    // The user's work in another window, all along.
    std::unique_ptr<FocusedElsewhere> m_focus;

    // The other window, with the focus, and its record of focus holders started afresh.
    FocusedElsewhere &focusedElsewhere()
    {
        if (!m_focus)
            m_focus = std::make_unique<FocusedElsewhere>(m_display);
        if (m_focus->window().isEmpty())
            qFatal("the other program's window did not show");
        m_focus->holders();
        return *m_focus;
    }

    qint32 pid() const { return m_browser->pid(); }

    AXElement profileButton()
    {
        const auto button = waitFor(*m_api, pid(), TeamsSelectors::profileButton(), pageWaitMs);
        if (!button)
            qFatal("the fixture page never showed its profile button");
        return *button;
    }

    // The profile menu open, whatever it was before.
    void openProfileMenu()
    {
        if (!find(*m_api, pid(), TeamsSelectors::profileDialog()))
            QCOMPARE(profileButton().performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(waitFor(*m_api, pid(), TeamsSelectors::profileDialog()));
    }

    void openEditor()
    {
        openProfileMenu();
        if (find(*m_api, pid(), TeamsSelectors::composeBox()))
            return;
        const auto edit = waitFor(*m_api, pid(), TeamsSelectors::editStatusButton());
        QVERIFY(edit);
        QCOMPARE(edit->performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(waitFor(*m_api, pid(), TeamsSelectors::composeBox()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_browser = std::make_unique<PrivateBrowser>(
            PrivateBrowser::teamsFixtureUrl(u"status=In a meeting&elements=300&model"_s),
            QStringList{u"--force-renderer-accessibility"_s}, m_display);
        QVERIFY2(m_browser->failure().isEmpty(), qPrintable(m_browser->failure()));
        m_api = std::make_unique<AtspiAccessibility>(m_browser->sessionBus());
        profileButton();
    }

    void cleanupTestCase()
    {
        m_focus.reset();
        m_api.reset();
        m_browser.reset();
    }

    void trustIsTheSessionsAccessibility()
    {
        QVERIFY(m_api->isProcessTrusted());
        QVERIFY(m_api->requestTrust());
    }

    void theBrowserWindowIsTheApplicationsWindow()
    {
        const AXElement application = AXElement::application(*m_api, pid());
        const QList<AXElement> windows = application.elements(u"AXWindows"_s);
        // Chromium keeps untitled frames of its own beside the browser window.
        QStringList titles;
        for (const AXElement &window : windows) {
            QCOMPARE(window.role(), u"AXWindow"_s);
            QCOMPARE(window.boolean(u"AXMinimized"_s), false);
            if (const auto title = window.title())
                titles.append(*title);
        }
        QCOMPARE(titles, QStringList{u"Microsoft Teams - Chromium"_s});
    }

    void theProfileMenuReadsAsTeams()
    {
        openProfileMenu();
        const auto readout = waitFor(*m_api, pid(), TeamsSelectors::statusReadout());
        QVERIFY(readout);
        const AXElement read = readout->withAttributesRead({u"AXValue"_s, u"AXPlaceholderValue"_s});
        QCOMPARE(read.value(), u"In a meeting"_s);
        QCOMPARE(read.placeholder(), u"What's your status?"_s);
        QCOMPARE(profileButton().boolean(u"AXExpanded"_s), true);
        QVERIFY(find(*m_api, pid(), TeamsSelectors::deleteStatusButton()));
    }

    void theEditorsControlsAreFoundAndPressed()
    {
        openEditor();
        for (const AXSelector &selector : TeamsSelectors::editorSelectors())
            QVERIFY2(find(*m_api, pid(), selector), qPrintable(selector.name));
        const auto counter = find(*m_api, pid(), TeamsSelectors::characterCounter());
        QCOMPARE(counter->value(), u"12 / 280"_s);
        QCOMPARE(find(*m_api, pid(), TeamsSelectors::composeBox())->value(), u"In a meeting"_s);

        const auto checkbox = find(*m_api, pid(), TeamsSelectors::showWhenMessagedCheckbox());
        QVERIFY(checkbox);
        QCOMPARE(checkbox->value(), u"0"_s);
        QCOMPARE(checkbox->performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(waitUntil([&] { return checkbox->value() == u"1"; }));

        const auto popup = find(*m_api, pid(), TeamsSelectors::clearAfterPopup());
        QVERIFY(popup);
        QCOMPARE(popup->title(), u"Clear status message after Never"_s);
        QCOMPARE(popup->performAction(u"AXPress"_s), AXErrorCode::success);
        const auto today = waitFor(*m_api, pid(), TeamsSelectors::clearAfterOption(u"Today"_s));
        QVERIFY(today);
        QCOMPARE(today->performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(waitUntil([&] {
            const auto current = find(*m_api, pid(), TeamsSelectors::clearAfterPopup());
            return current && current->title() == u"Clear status message after Today";
        }));
    }

    void aControlThePageRemovedIsGone()
    {
        openProfileMenu();
        const auto dialog = find(*m_api, pid(), TeamsSelectors::profileDialog());
        QVERIFY(dialog);
        QVERIFY(dialog->exists());
        QCOMPARE(profileButton().performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(waitUntil([&] { return !dialog->exists(); }));
        QCOMPARE(m_api->copyAttribute(dialog->raw(), u"AXDescription"_s).error, AXErrorCode::invalidUIElement);
        QCOMPARE(dialog->performAction(u"AXPress"_s), AXErrorCode::invalidUIElement);
    }

    void nothingTakesTheFocus()
    {
        // Focusing or raising would pull the browser over what the user works in.
        const QList<AXElement> windows = AXElement::application(*m_api, pid()).elements(u"AXWindows"_s);
        QVERIFY(!windows.isEmpty());
        const AXElement &window = windows.first();
        QCOMPARE(window.setAttribute(u"AXMinimized"_s, false), AXErrorCode::attributeUnsupported);
        QCOMPARE(window.performAction(u"AXRaise"_s), AXErrorCode::actionUnsupported);
        QCOMPARE(profileButton().setFocused(true), AXErrorCode::attributeUnsupported);
        QVERIFY(profileButton().actionNames().contains(u"AXPress"_s));
    }

    void anObserverHasTheBrowserSendItsEvents()
    {
        {
            AXObserverResult created = m_api->createObserver(pid());
            QCOMPARE(created.error, AXErrorCode::success);
            const AXRef application = m_api->applicationElement(pid());
            QCOMPARE(created.observer->addNotification(application, u"AXCreated"_s), AXErrorCode::success);
            QCOMPARE(created.observer->addNotification(application, u"AXValueChanged"_s), AXErrorCode::success);
            QCOMPARE(created.observer->addNotification(application, u"AXSomethingElse"_s),
                     AXErrorCode::notificationUnsupported);

            // The browser sends them: opening or closing the menu changes the page's children.
            HeardEvents changes;
            const QString browser = AtspiAccessibility::refOf(application)->service;
            QDBusConnection bus = m_api->bus().connection();
            QVERIFY(bus.connect(browser, QString(), u"org.a11y.atspi.Event.Object"_s, u"ChildrenChanged"_s, &changes,
                                SLOT(heard(QDBusMessage))));
            QCOMPARE(profileButton().performAction(u"AXPress"_s), AXErrorCode::success);
            QVERIFY(waitUntil([&] { return changes.count > 0; }));
            bus.disconnect(browser, QString(), u"org.a11y.atspi.Event.Object"_s, u"ChildrenChanged"_s, &changes,
                           SLOT(heard(QDBusMessage)));
        }
        QCOMPARE(m_api->createObserver(-1).error, AXErrorCode::invalidUIElement);
    }

    void aPasteReplacesTheTextInTheBackgroundAndTheClipboardComesBack()
    {
        openEditor();
        // What the user had copied, in formats of their own.
        auto *held = new QMimeData;
        held->setText(u"the user's own"_s);
        held->setHtml(u"<b>the user's own</b>"_s);
        held->setData(u"application/x-brevito-probe"_s, QByteArray("\x01\x02probe"));
        QGuiApplication::clipboard()->setMimeData(held);

        const QString status = u"\u266A Dreams by Fleetwood Mac \u00E9t\u00E9"_s;
        const auto compose = find(*m_api, pid(), TeamsSelectors::composeBox());
        QVERIFY(compose);
        SystemClock clock;
        ContextMenuPaster paster(*m_api, clock);
        // Off the main thread, as the Teams target works: the main thread's
        // event loop hands the clipboard to the browser meanwhile.
        TextPaster::Outcome outcome = TextPaster::Outcome::notAccepted;
        QVERIFY(BrowserTeamsPlatform::offTheMainThread([&] { outcome = paster.replaceText(compose->raw(), status); }));
        QCOMPARE(TextPaster::describe(outcome), TextPaster::describe(TextPaster::Outcome::pasted));

        // The page's own model took it from input events: Done saves it.
        const auto done = find(*m_api, pid(), TeamsSelectors::doneButton());
        QVERIFY(done);
        QCOMPARE(done->performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(waitUntil([&] {
            const auto readout = find(*m_api, pid(), TeamsSelectors::statusReadout());
            return readout && readout->value() == status;
        }));

        // Another program reading the clipboard gets every format back.
        QCOMPARE(clipboardAsAnotherProgramSeesIt(u"text/html"_s), QByteArray("<b>the user's own</b>"));
        QCOMPARE(clipboardAsAnotherProgramSeesIt(u"application/x-brevito-probe"_s), QByteArray("\x01\x02probe"));
    }

    void aFieldThatIsGoneIsSaidToBe()
    {
        openProfileMenu();
        const auto readout = find(*m_api, pid(), TeamsSelectors::statusReadout());
        QVERIFY(readout);
        QCOMPARE(profileButton().performAction(u"AXPress"_s), AXErrorCode::success);
        QVERIFY(waitUntil([&] { return !readout->exists(); }));
        SystemClock clock;
        ContextMenuPaster paster(*m_api, clock);
        QCOMPARE(paster.replaceText(readout->raw(), u"x"_s), TextPaster::Outcome::fieldGone);
    }

    void theTeamsTargetWritesReadsAndClearsInTheBrowser()
    {
        BrowserTeamsPlatform ports(*m_api);
        const Platform platform = ports.platform();
        QCOMPARE(TeamsProcesses::pid(ports.workspace), pid());

        TeamsAccessibility accessibility(platform, TeamsSelectors::profileButton());
        TeamsAXTarget target(accessibility);
        const auto offTheMainThread = [](const std::function<void()> &work) {
            return BrowserTeamsPlatform::offTheMainThread(work);
        };
        FocusedElsewhere &focus = focusedElsewhere();
        const QString status = u"\u266A Rhiannon by Fleetwood Mac"_s;
        QVERIFY(offTheMainThread([&] { target.apply(status); }));
        std::optional<QString> read;
        QVERIFY(offTheMainThread([&] { read = target.readCurrentStatus(); }));
        QCOMPARE(read, status);
        QVERIFY(offTheMainThread([&] { target.clearStatus(); }));
        QVERIFY(offTheMainThread([&] { read = target.readCurrentStatus(); }));
        QVERIFY2(!read || read->isEmpty(), qPrintable(*read));
        // Into the empty editor that a cleared status opens (the browser shows the page's menu for a
        // field out of view, and pastes where its caret is).
        QVERIFY(offTheMainThread([&] { target.apply(status); }));
        QVERIFY(offTheMainThread([&] { read = target.readCurrentStatus(); }));
        QCOMPARE(read, status);

        // The self-test finds every control of the catalog on the page, and leaves no menu open.
        SelectorSelfTestReport report;
        QVERIFY(offTheMainThread([&] { report = TeamsSelfTest(accessibility).run(); }));
        QStringList missing;
        for (const auto &entry : report.entries) {
            if (!entry.found)
                missing.append(entry.selector);
        }
        QVERIFY2(report.passed(), qPrintable(missing.join(u", "_s)));
        QVERIFY(!find(*m_api, pid(), TeamsSelectors::profileDialog()));

        // All along, the keyboard stayed with the other program's window.
        QCOMPARE(focus.holders(), QStringList{focus.window()});
        // Keys do not reach a browser in the background: the menu was closed with its own button.
        QVERIFY(!find(*m_api, pid(), TeamsSelectors::profileDialog()));
    }

    // The whole flow: a media player's track, read over MPRIS on the virtual clock, reaches the
    // page in the browser, and the user's own status comes back when playback stops.
    void aPlayersTrackReachesTheBrowserAndTheUsersStatusComesBack()
    {
        BrowserTeamsPlatform ports(*m_api);
        TeamsAccessibility accessibility(ports.platform(), TeamsSelectors::profileButton());
        TeamsAXTarget target(accessibility);
        FocusedElsewhere &focus = focusedElsewhere();
        const QString ownStatus = u"In a meeting"_s;
        QVERIFY(BrowserTeamsPlatform::offTheMainThread([&] { target.apply(ownStatus); }));

        const QString playerName = u"org.mpris.MediaPlayer2.spotify"_s;
        PrivateSessionBus playerBus;
        QVERIFY(playerBus.isUp());
        QDBusConnection client = playerBus.connect(u"player client"_s);
        FakeMprisPlayer player(playerBus.address(), playerName);
        QVERIFY(player.isOnBus());
        SimPlatform sim;
        MprisPlayerChoice players(client, playerName);
        MprisPlayerWorkspace workspace(sim.workspace, players);
        MprisScriptHost scripts(players, workspace);
        MprisAutomationConsent consent(players, workspace);
        const Platform platform{sim.clock,     sim.defaults, sim.log, sim.accessibility, sim.keys,      workspace,
                                sim.processes, scripts,      consent, sim.secureItems,   sim.loginItems};
        AppSettings settings(sim.defaults);
        {
            PresenceCoordinator coordinator(target, platform, std::make_shared<SpotifyLocalSource>(platform), settings,
                                            RestoreStateStore(sim.defaults));
            player.set(u"Playing"_s,
                       {{u"xesam:title"_s, u"Dreams"_s},
                        {u"xesam:artist"_s, QStringList{u"Fleetwood Mac"_s}},
                        {u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/track/dreams"_s))},
                        {u"mpris:length"_s, qlonglong(257000000)}},
                       1000000);
            coordinator.setEnabled(true);
            const QString dreams = u"♪ Dreams by Fleetwood Mac"_s;
            QVERIFY2(CoordinatorFixture::runUntil(
                         [&] { return coordinator.engineState().lastWrittenByApp == dreams && !coordinator.isBusy(); },
                         pageWaitMs),
                     "the track never reached the page (the log above says why)");
            player.set(u"Stopped"_s);
            QVERIFY2(
                CoordinatorFixture::runUntil(
                    [&] { return !coordinator.engineState().lastWrittenByApp && !coordinator.isBusy(); }, pageWaitMs),
                "the user's status never came back (the log above says why)");
            QVERIFY(CoordinatorFixture::switchOff(coordinator));
        }
        std::optional<QString> read;
        QVERIFY(BrowserTeamsPlatform::offTheMainThread([&] { read = target.readCurrentStatus(); }));
        QCOMPARE(read, ownStatus);
        QCOMPARE(focus.holders(), QStringList{focus.window()});
        QVERIFY(!find(*m_api, pid(), TeamsSelectors::profileDialog()));
        QDBusConnection::disconnectFromBus(u"player client"_s);
    }

private:
    // Read by xclip, a program of its own, while this one's event loop serves the clipboard.
    QByteArray clipboardAsAnotherProgramSeesIt(const QString &format)
    {
        QProcess xclip;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, m_display);
        xclip.setProcessEnvironment(environment);
        xclip.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, format});
        if (!xclip.waitForStarted(5000))
            return "(xclip did not start)";
        waitUntil([&] { return xclip.state() == QProcess::NotRunning; });
        return xclip.readAllStandardOutput();
    }
};

// The test is a graphical application on the browser's display, as Brevito
// is on the user's: the clipboard it lends is the one the browser pastes from.
int main(int argc, char *argv[])
{
    const PrivateDisplay display;
    display.becomeTheProcessDisplay();
    // A user's desktop has a window manager, which decides who holds the focus.
    QProcess windowManager;
    windowManager.start(u"openbox"_s, {u"--sm-disable"_s});
    const QDeadlineTimer managed(20000);
    for (;;) {
        QProcess xprop;
        xprop.start(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
        xprop.waitForFinished(5000);
        if (xprop.readAllStandardOutput().contains("window id"))
            break;
        if (managed.hasExpired())
            qFatal("openbox did not start on the test's display");
        QThread::msleep(50);
    }
    QGuiApplication application(argc, argv);
    TestAtspiAccessibility test(display.name());
    const int failed = QTest::qExec(&test, argc, argv);
    windowManager.terminate();
    windowManager.waitForFinished(5000);
    return failed;
}
#include "tst_atspiaccessibility.moc"
