// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace brevito {

class AppEnvironment;

// Teams' versions and health, and the selector self-test with its report.
class DiagnosticsTab : public QWidget {
    Q_OBJECT

public:
    explicit DiagnosticsTab(AppEnvironment &environment, QWidget *parent = nullptr);
    void render();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runSelfTest();

    AppEnvironment &m_environment;
    bool m_isRunning = false;
    QLabel *m_installed = nullptr;
    QLabel *m_verified = nullptr;
    QLabel *m_health = nullptr;
    QPushButton *m_run = nullptr;
    QProgressBar *m_running = nullptr;
    QScrollArea *m_reportArea = nullptr;
    QLabel *m_report = nullptr;
    // Why the self-test cannot run here, shown while it cannot.
    QLabel *m_unavailable = nullptr;
};

} // namespace brevito
