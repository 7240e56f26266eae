// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace brevito::WidgetParts {

// Every label shows its text as it is: titles, statuses and errors come from
// outside, and rich text would let them fetch files or reshape the window.
inline QLabel *plainLabel(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A tooltip that shows its text as it is. Qt takes a tooltip that looks like
// markup for rich text, so outside text is escaped inside markup of our own.
inline QString plainToolTip(const QString &text)
{
    return text.isEmpty()
        ? QString()
        : QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// A button as wide as its text, named for assistive technology.
inline QPushButton *smallButton(const QString &text, const QString &accessibleName, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

// A grouped section of a settings tab, with an optional header.
inline QFormLayout *section(QLayout *tab, const QString &header = {})
{
    auto *group = new QGroupBox(header);
    auto *form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    tab->addWidget(group);
    return form;
}

// Secondary text: most of the way from the background to the text colour,
// so that it reads as quieter yet keeps a contrast of 4.5:1 in light and dark
// palettes alike.
inline QColor secondaryText(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    const auto mix = [](double from, double to) { return from + (to - from) * 0.7; };
    return QColor::fromRgbF(float(mix(back.redF(), text.redF())), float(mix(back.greenF(), text.greenF())),
                            float(mix(back.blueF(), text.blueF())));
}

// Red that stays readable: darker on a light background, lighter on a dark one.
inline QColor errorText(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() > 0.5 ? QColor(0xb0, 0x1e, 0x17) : QColor(0xff, 0x8a, 0x80);
}

inline void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

inline void makeSecondary(QLabel *label) { setTextColour(label, secondaryText(label->palette())); }

// A small text in the secondary colour, as under a control.
inline QLabel *caption(const QString &text, const QString &objectName = {})
{
    auto *label = plainLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    makeSecondary(label);
    return label;
}

inline QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A symbol before a text, both at the top of the row.
inline QWidget *symbolRow(const QIcon &icon, QLabel *text, const QString &objectName = {})
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    auto *symbol = plainLabel();
    symbol->setPixmap(icon.pixmap(14, 14));
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

} // namespace brevito::WidgetParts
