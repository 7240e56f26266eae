// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QRect>
#include <functional>
#include <memory>

class QWidget;

namespace brevito {

class AppEnvironment;
class OnboardingView;

// The setup window: one window, made on the first show and reused after it
// closes, slightly above the centre of the primary screen.
class OnboardingWindowController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~OnboardingWindowController() override;

    // Where the window goes on a screen with this available area: slightly
    // above the centre, never beyond the area (room kept for the title bar),
    // shorter than its usual height where the area is short; its steps scroll.
    static QRect placement(const QRect &available);

    void show(AppEnvironment &environment, std::function<void()> onClose = {});
    QWidget *window() const;
    OnboardingView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present();

    std::unique_ptr<QWidget> m_window;
    OnboardingView *m_view = nullptr;
    std::function<void()> m_onClose;
};

} // namespace brevito
