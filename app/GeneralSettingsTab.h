// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app/MediaPlayerPreference.h"

#include <QWidget>
#include <optional>

// Declares the general settings page, whose widgets are created once in the constructor and from
// then on refreshed by render().
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace brevito {

class AccountConnectionRow;
class AppEnvironment;

// Source, timing, Teams options and launch at login, each stored as it changes.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT

public:
    // Without players the preferred player picker is not created at all.
    explicit GeneralSettingsTab(AppEnvironment &environment,
                                std::optional<MediaPlayerPreference> players = std::nullopt, QWidget *parent = nullptr);
    void render();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppEnvironment &m_environment;
    // True while render() sets the widgets; the change handlers store nothing then.
    bool m_rendering = false;
    QComboBox *m_source = nullptr;
    QLabel *m_sourceSummary = nullptr;
    // Const, so whether there is a picker cannot change after construction.
    const std::optional<MediaPlayerPreference> m_players;
    // Null exactly when m_players is empty.
    QComboBox *m_player = nullptr;
    QComboBox *m_pauseGrace = nullptr;
    QSlider *m_debounce = nullptr;
    QLabel *m_debounceValue = nullptr;
    QComboBox *m_target = nullptr;
    QLabel *m_targetSummary = nullptr;
    AccountConnectionRow *m_microsoft = nullptr;
    QLabel *m_microsoftProblem = nullptr;
    QComboBox *m_clearAfter = nullptr;
    QCheckBox *m_showWhenMessaged = nullptr;
    // Hidden as a whole where launching at login is not supported.
    QWidget *m_loginSection = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    QLabel *m_loginError = nullptr;
};

} // namespace brevito
