// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace brevito {

// One numbered step of the setup: a badge, a title and its content.
class OnboardingStep : public QWidget {
    Q_OBJECT

public:
    OnboardingStep(int number, const QString &title, QWidget *parent = nullptr);
    QVBoxLayout *content() const { return m_content; }
    void setTitle(const QString &title);
    void setComplete(bool complete);
    bool isComplete() const { return m_complete; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_number;
    QString m_title;
    bool m_complete = false;
    QLabel *m_heading = nullptr;
    QVBoxLayout *m_content = nullptr;
};

} // namespace brevito
