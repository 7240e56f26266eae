// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app/OnboardingStep.h"
#include "core/app/OnboardingModel.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace brevito {

class AccountConnectionRow;
class AppEnvironment;

// The content of the setup window: three steps (Accessibility, Spotify,
// Teams) that complete as the user goes, and the footer that ends setup. With
// the Microsoft 365 account as the target, the first step connects the account
// and the Teams step goes, as the app need not run.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 560;
    static constexpr int fixedHeight = 700;

    OnboardingView(AppEnvironment &environment, std::function<void()> onFinish, QWidget *parent = nullptr);

    OnboardingModel &model() { return m_model; }
    void render();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    void buildAccessibilityStep(OnboardingStep *step);
    void buildAccountContent(OnboardingStep *step);
    void buildSpotifyStep(OnboardingStep *step);
    void buildTeamsStep(OnboardingStep *step);
    QWidget *buildFooter();

    AppEnvironment &m_environment;
    OnboardingModel m_model;
    std::function<void()> m_onFinish;

    OnboardingStep *m_accessibilityStep = nullptr;
    QLabel *m_accessibilityGranted = nullptr;
    QWidget *m_accessibilityRequest = nullptr;
    QWidget *m_account = nullptr;
    QLabel *m_accountConnected = nullptr;
    AccountConnectionRow *m_accountRow = nullptr;
    QLabel *m_accountProblem = nullptr;

    OnboardingStep *m_spotifyStep = nullptr;
    QLabel *m_spotifyHintIcon = nullptr;
    QLabel *m_spotifyHint = nullptr;
    QPushButton *m_check = nullptr;
    QProgressBar *m_checking = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_failureText = nullptr;
    QPushButton *m_openAutomation = nullptr;
    QWidget *m_preview = nullptr;
    QLabel *m_previewText = nullptr;
    QLabel *m_nothingPlaying = nullptr;

    OnboardingStep *m_teamsStep = nullptr;
    QLabel *m_teamsRunning = nullptr;
    QWidget *m_teamsNotRunning = nullptr;

    QCheckBox *m_launchAtLogin = nullptr;
    QPushButton *m_finish = nullptr;
};

} // namespace brevito
