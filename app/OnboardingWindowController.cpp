// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/OnboardingWindowController.h"

#include "app/OnboardingView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {
// Room kept above the window for the title bar the window manager adds.
constexpr int titleBar = 40;
} // namespace

// Defined here because the header only forward-declares QWidget, and the unique_ptr needs the
// complete type to delete the window.
OnboardingWindowController::~OnboardingWindowController() = default;

QWidget *OnboardingWindowController::window() const { return m_window.get(); }

// Shrinks the size to the area first, then centres it and lifts it. For an area of 1920 x 1040 at
// (0, 0) the result is 560 x 700 with left 680 and top 170 - 62 = 108.
QRect OnboardingWindowController::placement(const QRect &available)
{
    const int width = std::min(OnboardingView::fixedWidth, available.width());
    const int height = std::min(OnboardingView::fixedHeight, available.height() - titleBar);
    // Slightly above the centre: 6 % of the visible height higher.
    const int left = available.left() + (available.width() - width) / 2;
    const int top = available.top() + (available.height() - height) / 2 - int(available.height() * 0.06);
    // The height is at most the area less the title bar, so the lower bound never exceeds the
    // upper one, as std::clamp demands. In an area 600 high, the height is 560 and the top, -16 at
    // first, becomes 40. QRect::bottom() is the last row inside, hence the + 1.
    return {left, std::clamp(top, available.top() + titleBar, available.bottom() + 1 - height), width, height};
}

void OnboardingWindowController::show(AppEnvironment &environment, std::function<void()> onClose)
{
    // Stored before the early return, so a repeated show replaces the callback too, even with an
    // empty one.
    m_onClose = std::move(onClose);
    if (m_window) {
        present();
        return;
    }
    m_window = std::make_unique<QWidget>(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    m_window->setWindowTitle(u"Set Up Brevito"_s);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Finishing closes the window instead of calling m_onClose directly, so both ways out pass
    // through eventFilter and the callback has one caller.
    m_view = new OnboardingView(environment, [self = QPointer(this)] {
        if (self && self->m_window)
            self->m_window->close();
    });
    layout->addWidget(m_view);
    m_window->installEventFilter(this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect where =
        placement(screen ? screen->availableGeometry()
                         : QRect(0, 0, OnboardingView::fixedWidth, OnboardingView::fixedHeight + titleBar));
    m_window->setFixedSize(where.size());
    m_window->move(where.topLeft());
    present();
}

void OnboardingWindowController::present()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Again a moment later, to win against a tray that is still settling.
    QTimer::singleShot(350, m_window.get(), [window = m_window.get()] {
        window->raise();
        window->activateWindow();
    });
}

bool OnboardingWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Runs before the window handles the close. The event is then passed on, so the window hides
    // but stays allocated for the next show.
    if (watched == m_window.get() && event->type() == QEvent::Close && m_onClose)
        m_onClose();
    return QObject::eventFilter(watched, event);
}

} // namespace brevito
