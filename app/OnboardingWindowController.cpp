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

OnboardingWindowController::~OnboardingWindowController() = default;

QWidget *OnboardingWindowController::window() const { return m_window.get(); }

void OnboardingWindowController::show(AppEnvironment &environment, std::function<void()> onClose)
{
    m_onClose = std::move(onClose);
    if (m_window) {
        present();
        return;
    }
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                                      | Qt::CustomizeWindowHint);
    m_window->setWindowTitle(u"Set Up Brevito"_s);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new OnboardingView(environment, [self = QPointer(this)] {
        if (self && self->m_window)
            self->m_window->close();
    });
    layout->addWidget(m_view);
    m_window->setFixedSize(OnboardingView::fixedWidth, OnboardingView::fixedHeight);
    m_window->installEventFilter(this);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect visible = screen->availableGeometry();
        // Slightly above the centre: 6 % of the visible height higher.
        m_window->move(visible.center().x() - OnboardingView::fixedWidth / 2,
                       visible.center().y() - OnboardingView::fixedHeight / 2 - int(visible.height() * 0.06));
    }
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
    if (watched == m_window.get() && event->type() == QEvent::Close && m_onClose)
        m_onClose();
    return QObject::eventFilter(watched, event);
}

} // namespace brevito
