// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/OnboardingStep.h"

#include "app/WidgetParts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

constexpr int badgeSize = 24;
constexpr int badgeGap = 14;

// A step is one named group to a screen reader.
QAccessibleInterface *stepAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(OnboardingStep::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

OnboardingStep::OnboardingStep(int number, const QString &title, QWidget *parent)
    : QWidget(parent), m_number(number), m_title(title)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(stepAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    auto *column = new QVBoxLayout(this);
    // The badge is painted in the margin: it only repeats what the step's name says.
    column->setContentsMargins(badgeSize + badgeGap, 0, 0, 0);
    column->setSpacing(8);
    m_heading = WidgetParts::plainLabel(title);
    QFont headline = m_heading->font();
    headline.setBold(true);
    m_heading->setFont(headline);
    m_heading->setMinimumHeight(badgeSize);
    column->addWidget(m_heading);
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    column->addLayout(m_content);
    setComplete(false);
}

void OnboardingStep::setTitle(const QString &title)
{
    m_title = title;
    m_heading->setText(title);
    setComplete(m_complete);
}

void OnboardingStep::setComplete(bool complete)
{
    m_complete = complete;
    setAccessibleName(u"Step "_s + QString::number(m_number) + u", "_s + m_title + u", "_s
                      + (complete ? u"complete"_s : u"not complete"_s));
    update();
}

void OnboardingStep::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(0, 0, badgeSize, badgeSize);
    painter.setPen(Qt::NoPen);
    // The tick is white on green; the number is the window's text on a faint disc.
    painter.setBrush(m_complete ? QColor(0x1a, 0x7f, 0x37) : QColor(142, 142, 147, 51));
    painter.drawEllipse(badge);
    QFont font = this->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(m_complete ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    painter.drawText(badge, Qt::AlignCenter, m_complete ? u"\u2713"_s : QString::number(m_number));
}

} // namespace brevito
