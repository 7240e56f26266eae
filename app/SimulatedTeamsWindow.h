// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace brevito {

struct DemoDesktop;

// The demo's view into the simulated desktop: the status the simulated Teams
// holds, whether its profile menu is open, what the simulated Spotify plays,
// and the buttons a user would press in those two apps.
class SimulatedTeamsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SimulatedTeamsWindow(DemoDesktop &demo, QWidget *parent = nullptr);

    // Reads both apps again (a timer does so several times a second).
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    DemoDesktop &m_demo;
    QLabel *m_status = nullptr;
    QLabel *m_menu = nullptr;
    QLabel *m_playing = nullptr;
    QLineEdit *m_handEdit = nullptr;
};

} // namespace brevito
