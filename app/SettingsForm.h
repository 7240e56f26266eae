#pragma once

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

namespace brevito::SettingsForm {

// A grouped section of a settings tab, with an optional header.
inline QFormLayout *section(QLayout *tab, const QString &header = {})
{
    auto *group = new QGroupBox(header);
    auto *form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    tab->addWidget(group);
    return form;
}

// A secondary caption under a control.
inline QLabel *caption(const QString &text, const QString &objectName = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return label;
}

} // namespace brevito::SettingsForm
