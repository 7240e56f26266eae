// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/BrevitoApplication.h"

#include "app/MenuBarWindow.h"
#include "app/OnboardingWindowController.h"
#include "app/SettingsWindow.h"
#include "app/StateIcons.h"
#include "app/StateShown.h"
#include "app/TrayMenu.h"
#include "app/TrayWatch.h"
#include "app/TrayWindowPlacement.h"
#include "core/app/AppEnvironment.h"
#include "core/app/OnboardingPolicy.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/log/AppIdentity.h"
#include "core/log/Log.h"
#include "core/platform/Clock.h"
#include "core/settings/AppSettings.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsProcesses.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QSystemTrayIcon>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Ties the environment to what the user sees: a tray icon or, without a tray, a plain window, plus
// the setup and settings windows. launch chooses between icon and window, publishes the
// environment and starts a delayed check that may open setup. State changes flow from the
// coordinator to the icon, and clicks flow back through toggleWindow or showWindow. The main
// window takes its shape and notices when it is first made, so m_tray and m_noTrayNotice must be
// settled before window() is called.
BrevitoApplication::BrevitoApplication(const Platform &platform, std::optional<QString> desktopNotice,
                                       std::optional<MediaPlayerPreference> players, QObject *parent)
    : QObject(parent), m_environment(std::make_unique<AppEnvironment>(platform)), m_players(std::move(players)),
      m_teamsAppNotice(std::move(desktopNotice))
{
    m_onboarding = std::make_unique<OnboardingWindowController>();
}

// Asks a setup check that is still sleeping to end instead of going on with this object.
BrevitoApplication::~BrevitoApplication() { m_stop.request_stop(); }

void BrevitoApplication::nameTheProcess(const QString &version)
{
    QApplication::setApplicationName(u"Brevito"_s);
    QApplication::setApplicationVersion(version);
    // Desktops find the installed entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(AppIdentity::bundleIdentifier());
}

void BrevitoApplication::launch()
{
    // Only the tray keeps the program alive; closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    const Platform &platform = m_environment->platform();
    const auto yesNo = [](bool value) { return value ? u"true"_s : u"false"_s; };
    Log::app().info(u"Brevito started \u2014 accessibility granted: %1, Teams running: %2"_s.arg(
        yesNo(TeamsAccessibility::hasAccessibilityPermission(platform.accessibility)),
        yesNo(TeamsProcesses::runningApp(platform.workspace).has_value())));

    if (TrayWatch::trayIsThere()) {
        showTrayIcon();
    } else {
        // This must be set before window() is called below, because the notice is handed over only
        // when the window is made.
        m_noTrayNotice = u"This desktop has no system tray, so Brevito shows its window here. "
                         u"Closing it leaves Brevito running: start Brevito again to bring the window back, "
                         u"or quit with the Quit button."_s;
        window().show();
        // A panel slower than autostart at login: the icon moves there when it comes.
        m_trayWatch = new TrayWatch(this);
        connect(m_trayWatch, &TrayWatch::appeared, this, &BrevitoApplication::moveToTheTray);
        m_trayWatch->watch();
    }
    // runSetupCheck waits for this pointer, so it is set only once the icon or the window is up.
    m_published = m_environment.get();

    // The returned task is not awaited: the check runs to its first sleep, and launch then returns
    // to the caller.
    runSetupCheck();
}

void BrevitoApplication::showTrayIcon()
{
    m_tray = new QSystemTrayIcon(this);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons are ignored, among them the context click, which belongs to the menu set
        // below.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            toggleWindow();
    });
    connect(&m_environment->coordinator(), &PresenceCoordinator::stateChanged, this,
            &BrevitoApplication::updateTrayIcon);
    connect(&m_environment->settings(), &AppSettings::statusTargetChanged, this, &BrevitoApplication::updateTrayIcon);
    // Kept in a member because QSystemTrayIcon does not take ownership of its context menu.
    m_trayMenu = std::make_unique<TrayMenu>(m_environment->coordinator());
    connect(m_trayMenu.get(), &TrayMenu::openRequested, this, &BrevitoApplication::showWindow);
    connect(m_trayMenu.get(), &TrayMenu::settingsRequested, this, &BrevitoApplication::showSettings);
    connect(m_trayMenu.get(), &TrayMenu::quitRequested, qApp, &QCoreApplication::quit);
    m_tray->setContextMenu(m_trayMenu.get());
    // The icon image is set before the tray icon is shown, so it never appears blank.
    updateTrayIcon();
    m_tray->show();
}

void BrevitoApplication::moveToTheTray()
{
    Log::app().info(u"a system tray appeared; Brevito now lives in it"_s);
    m_noTrayNotice.reset();
    // The window was a window of its own; beside the icon it is a popup, made afresh.
    m_window.reset();
    // This runs inside the watch's own signal, so deleting it directly would destroy the sender
    // while it is still emitting.
    m_trayWatch->deleteLater();
    m_trayWatch = nullptr;
    // The old window is already gone, so the next call of window() sees m_tray and builds the
    // popup form where that applies.
    showTrayIcon();
}

QCoro::Task<> BrevitoApplication::runSetupCheck()
{
    // The coroutine can outlast this object, so after each sleep this pointer is tested before any
    // member is read.
    QPointer<BrevitoApplication> self(this);
    Clock &clock = m_environment->platform().clock;
    const std::stop_token stop = m_stop.get_token();
    // The budget runs from 20 down to 0, which gives 21 looks 0.3 seconds apart, or about 6.3
    // seconds before giving up.
    for (int budget = setupCheckRetries;; --budget) {
        auto slept = clock.sleepAsync(setupCheckDelay, stop);
        co_await slept;
        if (!self || stop.stop_requested())
            co_return;
        if (m_published)
            break;
        if (budget < 1) {
            Log::app().error(u"setup could not be shown: the app environment never became available"_s);
            co_return;
        }
    }
    m_environment->performStartupChecks();
    // The account target needs no Accessibility permission; the setup window has nothing to ask for then.
    const AppSettings &settings = m_environment->settings();
    // With the Microsoft 365 target the permission is not even queried, because the left side
    // already settles the answer.
    const bool targetHasWhatItNeeds = settings.statusTarget() == StatusTargetKind::microsoft365
        || TeamsAccessibility::hasAccessibilityPermission(m_environment->platform().accessibility);
    const auto decision = OnboardingPolicy::decide(settings.hasCompletedOnboarding(), targetHasWhatItNeeds);
    Log::app().info(u"setup check: "_s + decision.logDescription());
    if (decision.shouldShow())
        showSetup();
}

MenuBarWindow &BrevitoApplication::window()
{
    if (m_window)
        return *m_window;
    m_window = std::make_unique<MenuBarWindow>(*m_environment);
    connect(m_window.get(), &MenuBarWindow::setupRequested, this, &BrevitoApplication::showSetup);
    connect(m_window.get(), &MenuBarWindow::settingsRequested, this, &BrevitoApplication::showSettings);
    connect(m_window.get(), &MenuBarWindow::quitRequested, qApp, &QCoreApplication::quit);
    // Beside a tray icon on X11 it is a small frameless tool window, without a
    // taskbar entry and without a grab, that closes when it loses the focus.
    // On Wayland, and without a tray, it is a window of its own.
    const bool popup = m_tray && !onWayland();
    // The flags are set before the first show, since changing them on a visible widget hides it.
    m_window->setWindowFlags(popup ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint : Qt::Window);
    m_window->setClosesWhenInactive(popup);
    m_window->setNotice(m_noTrayNotice);
    m_window->setTeamsAppNotice(m_teamsAppNotice);
    return *m_window;
}

void BrevitoApplication::showSetup() { m_onboarding->show(*m_environment); }

void BrevitoApplication::showSettings() { settingsWindow().present(); }

SettingsWindow &BrevitoApplication::settingsWindow()
{
    // Later calls return the same window, so anything it holds survives being closed and reopened.
    if (!m_settings)
        m_settings = std::make_unique<SettingsWindow>(*m_environment, m_players);
    return *m_settings;
}

void BrevitoApplication::bringForward(const QString &activationToken)
{
    Log::app().info(u"another launch asked for Brevito; bringing its window forward"_s);
    // The token has to be in place before showWindow activates anything.
    useActivationToken(activationToken);
    showWindow();
}

void BrevitoApplication::useActivationToken(const QString &token)
{
    // Qt's Wayland client activates the next window with the token in this variable, once.
    if (!token.isEmpty() && onWayland())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}

void BrevitoApplication::showWindow()
{
    // A hidden window with a tray goes through toggleWindow, which also works out its place beside
    // the icon. A visible one is only raised, since toggling would hide it.
    if (m_tray && !window().isVisible()) {
        toggleWindow();
        return;
    }
    window().show();
    window().raise();
    window().activateWindow();
}

void BrevitoApplication::updateTrayIcon()
{
    const AppState &state = m_environment->coordinator().state();
    const StateShown shown = StateShown::of(state, std::nullopt, m_environment->settings().statusTarget());
    // The severity starts empty, which differs from every value, so the first call always sets the
    // icon. Later calls redraw it only on a change, although the tooltip may change more often
    // with the title.
    if (m_traySeverity != shown.severity) {
        m_traySeverity = shown.severity;
        m_tray->setIcon(StateIcons::trayIcon(shown.severity));
    }
    const QString toolTip = u"Brevito \u2014 "_s + shown.title;
    if (m_tray->toolTip() != toolTip)
        m_tray->setToolTip(toolTip);
}

void BrevitoApplication::toggleWindow()
{
    MenuBarWindow &window = this->window();
    if (window.isVisible()) {
        window.hide();
        return;
    }
    // The click on the icon took the focus from the open window, which closed: that click closes it.
    if (window.closedByFocusLossWithin(closingClickMilliseconds))
        return;
    // The size must be final here, because the placement is calculated from it.
    window.adjustSize();
    const QPoint pointer = QCursor::pos();
    // Not every desktop reports where the icon is. The rectangle is then invalid, and the pointer,
    // which has just clicked the icon, picks the screen instead.
    const QRect icon = m_tray->geometry();
    const QScreen *screen = QGuiApplication::screenAt(icon.isValid() ? icon.center() : pointer);
    // screenAt returns null for a point outside all screens.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const auto placement =
        TrayWindowPlacement::decide(onWayland(), icon, pointer, screen->availableGeometry(), window.size());
    // Without a position the window is not moved, and the window system decides where it goes.
    if (placement.topLeft)
        window.move(*placement.topLeft);
    window.show();
    window.raise();
    window.activateWindow();
}

// The prefix test also covers variants such as "wayland-egl"; X11 sessions normally report "xcb".
bool BrevitoApplication::onWayland() { return QGuiApplication::platformName().startsWith(u"wayland"_s); }

} // namespace brevito
