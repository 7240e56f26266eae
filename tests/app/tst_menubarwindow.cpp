// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/MenuBarWindow.h"
#include "app/WidgetParts.h"
#include "core/app/AccountConnection.h"
#include "core/app/AppEnvironment.h"
#include "core/app/LoginItemService.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimTeams.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MicrosoftConfigured.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QTextDocument>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Puts the menu bar window on a simulated desktop and reads the result back from child widgets
// looked up by object name. Some tests take a snapshot of a real AppEnvironment, alter its fields
// and pass it to render, which shows states that environment is not in. Others change settings or
// click controls and check that the window follows without a render call. Sign-ins and syncing
// finish on the event loop, so those tests wait before they judge the outcome. The client ID has
// to be in the process environment before the AppEnvironment is made, and the window comes after
// both.
struct WindowFixture {
    LogCapture log;
    SimPlatform sim;
    // Built from sim.desktop, so it has to stay below sim: members are constructed in declaration
    // order and destroyed in reverse.
    SimTeams teams{sim.desktop, {.ordinaryElements = 20}};
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<MenuBarWindow> window;

    // An empty clientID stands for an unconfigured program. The variable is then removed, not left
    // alone, so that a value from the developer's own shell cannot reach the test.
    explicit WindowFixture(const QByteArray &clientID = "test-client")
    {
        teams.attachScripts(sim.scripts);
        teams.launch();
        if (clientID.isEmpty())
            qunsetenv("SPOTIFY_CLIENT_ID");
        else
            qputenv("SPOTIFY_CLIENT_ID", clientID);
        environment = std::make_unique<AppEnvironment>(sim.platform());
        // The variable is set just while the environment is constructed. It belongs to the whole
        // process, so leaving it would carry this fixture's client ID into later tests.
        qunsetenv("SPOTIFY_CLIENT_ID");
        window = std::make_unique<MenuBarWindow>(*environment);
        window->show();
    }
    ~WindowFixture()
    {
        // The window was given a reference to the environment, so it goes first. Both go while the
        // simulated desktop and the log capture still exist.
        window.reset();
        environment.reset();
    }

    // Gives null when no child of that type has the name. The helper shown turns that into false,
    // while text needs the label to exist.
    template <typename T = QWidget> T *find(const QString &name) const { return window->findChild<T *>(name); }
    // isVisibleTo asks whether the widget would show if the window did, so a widget inside a
    // hidden row counts as hidden even when it was not hidden itself.
    bool shown(const QString &name) const { return find(name) && find(name)->isVisibleTo(window.get()); }
    QString text(const QString &name) const { return find<QLabel>(name)->text(); }

    // Everything except the state comes from the real environment. Tests change further fields of
    // the copy before they render it; the environment itself is untouched.
    MenuBarSnapshot snapshot(AppState state) const
    {
        MenuBarSnapshot snapshot = MenuBarSnapshot::of(*environment);
        snapshot.state = state;
        return snapshot;
    }
};

// A starting point for paused tracks: the tests copy it, set isPlaying to false and, where the
// title matters, replace trackName.
const TrackPresence dreams{u"Dreams"_s, {u"Fleetwood Mac"_s}, u"Rumours"_s, true, u"1"_s};

} // namespace

// Each test function makes its own WindowFixture, so settings and connections do not carry over
// from one to the next. Environment variables do, which is why tests that depend on one set or
// clear it first.
class MenuBarWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aManualOverrideOffersToResume()
    {
        WindowFixture f;
        MenuBarSnapshot snapshot = f.snapshot(AppState::manualOverrideDetected(u"Lunch"_s));
        snapshot.renderedStatus = u"\u266A Dreams by Fleetwood Mac"_s;
        f.window->render(snapshot);
        QCOMPARE(f.text(u"previewCaption"_s), u"Would show in Teams"_s);
        QCOMPARE(f.text(u"preview"_s), u"\u266A Dreams by Fleetwood Mac"_s);
        QVERIFY(f.shown(u"resumeButton"_s));
        QCOMPARE(f.find<QPushButton>(u"resumeButton"_s)->text(), u"Resume automatic updates"_s);
        QCOMPARE(f.find<QPushButton>(u"resumeButton"_s)->accessibleName(), u"Resume automatic status updates"_s);

        // The state alone changes between the two renders. The same preview text therefore gets a
        // different caption, and the resume button goes, purely because of the state.
        snapshot.state = AppState::of(AppState::Kind::syncing);
        f.window->render(snapshot);
        QCOMPARE(f.text(u"previewCaption"_s), u"Showing in Teams"_s);
        QVERIFY(!f.shown(u"resumeButton"_s));
    }

    // With the account, the window tells what Graph was last seen to show, never only what Brevito wanted.
    void withTheAccountTheWindowSaysWhatTeamsShows_data()
    {
        // An @ in the caption and line columns stands for the time the status was seen. The test
        // fills it in, since the text depends on the clock and the locale.
        QTest::addColumn<AppState>("state");
        QTest::addColumn<QString>("seen"); // "-": nothing seen yet; empty: no message
        QTest::addColumn<QString>("rendered"); // empty: none
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("line"); // empty: not shown
        const QString track = u"\u266A Dreams"_s;
        const AppState ready = AppState::of(AppState::Kind::ready);
        const AppState recovering = AppState::of(AppState::Kind::recovering);
        // Seen and rendered are equal here, so the caption can claim the status is showing and
        // gives the time. A second line would repeat it and stays hidden.
        QTest::newRow("shown") << ready << track << track << u"Showing in Teams since @"_s << QString();
        // Teams still has "Lunch" while the track is what would be written. The two differ, so the
        // caption falls back to "Would show in Teams" and the extra line tells what is there now.
        QTest::newRow("not yet written") << ready << u"Lunch"_s << track << u"Would show in Teams"_s
                                         << u"In Teams since @: Lunch"_s;
        QTest::newRow("unreachable, old track shown")
            << recovering << u"\u266A Rhiannon"_s << track << u"Would show in Teams"_s
            << u"In Teams since @: \u266A Rhiannon"_s;
        // Without any reading there is no time to give and nothing to contrast with, so the
        // caption makes no claim and the line is absent.
        QTest::newRow("nothing read yet") << ready << u"-"_s << track << u"Would show in Teams"_s << QString();
        // An empty seen is a reading that found no message, unlike "-", which is no reading at
        // all. It gets a line of its own even though there is nothing to preview.
        QTest::newRow("no message, nothing playing")
            << AppState::of(AppState::Kind::noPlayback) << QString() << QString() << QString()
            << u"In Teams since @: no status message"_s;
        QTest::newRow("hand edit") << AppState::manualOverrideDetected(u"Back at 2"_s) << u"Back at 2"_s << track
                                   << u"Would show in Teams"_s << u"In Teams since @: Back at 2"_s;
    }

    void withTheAccountTheWindowSaysWhatTeamsShows()
    {
        QFETCH(AppState, state);
        QFETCH(QString, seen);
        QFETCH(QString, rendered);
        QFETCH(QString, caption);
        QFETCH(QString, line);
        WindowFixture f;
        // Set before the snapshot is taken, because the snapshot is made from the environment as
        // it stands at that moment.
        f.environment->settings().setStatusTarget(StatusTargetKind::microsoft365);
        MenuBarSnapshot snapshot = f.snapshot(state);
        // One string column carries three cases: "-" leaves lastSeen as it is, an empty string
        // becomes a SeenStatus without a text, and anything else becomes its text.
        if (seen != u"-")
            snapshot.lastSeen =
                PresenceCoordinator::SeenStatus{seen.isEmpty() ? std::nullopt : std::optional(seen), snapshot.now};
        snapshot.renderedStatus = rendered.isEmpty() ? std::nullopt : std::optional(rendered);
        f.window->render(snapshot);
        // Taken from snapshot.now, the same moment stored in lastSeen, and not from a fresh clock
        // reading. A minute that turns over during the test therefore cannot make the two texts
        // differ.
        const QString at = QLocale().toString(
            QDateTime::fromMSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::milliseconds>(snapshot.now.time_since_epoch()).count())
                .time(),
            QLocale::ShortFormat);
        // An empty caption column means that the caption is not checked. An empty line column is
        // checked: the line must then be hidden.
        if (!caption.isEmpty())
            QCOMPARE(f.text(u"previewCaption"_s), caption.replace(u'@', at));
        QCOMPARE(f.shown(u"lastSeenInTeams"_s), !line.isEmpty());
        if (!line.isEmpty())
            QCOMPARE(f.text(u"lastSeenInTeams"_s), line.replace(u'@', at));
    }

    void aPausedTrackWithoutAPreviewShowsThePausedLine()
    {
        WindowFixture f;
        // A fresh environment has no rendered status, and that absence is what lets the paused
        // line appear once a paused track is put in.
        MenuBarSnapshot snapshot = f.snapshot(AppState::of(AppState::Kind::noPlayback));
        TrackPresence paused = dreams;
        paused.isPlaying = false;
        snapshot.presence = paused;
        f.window->render(snapshot);
        QVERIFY(f.shown(u"pausedLine"_s));
        QCOMPARE(f.text(u"pausedLine"_s), u"Paused \u2014 Dreams"_s);
        QVERIFY(!f.shown(u"preview"_s));

        snapshot.renderedStatus = u"\u266A Dreams"_s; // a preview wins over the paused line
        f.window->render(snapshot);
        QVERIFY(!f.shown(u"pausedLine"_s));
        QVERIFY(f.shown(u"preview"_s));
    }

    // A long title neither widens the window nor runs on: the preview keeps two lines, the paused line one.
    void longTitlesAreCutToFit()
    {
        WindowFixture f;
        // The piece has 44 characters, so six of them make a title of 264, far more than two lines
        // of the window can hold.
        const QString title = QString(u"Symphony No. 9 in D minor, Op. 125 \u2014 Choral "_s).repeated(6);
        MenuBarSnapshot snapshot = f.snapshot(AppState::of(AppState::Kind::ready));
        snapshot.renderedStatus = u"\u266A "_s + title;
        f.window->render(snapshot);
        // The line breaks are part of the label's text, put there when the title is cut, so
        // splitting at the newline counts the lines directly. The whole title stays available in
        // the tooltip.
        const QStringList lines = f.text(u"preview"_s).split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(u"\u2026"_s));
        QCOMPARE(f.find(u"preview"_s)->toolTip(), WidgetParts::plainToolTip(u"\u266A "_s + title));
        QCOMPARE(f.window->width(), MenuBarWindow::fixedWidth);

        TrackPresence paused = dreams;
        paused.trackName = title;
        paused.isPlaying = false;
        snapshot.presence = paused;
        // A rendered status would hide the paused line, so it has to be cleared before that line
        // can be measured.
        snapshot.renderedStatus.reset();
        f.window->render(snapshot);
        QVERIFY(!f.text(u"pausedLine"_s).contains(u'\n'));
        QVERIFY(f.text(u"pausedLine"_s).startsWith(u"Paused \u2014 Symphony"_s));
        QVERIFY(f.text(u"pausedLine"_s).endsWith(u"\u2026"_s));
        // The size hint is what the layout works from. A hint wider than the window would push it
        // open even if the text were cut when painted.
        QVERIFY(f.find(u"pausedLine"_s)->sizeHint().width() <= MenuBarWindow::fixedWidth);
    }

    // Titles, statuses and errors come from players, Teams and web pages: a
    // label or tooltip that read them as rich text would load "/dev/zero" for an <img>.
    void outsideTextIsShownAsItIs()
    {
        WindowFixture f;
        // What a tooltip shows, read as Qt reads it.
        const auto toolTipShown = [&](const QString &name) {
            // A tooltip has no text format setting: Qt guesses from the content. Plain text is
            // returned unchanged, and markup is parsed as Qt would parse it. Escaped text comes
            // back as the original string, while unescaped tags are consumed by the parser and the
            // comparison fails.
            const QString tip = f.find(name)->toolTip();
            if (!Qt::mightBeRichText(tip))
                return tip;
            QTextDocument document;
            document.setHtml(tip);
            return document.toPlainText();
        };
        // The same string goes in as the error, the detail and the preview, and further down as a
        // track name, so one value covers the different routes into the window.
        const QString html = u"<img src=\"/dev/zero\"><b>x</b>"_s;
        MenuBarSnapshot snapshot = f.snapshot(AppState::spotifyUnreachable(html));
        snapshot.detail = html;
        snapshot.renderedStatus = html;
        f.window->render(snapshot);
        QCOMPARE(f.text(u"detail"_s), html);
        QCOMPARE(f.text(u"preview"_s), html);
        QCOMPARE(toolTipShown(u"preview"_s), html);

        TrackPresence paused = dreams;
        paused.trackName = html;
        paused.isPlaying = false;
        snapshot.presence = paused;
        snapshot.renderedStatus.reset();
        f.window->render(snapshot);
        QCOMPARE(f.text(u"pausedLine"_s), u"Paused \u2014 "_s + html);
        QCOMPARE(toolTipShown(u"pausedLine"_s), u"Paused \u2014 "_s + html);

        // Covers hidden labels too. A QLabel starts out guessing its format, so a new label whose
        // format nobody set to plain text fails here, whatever it shows at the time.
        for (const QLabel *label : f.window->findChildren<QLabel *>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName() + u": "_s + label->text()));
    }

    void theConnectionRowIsForTheWebAPIOnly()
    {
        WindowFixture f;
        // No render call follows. The window has to react to the settings change itself, and at
        // once, since the checks run without a return to the event loop.
        f.environment->settings().setSourceKind(PresenceSourceKind::spotifyLocal);
        QVERIFY(!f.shown(u"connectionRow"_s));
        QCOMPARE(f.find<QComboBox>(u"sourcePicker"_s)->currentText(), u"Local Spotify app"_s);
        // Index 0 is the Web API entry. Setting it from code emits currentIndexChanged but not
        // activated, so the window has to listen for the former to pass the choice on to the
        // settings.
        f.find<QComboBox>(u"sourcePicker"_s)->setCurrentIndex(0);
        QCOMPARE(f.environment->settings().sourceKind(), PresenceSourceKind::spotifyWebAPI);
        QVERIFY(f.shown(u"connectionRow"_s));
        QVERIFY(f.shown(u"connectButton"_s));
        QVERIFY(!f.shown(u"disconnectButton"_s));
        QVERIFY(f.find<QPushButton>(u"connectButton"_s)->isEnabled());
    }

    void withoutAClientIDConnectAndSyncAreOff()
    {
        WindowFixture f("");
        f.environment->settings().setSourceKind(PresenceSourceKind::spotifyWebAPI);
        QVERIFY(f.shown(u"configurationProblem"_s));
        QVERIFY(f.text(u"configurationProblem"_s).startsWith(u"No Spotify client ID is configured."_s));
        QVERIFY(!f.find<QPushButton>(u"connectButton"_s)->isEnabled());
        QVERIFY(!f.find<QCheckBox>(u"syncSwitch"_s)->isEnabled());
        // The local app needs no client ID, so changing the source is enough to make the switch
        // usable again.
        f.environment->settings().setSourceKind(PresenceSourceKind::spotifyLocal);
        QVERIFY(f.find<QCheckBox>(u"syncSwitch"_s)->isEnabled());
    }

    void aFailedConnectShowsItsErrorUnderTheRow()
    {
        QTcpServer squatter; // the sign-in's port is taken, so connecting fails at once
        // Listening can fail because another program already holds the port. Connecting still has
        // to fail then, but the wording of the error is left unchecked.
        const bool squatting = squatter.listen(QHostAddress::LocalHost, 8888);
        WindowFixture f;
        f.environment->settings().setSourceKind(PresenceSourceKind::spotifyWebAPI);
        QVERIFY(!f.shown(u"connectionError"_s));
        // The click needs an enabled button, which the fixture's default client ID provides; a
        // disabled button would ignore it.
        QTest::mouseClick(f.find<QPushButton>(u"connectButton"_s), Qt::LeftButton);
        // The error reaches the window through the event loop, so this keeps processing events
        // until the label shows or the time runs out.
        QTRY_VERIFY(f.shown(u"connectionError"_s));
        if (squatting)
            QVERIFY(f.text(u"connectionError"_s).startsWith(u"Port 8888 is already in use"_s));
        QVERIFY(f.find<QPushButton>(u"connectButton"_s)->isEnabled());
        QCOMPARE(f.find<QPushButton>(u"connectButton"_s)->text(), u"Connect Spotify\u2026"_s);
        QVERIFY(!f.environment->spotifyAccount().isConnected());
    }

    void theAccountRowFollowsTheChosenTarget()
    {
        // Cleared before the fixture, so that the environment is made without a Microsoft client
        // ID whatever the shell has set.
        qunsetenv("BREVITO_MICROSOFT_CLIENT_ID");
        WindowFixture f;
        auto *picker = f.find<QComboBox>(u"targetPicker"_s);
        QCOMPARE(picker->currentText(), u"Teams app"_s);
        QVERIFY(!f.shown(u"microsoftConnectionRow"_s));
        // Looked up by its text, so the order of entries does not matter. A missing entry gives
        // -1, which clears the selection, and the next check fails.
        picker->setCurrentIndex(picker->findText(u"Microsoft 365 account"_s));
        QCOMPARE(f.environment->settings().statusTarget(), StatusTargetKind::microsoft365);
        QVERIFY(f.shown(u"microsoftConnectionRow"_s));
        QCOMPARE(f.find<QPushButton>(u"microsoftConnectButton"_s)->text(), u"Connect Microsoft 365\u2026"_s);
        // Nothing is configured to sign in with, and the window says so.
        QVERIFY(!f.find<QPushButton>(u"microsoftConnectButton"_s)->isEnabled());
        QVERIFY(f.shown(u"microsoftProblem"_s));
        QVERIFY(f.text(u"microsoftProblem"_s).startsWith(u"No Microsoft client ID is configured."_s));
    }

    // A sign-in the secret store could not keep is not passed off as a lasting connection.
    void aSignInThatCannotBeKeptSaysSo()
    {
        // Declared before the fixture so that the configuration is in place when the environment
        // is made and lasts until it is gone.
        MicrosoftConfigured microsoft;
        WindowFixture f;
        FakeBrowser browser(f.sim.desktop);
        // Both ways of writing an item fail, so the sign-in cannot be stored whether an entry
        // exists or not. The number has to turn up again in the note below.
        for (const auto operation : {InMemorySecureItems::Operation::add, InMemorySecureItems::Operation::update})
            f.sim.secureItems.failWith(operation, -61);
        f.environment->settings().setStatusTarget(StatusTargetKind::microsoft365);
        QTest::mouseClick(f.find<QPushButton>(u"microsoftConnectButton"_s), Qt::LeftButton);
        // The Disconnect button marks a finished sign-in. It has to appear although storing
        // failed, since the connection works for this session.
        QVERIFY(CoordinatorFixture::runUntil([&] { return f.shown(u"microsoftDisconnectButton"_s); }));
        QVERIFY(f.shown(u"microsoftNotKept"_s));
        QVERIFY2(f.text(u"microsoftNotKept"_s)
                     .startsWith(u"Connected for this session only: the Keychain could not keep the sign-in (Keychain "
                                 u"error -61"_s),
                 qPrintable(f.text(u"microsoftNotKept"_s)));
        QVERIFY(!f.shown(u"notKept"_s));

        // Kept at the next sign-in: the note goes.
        f.sim.secureItems.failWith(InMemorySecureItems::Operation::add, SecureItemStore::success);
        f.sim.secureItems.failWith(InMemorySecureItems::Operation::update, SecureItemStore::success);
        // The wait below looks for the Disconnect button again. It proves a new sign-in because
        // this click takes the button away first.
        QTest::mouseClick(f.find<QPushButton>(u"microsoftDisconnectButton"_s), Qt::LeftButton);
        QTest::mouseClick(f.find<QPushButton>(u"microsoftConnectButton"_s), Qt::LeftButton);
        QVERIFY(CoordinatorFixture::runUntil([&] { return f.shown(u"microsoftDisconnectButton"_s); }));
        QVERIFY(!f.shown(u"microsoftNotKept"_s));
    }

    // Without a browser the sign-in fails at once; a sign-in left in the browser can be cancelled.
    void theBrowserWaitEndsAtOnceOrOnCancel()
    {
        MicrosoftConfigured microsoft;
        WindowFixture f;
        f.environment->settings().setStatusTarget(StatusTargetKind::microsoft365);
        auto *connect = f.find<QPushButton>(u"microsoftConnectButton"_s);
        QVERIFY(!f.shown(u"microsoftCancelButton"_s));

        // The desktop refuses to open the address, so the failure is known without waiting for an
        // answer from the browser.
        f.sim.desktop.setOpensURLs(false);
        QTest::mouseClick(connect, Qt::LeftButton);
        QVERIFY(CoordinatorFixture::runUntil([&] { return f.shown(u"microsoftConnectionError"_s); }));
        QCOMPARE(f.text(u"microsoftConnectionError"_s),
                 u"Brevito could not open a web browser for the Microsoft sign-in. Set a default browser, then try "
                 u"again."_s);
        QVERIFY(connect->isEnabled());

        f.sim.desktop.setOpensURLs(true);
        FakeBrowser browser(f.sim.desktop);
        // The browser accepts the address and does nothing with it, which leaves the sign-in
        // waiting until the user cancels.
        browser.setIgnoresURLs(true);
        QTest::mouseClick(connect, Qt::LeftButton);
        // Checked straight after the click: the window has to switch to its waiting look at once,
        // with Connect off, and drop the error of the previous attempt.
        QVERIFY(f.shown(u"microsoftCancelButton"_s));
        QVERIFY(!connect->isEnabled());
        QVERIFY(!f.shown(u"microsoftConnectionError"_s));
        QTest::mouseClick(f.find<QPushButton>(u"microsoftCancelButton"_s), Qt::LeftButton);
        QVERIFY(CoordinatorFixture::runUntil([&] { return connect->isEnabled(); }));
        QVERIFY(!f.shown(u"microsoftCancelButton"_s));
        // Cancelling is the user's own choice, so it returns to the starting look without an error
        // message.
        QVERIFY(!f.shown(u"microsoftConnectionError"_s));
        QVERIFY(!f.environment->microsoftAccount().isConnected());
    }

    // The sections take the height their wrapped text needs, up to the limit, and give it back.
    void theWindowFitsItsContent()
    {
        WindowFixture f;
        auto *scroll = f.window->findChild<QScrollArea *>();
        // Layout changes are carried out through events, so these are processed before the scroll
        // bar is read. A maximum of 0 means that everything fits without scrolling.
        const auto settled = [&] {
            QCoreApplication::processEvents();
            return scroll->verticalScrollBar()->maximum();
        };
        QCOMPARE(settled(), 0);
        const int plain = scroll->height();

        f.window->setNotice(QString(u"A note that wraps over several lines of the window. "_s).repeated(3));
        QCOMPARE(settled(), 0);
        QVERIFY(scroll->height() > plain);

        f.window->setNotice(QString(u"A note far too long for any window. "_s).repeated(60));
        // Read before events are processed, so the limit has to hold as soon as setNotice returns.
        // The text has 60 times 36 characters, 2160 in all, and the remainder has to be reached by
        // scrolling.
        QCOMPARE(scroll->height(), MenuBarWindow::maximumSectionsHeight);
        QVERIFY(settled() > 0);

        f.window->setNotice(std::nullopt);
        QCOMPARE(settled(), 0);
        // The exact starting height is expected: a section that grew but did not shrink again
        // would leave a gap.
        QCOMPARE(scroll->height(), plain);
    }

    void theSyncSwitchDrivesTheCoordinator()
    {
        WindowFixture f;
        f.environment->settings().setSourceKind(PresenceSourceKind::spotifyLocal);
        QVERIFY(!f.find<QCheckBox>(u"syncSwitch"_s)->isChecked());
        f.find<QCheckBox>(u"syncSwitch"_s)->click();
        // The switch has to change both the running coordinator and the stored setting; either one
        // alone would let them disagree after a restart.
        QVERIFY(f.environment->coordinator().isEnabled());
        QVERIFY(f.environment->settings().syncEnabled());
        f.find<QCheckBox>(u"syncSwitch"_s)->click();
        QVERIFY(!f.environment->coordinator().isEnabled());
        // Switching off can leave a step under way. Waiting for it keeps the fixture from being
        // torn down in the middle of that work.
        QVERIFY(CoordinatorFixture::runUntil([&] { return !f.environment->coordinator().isBusy(); }));
    }

    void warningsAndLaunchAtLogin()
    {
        WindowFixture f;
        MenuBarSnapshot snapshot = f.snapshot(AppState::of(AppState::Kind::syncing));
        snapshot.warnings = {u"first warning"_s, u"second warning"_s};
        snapshot.loginItemSupported = false;
        f.window->render(snapshot);
        // The warning labels share one object name, so find would give just one of them.
        // Collecting them all also checks their number and order.
        QStringList shown;
        for (const QLabel *label : f.window->findChildren<QLabel *>(u"warning"_s))
            shown << label->text();
        QCOMPARE(shown, (QStringList{u"first warning"_s, u"second warning"_s}));
        QVERIFY(!f.shown(u"launchAtLogin"_s));

        // Unlike render with an altered snapshot, refresh reads the environment again, so the
        // loginItemSupported value forced above is gone.
        f.window->refresh(); // the simulated desktop supports login items
        QVERIFY(f.shown(u"launchAtLogin"_s));
        f.find<QCheckBox>(u"launchAtLogin"_s)->click();
        QVERIFY(f.environment->loginItem().isEnabled());
        QVERIFY(f.find<QCheckBox>(u"launchAtLogin"_s)->isChecked());
    }

    // "Connect your account instead" is no advice once the connected account, or Teams in the browser, sets the status.
    void theTeamsAppNoticeGoesOnceTheAccountIsConnected()
    {
        WindowFixture f;
        const QString teamsApp = u"The Teams app cannot be driven here."_s;
        f.window->setTeamsAppNotice(teamsApp);
        f.window->setNotice(u"No tray."_s);
        MenuBarSnapshot snapshot = f.snapshot(AppState::of(AppState::Kind::ready));
        snapshot.statusTarget = StatusTargetKind::microsoft365;
        f.window->render(snapshot);
        // The account is chosen but not yet connected, so the advice still applies. The Teams
        // notice comes first, a blank line separates the two, and each can be present without the
        // other.
        QCOMPARE(f.text(u"notice"_s), teamsApp + u"\n\nNo tray."_s);

        snapshot.microsoftConnected = true;
        f.window->render(snapshot);
        QCOMPARE(f.text(u"notice"_s), u"No tray."_s);
        // No render call is needed: changing a notice works the text out again from the last
        // rendered snapshot, where the account is connected.
        f.window->setNotice(std::nullopt);
        QVERIFY(!f.shown(u"notice"_s));

        // microsoftConnected is still true here. A connected account silences the notice while it
        // is the target, not when the Teams app is chosen again.
        snapshot.statusTarget = StatusTargetKind::teamsApp;
        f.window->render(snapshot);
        QCOMPARE(f.text(u"notice"_s), teamsApp);

        snapshot.statusTarget = StatusTargetKind::teamsBrowser;
        f.window->render(snapshot);
        QVERIFY(!f.shown(u"notice"_s));
    }
};

// The widgets need the full QApplication that this macro creates. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MenuBarWindowTest)
#include "tst_menubarwindow.moc"
