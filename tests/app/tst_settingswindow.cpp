// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/PermissionsTab.h"
#include "app/SettingsWindow.h"
#include "core/app/AppEnvironment.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/settings/AppSettings.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextCursor>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the settings window over a simulated platform and checks both directions: a changed
// widget must reach the stored settings, and a setting changed in code must show in the widgets.
// Most tests build a SettingsFixture, which starts an AppEnvironment on SimPlatform and shows the
// window, then look widgets up by object name. The player test builds its window by hand because
// it has to pass a MediaPlayerPreference. Stored values are read through AppSettings or straight
// from sim.defaults.
struct SettingsFixture {
    LogCapture log;
    SimPlatform sim;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<SettingsWindow> window;

    SettingsFixture()
    {
        environment = std::make_unique<AppEnvironment>(sim.platform());
        window = std::make_unique<SettingsWindow>(*environment);
        window->show();
    }
    // The window was built on a reference to the environment, so it goes first, and the
    // environment goes before the sim it was built from.
    ~SettingsFixture()
    {
        window.reset();
        environment.reset();
    }
    AppSettings &settings() const { return environment->settings(); }
    // Searches all tabs, also hidden ones, and gives null when no child of type T has the name.
    // shown() and text() use the result at once, so their names must exist.
    template <typename T = QWidget> T *find(const QString &name) const { return window->findChild<T *>(name); }
    // Asks whether the widget would be visible if the window were. A page of a tab that is not
    // current is hidden, so a test must switch to the tab before it asks.
    bool shown(const QString &name) const { return find(name)->isVisibleTo(window.get()); }
    QString text(const QString &name) const { return find<QLabel>(name)->text(); }
};

} // namespace

// Qt Test runs each private slot as a test of its own. The slots build their own objects, so what
// can pass from one to the next is process-wide, such as environment variables.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where the desktop has several players, the settings offer them and store the one chosen.
    void thePreferredPlayerIsChosenAmongThoseThere()
    {
        LogCapture log;
        SimPlatform sim;
        AppEnvironment environment(sim.platform());
        environment.settings().setSourceKind(PresenceSourceKind::spotifyLocal);
        QStringList there{u"org.mpris.MediaPlayer2.mpv.instance42"_s, u"org.mpris.MediaPlayer2.vlc"_s};
        QString preferred = u"org.mpris.MediaPlayer2.spotify"_s;
        SettingsWindow window(environment,
                              MediaPlayerPreference{[&] { return there; }, [&] { return preferred; },
                                                    [&](const QString &player) { preferred = player; }});
        window.show();
        auto *picker = window.findChild<QComboBox *>(u"playerPicker"_s);
        QStringList offered;
        for (int i = 0; i < picker->count(); ++i)
            offered << picker->itemText(i);
        // The first entry stands for no preference, then come the running players without their
        // common prefix. The preferred player is not among them, so it is added last and marked,
        // which keeps the stored choice in sight.
        QCOMPARE(offered,
                 (QStringList{u"Whichever is playing"_s, u"mpv.instance42"_s, u"vlc"_s, u"spotify (not running)"_s}));
        QCOMPARE(picker->currentText(), u"spotify (not running)"_s);

        picker->setCurrentIndex(2);
        // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the test
        // emits it. Index 2 is vlc, since index 0 is no player.
        Q_EMIT picker->activated(2);
        QCOMPARE(preferred, u"org.mpris.MediaPlayer2.vlc"_s);
        Q_EMIT picker->activated(0);
        QCOMPARE(preferred, QString());

        // Read again when the tab shows: a player that came meanwhile is offered.
        there << u"org.mpris.MediaPlayer2.spotify"_s;
        window.hide();
        window.show();
        // One entry for no preference plus three running players: spotify is now listed as running
        // and needs no marked entry of its own.
        QCOMPARE(picker->count(), 4);
        QCOMPARE(picker->currentText(), u"Whichever is playing"_s);
        // Only the local source reads a player.
        environment.settings().setSourceKind(PresenceSourceKind::spotifyWebAPI);
        QVERIFY(!picker->isEnabled());
        // The fixture passes no MediaPlayerPreference, and then the picker is absent, not merely
        // disabled.
        QVERIFY(!SettingsFixture().find<QComboBox>(u"playerPicker"_s));
    }

    void fourTabsAtTheirSize()
    {
        SettingsFixture f;
        QCOMPARE(f.window->size(), QSize(520, 430));
        QStringList tabs;
        for (int i = 0; i < f.window->count(); ++i)
            tabs << f.window->tabText(i);
        QCOMPARE(tabs, (QStringList{u"General"_s, u"Status"_s, u"Permissions"_s, u"Diagnostics"_s}));
    }

    void generalControlsStoreAtOnce()
    {
        SettingsFixture f;
        f.find<QSlider>(u"debounce"_s)->setValue(12);
        // Read from the store itself, so a value that stayed in the widget or in AppSettings would
        // not pass.
        QCOMPARE(f.sim.defaults.number(u"debounceSeconds"_s), std::optional(12.0));
        QCOMPARE(f.text(u"debounceValue"_s), u"12s"_s);

        auto *clearAfter = f.find<QComboBox>(u"clearAfter"_s);
        QStringList options;
        for (int i = 0; i < clearAfter->count(); ++i)
            options << clearAfter->itemText(i);
        QCOMPARE(options, (QStringList{u"Never"_s, u"Today"_s, u"1 hour"_s, u"4 hours"_s, u"This week"_s}));
        clearAfter->setCurrentText(u"4 hours"_s);
        QCOMPARE(f.settings().clearAfter(), u"4 hours"_s);

        auto *pauseGrace = f.find<QComboBox>(u"pauseGrace"_s);
        pauseGrace->setCurrentIndex(0);
        QCOMPARE(f.settings().pauseGrace(), 30.0);
        f.settings().setPauseGrace(42); // not one of the choices
        // An unlisted value leaves nothing selected, so the box does not claim a choice that is
        // not in force.
        QCOMPARE(pauseGrace->currentIndex(), -1);

        f.find<QComboBox>(u"musicSource"_s)->setCurrentIndex(1);
        QCOMPARE(f.settings().sourceKind(), PresenceSourceKind::spotifyLocal);
        QCOMPARE(f.text(u"sourceSummary"_s), PresenceSourceKinds::summary(PresenceSourceKind::spotifyLocal));
    }

    // Entered IDs are stored at once; each field says what is in use now and where it came from.
    void appRegistrationsAreEnteredHere()
    {
        qunsetenv("SPOTIFY_CLIENT_ID");
        qputenv("BREVITO_MICROSOFT_CLIENT_ID", "from-environment");
        SettingsFixture f;
        // The value was taken while the fixture was built, so the labels below still show it.
        // Removing the variable before the first QCOMPARE matters, because a failed comparison
        // returns from the slot and would leave it set for later tests.
        qunsetenv("BREVITO_MICROSOFT_CLIENT_ID");
        QCOMPARE(f.text(u"microsoftClientIDFieldInUse"_s),
                 u"In use: from-environment, from BREVITO_MICROSOFT_CLIENT_ID in the environment."_s);
        QCOMPARE(f.text(u"spotifyClientIDFieldInUse"_s), u"None is in use."_s);
        QCOMPARE(f.text(u"microsoftTenantFieldInUse"_s), u"In use: organizations, built into this copy of Brevito."_s);

        auto *spotify = f.find<QLineEdit>(u"spotifyClientIDField"_s);
        spotify->setText(u" 0123abcd "_s);
        // setText does not emit editingFinished, which is what stores the entry. The blanks around
        // the ID are dropped on the way.
        Q_EMIT spotify->editingFinished();
        QCOMPARE(f.sim.defaults.string(u"spotifyClientID"_s), std::optional(u"0123abcd"_s));
        QCOMPARE(f.settings().enteredRegistration(AppSettings::Registration::spotifyClientID), u"0123abcd"_s);
    }

    void thePreviewFollowsTheTemplate()
    {
        SettingsFixture f;
        f.window->setCurrentIndex(1);
        auto *editor = f.find<QPlainTextEdit>(u"template"_s);
        editor->setPlainText(QString());
        QCOMPARE(f.settings().statusTemplate().raw(), QString());
        QCOMPARE(f.text(u"preview"_s), u"\u2014"_s);
        QCOMPARE(f.text(u"characterCount"_s), u"0 of 280 characters"_s);
        QVERIFY(!f.shown(u"planeNotice"_s));

        // U+1F3B5 lies above U+FFFF, outside the basic plane, and that brings up the notice; the
        // same template without it hides the notice again.
        editor->setPlainText(u"\U0001F3B5 {track}"_s);
        QVERIFY(f.shown(u"planeNotice"_s));
        editor->setPlainText(u"{track}"_s);
        QVERIFY(!f.shown(u"planeNotice"_s));

        QTest::mouseClick(f.find<QPushButton>(u"resetTemplate"_s), Qt::LeftButton);
        QCOMPARE(f.settings().statusTemplate().raw(), StatusTemplate::defaultTemplate());
        QCOMPARE(editor->toPlainText(), StatusTemplate::defaultTemplate());
    }

    // While the template is edited, the text it makes and its length are in view, unscrolled.
    void thePreviewStaysInViewWhileEditing()
    {
        SettingsFixture f;
        f.window->setCurrentIndex(1);
        // Lets pending layout and scrolling finish, so that the positions read below are final.
        QCoreApplication::processEvents();
        auto *area = qobject_cast<QScrollArea *>(f.window->currentWidget());
        QVERIFY(area);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        for (const QString &name : {u"template"_s, u"preview"_s, u"characterCount"_s}) {
            const QWidget *part = f.find(name);
            // In viewport coordinates, a part scrolled away or cut off falls partly outside the
            // viewport's rectangle, and contains() then fails.
            const QRect where(part->mapTo(area->viewport(), QPoint(0, 0)), part->size());
            QVERIFY2(area->viewport()->rect().contains(where), qPrintable(name));
        }
    }

    // The template is one line: Tab moves on, Return adds nothing, a pasted break becomes a blank.
    void theTemplateStaysOneLine()
    {
        SettingsFixture f;
        f.window->setCurrentIndex(1);
        auto *editor = f.find<QPlainTextEdit>(u"template"_s);
        editor->setFocus();
        // At the end of the text, a Return or Tab that was taken as input would lengthen the
        // template and fail the comparison.
        editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(f.settings().statusTemplate().raw(), StatusTemplate::defaultTemplate());

        editor->setPlainText(u"{track}\n\tby {artists}"_s);
        // Line break and tab each become one blank and are not merged, hence the two blanks before
        // "by".
        QCOMPARE(f.settings().statusTemplate().raw(), u"{track}  by {artists}"_s);
        QCOMPARE(editor->toPlainText(), u"{track}  by {artists}"_s);
    }

    void maskingOffShowsTheWordsAndWarns()
    {
        SettingsFixture f;
        f.window->setCurrentIndex(1);
        // Set explicitly, so that the click below turns masking off whatever the default is.
        f.settings().setMaskProfanity(true);
        const QString masked = f.text(u"example"_s);
        QVERIFY(!f.shown(u"explicitWarning"_s));
        f.find<QCheckBox>(u"maskProfanity"_s)->click();
        QVERIFY(!f.settings().maskProfanity());
        QVERIFY(f.shown(u"explicitWarning"_s));
        QCOMPARE(f.text(u"example"_s),
                 StatusTemplate(StatusTemplate::defaultTemplate())
                     .render(StatusTemplate::profanityPreviewPresence(), 280, false));
        // Guards the test itself: if the example held no word to mask, both texts would be equal
        // and the check above would prove nothing.
        QVERIFY(f.text(u"example"_s) != masked);
    }

    void permissionsFollowTheSourceAndTheAccount()
    {
        SettingsFixture f;
        f.window->setCurrentIndex(2);
        f.settings().setSourceKind(PresenceSourceKind::spotifyLocal);
        QCOMPARE(f.text(u"automationRequired"_s), u"Yes"_s);
        f.settings().setSourceKind(PresenceSourceKind::spotifyWebAPI);
        QCOMPARE(f.text(u"automationRequired"_s), u"No"_s);
        QCOMPARE(f.text(u"connection"_s), u"Not connected"_s);
        QVERIFY(!f.shown(u"disconnectSpotify"_s));

        QCOMPARE(f.text(u"accessibilityStatus"_s), u"Granted"_s);
        f.sim.desktop.setTrusted(false);
        // Called directly so that the test need not wait for the timer.
        f.window->findChild<PermissionsTab *>()->recheck(); // what the two-second timer does
        QCOMPARE(f.text(u"accessibilityStatus"_s), u"Not granted"_s);
        QVERIFY(f.shown(u"openAccessibility"_s));
    }

    // No simulated Teams is set up here, so the labels show what they say when nothing is
    // installed, verified or running.
    void diagnosticsShowTeamsAndTheSelfTest()
    {
        SettingsFixture f;
        QCOMPARE(f.text(u"installedVersion"_s), u"not installed"_s);
        QCOMPARE(f.text(u"verifiedVersion"_s), u"never"_s);
        QCOMPARE(f.text(u"health"_s), u"notRunning"_s);
        QCOMPARE(f.find<QPushButton>(u"runSelfTest"_s)->text(), u"Run self-test"_s);
    }
};

// The tests create widgets, so they need the QApplication that this macro sets up.
QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"
