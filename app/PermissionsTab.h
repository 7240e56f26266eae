// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace brevito {

class AppEnvironment;

// What the app is allowed to do: Accessibility (rechecked every two seconds
// while shown), Automation, and the Spotify account.
class PermissionsTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int recheckMilliseconds = 2000;

    explicit PermissionsTab(AppEnvironment &environment, QWidget *parent = nullptr);
    void recheck();
    void render();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AppEnvironment &m_environment;
    bool m_hasAccessibility = false;
    QTimer m_recheck;
    QLabel *m_accessibilityIcon = nullptr;
    QLabel *m_accessibilityStatus = nullptr;
    QPushButton *m_openAccessibility = nullptr;
    QLabel *m_automationRequired = nullptr;
    QLabel *m_connection = nullptr;
    QPushButton *m_disconnect = nullptr;
};

} // namespace brevito
