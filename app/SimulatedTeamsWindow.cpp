// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/SimulatedTeamsWindow.h"

#include "app/DemoDesktop.h"
#include "app/ElidedText.h"
#include "app/WidgetParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// The simulated desktop is held by reference and must outlive this window, whose timer and buttons
// keep using it.
SimulatedTeamsWindow::SimulatedTeamsWindow(DemoDesktop &demo, QWidget *parent) : QWidget(parent), m_demo(demo)
{
    setWindowTitle(u"Simulated Teams"_s);
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);

    auto *teams = new QGroupBox(u"Microsoft Teams (simulated)"_s);
    auto *teamsLayout = new QVBoxLayout(teams);
    teamsLayout->addWidget(WidgetParts::plainLabel(u"Status message"_s));
    m_status = WidgetParts::plainLabel();
    m_status->setObjectName(u"teamsStatus"_s);
    QFont large = m_status->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    m_status->setFont(large);
    // Two lines, always: a long status neither clips the window nor moves the row below it.
    m_status->setFixedHeight(2 * QFontMetrics(large).lineSpacing());
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    teamsLayout->addWidget(m_status);
    m_menu = WidgetParts::plainLabel();
    m_menu->setObjectName(u"profileMenu"_s);
    teamsLayout->addWidget(m_menu);
    auto *editRow = new QHBoxLayout;
    m_handEdit = new QLineEdit;
    m_handEdit->setPlaceholderText(u"Type your own status\u2026"_s);
    auto *set = new QPushButton(u"Set by hand"_s);
    set->setToolTip(u"Edits the status the way you would in Teams; Brevito then steps aside."_s);
    // An empty field clears the status: it is passed on as no value rather than as an empty
    // string, and refresh() then shows "(no status message)". Refreshing at once spares the user
    // the wait for the next timer tick.
    connect(set, &QPushButton::clicked, this, [this] {
        const QString text = m_handEdit->text();
        m_demo.teams.setStatusMessage(text.isEmpty() ? std::nullopt : std::optional(text));
        m_handEdit->clear();
        refresh();
    });
    editRow->addWidget(m_handEdit, 1);
    editRow->addWidget(set);
    teamsLayout->addLayout(editRow);
    layout->addWidget(teams);

    auto *spotify = new QGroupBox(u"Spotify (simulated)"_s);
    auto *spotifyLayout = new QVBoxLayout(spotify);
    m_playing = WidgetParts::plainLabel();
    m_playing->setObjectName(u"nowPlaying"_s);
    spotifyLayout->addWidget(m_playing);
    auto *controls = new QHBoxLayout;
    // The list and its functions last only as long as the loop, so each button's handler has to
    // hold its own copy of the action to work when clicked later.
    for (const auto &[text, action] : std::initializer_list<std::pair<QString, std::function<void()>>>{
             {u"Play"_s, [this] { m_demo.spotify.play(); }},
             {u"Pause"_s, [this] { m_demo.spotify.pause(); }},
             {u"Skip"_s, [this] { m_demo.spotify.next(); }},
         }) {
        auto *button = new QPushButton(text);
        // A structured binding is captured through a copy: older compilers refuse it directly.
        connect(button, &QPushButton::clicked, this, [this, run = action] {
            run();
            refresh();
        });
        controls->addWidget(button);
    }
    controls->addStretch();
    spotifyLayout->addLayout(controls);
    layout->addWidget(spotify);

    auto *timings = WidgetParts::plainLabel(DemoDesktop::timingsText());
    timings->setWordWrap(true);
    WidgetParts::makeSecondary(timings);
    layout->addWidget(timings);

    // Polls five times a second, so changes made to the simulated apps from outside this window
    // show up too. The timer is a child of the window and stops with it.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &SimulatedTeamsWindow::refresh);
    timer->start(200);
    refresh();
}

// The shortened status depends on the label's width, so it is fitted again whenever the window
// changes size.
void SimulatedTeamsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

// Rebuilds all three labels from the current state of the simulated apps and keeps nothing between
// calls, so the timer, the buttons and a resize can all call it freely.
void SimulatedTeamsWindow::refresh()
{
    const QString status = m_demo.teams.statusMessage().value_or(u"(no status message)"_s);
    // The limit of 2 lines matches the fixed label height set in the constructor; change both
    // together. The tooltip keeps the whole status, which the label may have cut.
    m_status->setText(ElidedText::fit(status, m_status->font(), m_status->contentsRect().width(), 2));
    m_status->setToolTip(WidgetParts::plainToolTip(status));
    // Any open surface counts as open here, not just the profile menu itself.
    m_menu->setText(m_demo.teams.isOpen(SimTeams::Surface::profileMenu) || m_demo.teams.anySurfaceOpen()
                        ? u"Profile menu: open \u2014 Brevito is typing"_s
                        : u"Profile menu: closed"_s);
    const auto track = m_demo.spotify.currentTrack();
    QString state;
    switch (m_demo.spotify.state()) {
    case SimSpotify::State::playing: state = u"Playing"_s; break;
    case SimSpotify::State::paused: state = u"Paused"_s; break;
    case SimSpotify::State::stopped: state = u"Stopped"_s; break;
    }
    m_playing->setText(track && m_demo.spotify.state() != SimSpotify::State::stopped
                           ? state + u": "_s + track->name + u" \u2014 "_s + track->artists
                           : state);
}

} // namespace brevito
