// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app/MediaPlayerPreference.h"
#include "core/coordinator/AppState.h"
#include "core/platform/Platform.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <stop_token>

class QSystemTrayIcon;

namespace brevito {

class AppEnvironment;
class MenuBarWindow;
class OnboardingWindowController;
class SettingsWindow;
class TrayMenu;
class TrayWatch;

// The running application: the environment, the tray icon and the window it
// opens, and the launch-time decision whether to show setup.
class BrevitoApplication : public QObject {
    Q_OBJECT

public:
    static constexpr double setupCheckDelay = 0.3;
    static constexpr int setupCheckRetries = 20;

    // `desktopNotice` tells the user what this desktop cannot do; `players`
    // lets the settings choose among this desktop's media players.
    explicit BrevitoApplication(const Platform &platform, std::optional<QString> desktopNotice = std::nullopt,
                                std::optional<MediaPlayerPreference> players = std::nullopt, QObject *parent = nullptr);
    ~BrevitoApplication() override;

    AppEnvironment &environment() const { return *m_environment; }
    // Made on first use: an idle session in the tray never draws it.
    MenuBarWindow &window();
    // The name, version and desktop entry the desktop knows the process by.
    static void nameTheProcess(const QString &version);
    // Logs the start, shows the tray icon (or the window where there is no
    // tray), and checks a little later whether setup is needed.
    void launch();
    void showSetup();
    void showSettings();
    // Another launch asked for Brevito: its window comes forward, taking the
    // focus with the launch's activation token where the desktop asks for one.
    void bringForward(const QString &activationToken = {});
    OnboardingWindowController &onboarding() const { return *m_onboarding; }
    // Made on first use: most sessions never open it.
    SettingsWindow &settingsWindow();

private:
    // Waits for the window to be published, then decides about setup.
    QCoro::Task<> runSetupCheck();
    void updateTrayIcon();
    void toggleWindow();
    void showTrayIcon();
    static bool onWayland();
    // A click on the icon within this long after the window closed for losing the focus was that click.
    static constexpr qint64 closingClickMilliseconds = 400;
    // A tray came after the launch: the no-tray window gives way to the icon.
    void moveToTheTray();
    // The window in front, beside the tray icon where there is one.
    void showWindow();
    // On Wayland, lets the next activation of a window use this token.
    static void useActivationToken(const QString &token);

    std::unique_ptr<AppEnvironment> m_environment;
    std::unique_ptr<MenuBarWindow> m_window;
    std::unique_ptr<OnboardingWindowController> m_onboarding;
    std::unique_ptr<SettingsWindow> m_settings;
    std::optional<MediaPlayerPreference> m_players;
    QSystemTrayIcon *m_tray = nullptr;
    std::unique_ptr<TrayMenu> m_trayMenu;
    // Only while there is no tray.
    TrayWatch *m_trayWatch = nullptr;
    // What the tray shows now: drawing the icon again for every poll would cost more than all else at idle.
    std::optional<AppState::Severity> m_traySeverity;
    const std::optional<QString> m_teamsAppNotice;
    // The window's note when there is no tray, settled at launch.
    std::optional<QString> m_noTrayNotice;
    // Set once the tray (or the window) is up, as the setup check waits for it.
    QPointer<AppEnvironment> m_published;
    std::stop_source m_stop;
};

} // namespace brevito
