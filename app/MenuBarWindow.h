// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/coordinator/AppState.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/presence/PresenceSourceKind.h"
#include "core/presence/StatusTargetKind.h"
#include "core/presence/TrackPresence.h"

#include <QElapsedTimer>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brevito {

class AccountConnectionRow;
class AppEnvironment;

// Everything the window shows, read from the environment in one go.
struct MenuBarSnapshot {
    AppState state = AppState::of(AppState::Kind::disabled);
    std::optional<QString> detail;
    std::optional<QString> renderedStatus;
    // What the status target was last seen to show, and since when.
    std::optional<PresenceCoordinator::SeenStatus> lastSeen;
    TimePoint now;
    std::optional<TrackPresence> presence;
    QStringList warnings;
    bool syncEnabled = false;
    PresenceSourceKind sourceKind = PresenceSourceKind::spotifyLocal;
    std::optional<QString> configurationProblem;
    bool spotifyConnected = false;
    StatusTargetKind statusTarget = StatusTargetKind::teamsApp;
    std::optional<QString> microsoftConfigurationProblem;
    bool microsoftConnected = false;
    bool loginItemSupported = false;
    bool loginItemEnabled = false;

    static MenuBarSnapshot of(const AppEnvironment &environment);
    // With the account, what Teams was last seen to show ("In Teams since 14:03: …"),
    // when it is not the preview; the Teams app's own window shows it already.
    std::optional<QString> lastSeenLine() const;
    // The preview's caption: "Showing in Teams" only for what Teams is known to show.
    QString previewCaption() const;
};

// The window the tray icon opens: the state, what is or would be written to
// Teams, the main switches, and the way to settings, setup and Quit.
class MenuBarWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 320;
    static constexpr int maximumSectionsHeight = 460;
    static constexpr int sectionMargin = 14;

    explicit MenuBarWindow(AppEnvironment &environment, QWidget *parent = nullptr);

    // A note at the top, about this desktop (no tray).
    void setNotice(const std::optional<QString> &notice);
    // Why the Teams app cannot be used here; shown above the note until the
    // connected account sets the status instead.
    void setTeamsAppNotice(const std::optional<QString> &notice);
    // Beside a tray icon: hides when another program takes the focus, as a popup would, without its grab.
    void setClosesWhenInactive(bool closes) { m_closesWhenInactive = closes; }
    bool closedByFocusLossWithin(qint64 milliseconds) const;
    // Shows this snapshot (the window does so by itself on every change).
    void render(const MenuBarSnapshot &snapshot);
    void refresh();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

Q_SIGNALS:
    void settingsRequested();
    void setupRequested();
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void fitHeight();

    AppEnvironment &m_environment;
    MenuBarSnapshot m_shown;
    bool m_rendering = false;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    bool m_closesWhenInactive = false;
    bool m_hadFocus = false;
    QElapsedTimer m_closedByFocusLoss;
    QLabel *m_notice = nullptr;
    std::optional<QString> m_desktopNotice;
    std::optional<QString> m_teamsAppNotice;
    QLabel *m_severityDot = nullptr;
    QLabel *m_stateTitle = nullptr;
    QWidget *m_problemRow = nullptr;
    QLabel *m_problemText = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_previewCaption = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_pausedLine = nullptr;
    QLabel *m_lastSeenLine = nullptr;
    QPushButton *m_openAccessibility = nullptr;
    QPushButton *m_resume = nullptr;
    QWidget *m_warnings = nullptr;
    QVBoxLayout *m_warningsLayout = nullptr;
    QCheckBox *m_syncSwitch = nullptr;
    QComboBox *m_sourcePicker = nullptr;
    AccountConnectionRow *m_spotifyRow = nullptr;
    QComboBox *m_targetPicker = nullptr;
    AccountConnectionRow *m_microsoftRow = nullptr;
    QLabel *m_microsoftProblem = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
};

} // namespace brevito
