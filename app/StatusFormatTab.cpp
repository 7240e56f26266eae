// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/StatusFormatTab.h"

#include "app/StateIcons.h"
#include "app/WidgetParts.h"
#include "core/common/UnicodeText.h"
#include "core/settings/AppSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// The icon carries the colour; the text stays readable.
QWidget *symbolCaption(const QIcon &icon, const QString &text, const QString &objectName)
{
    return WidgetParts::symbolRow(icon, WidgetParts::caption(text), objectName);
}

// toUcs4 joins surrogate pairs, so U+1F3B5, two QChars in the string, is compared as the one value
// 0x1F3B5. Looking at single QChars would never find a value above 0xFFFF.
bool hasCharacterAboveBasicPlane(const QString &text)
{
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar > 0xFFFF)
            return true;
    }
    return false;
}

} // namespace

// Builds the sections from top to bottom and ties them to the settings in a circle: a control
// writes to the settings, their change signal calls render, and render fills the controls. The
// settings are held by reference and must outlive the tab.
StatusFormatTab::StatusFormatTab(AppSettings &settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    auto *layout = new QVBoxLayout(this);

    QFormLayout *templateSection = WidgetParts::section(layout, u"Template"_s);
    m_template = new QPlainTextEdit;
    m_template->setObjectName(u"template"_s);
    m_template->setAccessibleName(u"Status template"_s);
    m_template->setFont(QFont(u"monospace"_s));
    const int line = m_template->fontMetrics().lineSpacing();
    // Room for two to three lines, with 12 pixels over: a line spacing of 17 gives a height
    // between 46 and 63.
    m_template->setMinimumHeight(2 * line + 12);
    m_template->setMaximumHeight(3 * line + 12);
    // A status is one line: Tab moves on, Return inserts nothing, and a pasted
    // break or tab becomes a blank before it is stored.
    m_template->setTabChangesFocus(true);
    // Key presses for the editor pass through eventFilter first, which is where Return is dropped.
    m_template->installEventFilter(this);
    connect(m_template, &QPlainTextEdit::textChanged, this, [this] {
        // Text set by the program, here or in render, also raises textChanged. The flag keeps it
        // from being stored as if the user had typed it.
        if (m_rendering)
            return;
        const QString typed = m_template->toPlainText();
        QString oneLine = typed;
        // Each break or tab is replaced by exactly one blank, so the length and every position in
        // the text stay the same.
        for (QChar &c : oneLine) {
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        }
        if (oneLine != typed) {
            // The position is read before setPlainText, which puts the cursor back at the start;
            // without this, pasting a break would throw the user to the beginning of the line.
            QTextCursor cursor = m_template->textCursor();
            const int position = cursor.position();
            m_rendering = true;
            m_template->setPlainText(oneLine);
            m_rendering = false;
            cursor.setPosition(std::min(position, int(oneLine.size())));
            m_template->setTextCursor(cursor);
        }
        // Stores the cleaned text, not the typed one, so no break reaches the settings from this
        // editor.
        m_settings.setStatusTemplate(StatusTemplate(oneLine));
    });
    templateSection->addRow(u"Template"_s, m_template);
    auto *reset = new QPushButton(u"Reset to default"_s);
    reset->setObjectName(u"resetTemplate"_s);
    // Writes to the settings only; the editor, the preview and the count follow through
    // statusTemplateChanged.
    connect(reset, &QPushButton::clicked, this,
            [this] { m_settings.setStatusTemplate(StatusTemplate(StatusTemplate::defaultTemplate())); });
    auto *resetRow = new QHBoxLayout;
    resetRow->addWidget(reset);
    resetRow->addStretch();
    templateSection->addRow(resetRow);

    // Right under the template, so that the text it makes stays in view while it is edited.
    QFormLayout *preview = WidgetParts::section(layout, u"Preview"_s);
    m_preview = WidgetParts::plainLabel();
    m_preview->setObjectName(u"preview"_s);
    m_preview->setFont(QFont(u"monospace"_s));
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setWordWrap(true);
    m_preview->setContentsMargins(8, 8, 8, 8);
    m_preview->setStyleSheet(u"background: rgba(142,142,147,0.16); border-radius: 6px;"_s);
    preview->addRow(m_preview);
    m_count = WidgetParts::caption({}, u"characterCount"_s);
    preview->addRow(m_count);
    m_planeNotice = symbolCaption(StateIcons::symbol(StateIcons::Symbol::info, WidgetParts::secondaryText(palette())),
                                  u"Emoji above the Basic Multilingual Plane cannot be typed into Teams in the "
                                  u"background, so they are replaced (\U0001F3B5 becomes \u266A)."_s,
                                  u"planeNotice"_s);
    preview->addRow(m_planeNotice);

    QFormLayout *placeholders = WidgetParts::section(layout, u"Placeholders"_s);
    for (const auto placeholder : StatusTemplate::allPlaceholders())
        placeholders->addRow(StatusTemplate::rawValue(placeholder),
                             WidgetParts::caption(StatusTemplate::explanation(placeholder)));

    QFormLayout *language = WidgetParts::section(layout, u"Language"_s);
    m_mask = new QCheckBox(u"Mask strong language"_s);
    m_mask->setObjectName(u"maskProfanity"_s);
    // render sets the box too, and the flag keeps that from being written back as a choice of the
    // user.
    connect(m_mask, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_rendering)
            m_settings.setMaskProfanity(on);
    });
    language->addRow(m_mask);
    language->addRow(WidgetParts::caption(
        u"Track and artist names go straight onto a status your whole organisation can see. With this on, common "
        u"profanity keeps its first and last letter and the rest becomes asterisks. Your own template text is never "
        u"changed."_s));
    m_example = WidgetParts::plainLabel();
    m_example->setObjectName(u"example"_s);
    m_example->setFont(QFont(u"monospace"_s));
    language->addRow(u"Example"_s, m_example);
    m_explicitWarning =
        symbolCaption(StateIcons::symbol(StateIcons::Symbol::warning, StateIcons::colour(AppState::Severity::warning)),
                      u"Explicit track titles will be posted to Teams as written."_s, u"explicitWarning"_s);
    language->addRow(m_explicitWarning);

    layout->addStretch();

    connect(&settings, &AppSettings::statusTemplateChanged, this, &StatusFormatTab::render);
    connect(&settings, &AppSettings::maskProfanityChanged, this, &StatusFormatTab::render);
    // The first filling comes last, since render uses the widgets created above without testing
    // them for null.
    render();
}

// Swallows Return and the keypad's Enter in the template editor, with or without modifiers, as
// only the key is compared. Other events go on to the base class.
bool StatusFormatTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_template && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Brings the whole tab in line with the settings. It runs once at construction and after each
// change to the template or the masking, including changes that began in this tab.
void StatusFormatTab::render()
{
    m_rendering = true;
    const StatusTemplate &statusTemplate = m_settings.statusTemplate();
    const bool masking = m_settings.maskProfanity();
    // While the user types, the editor already holds the stored text and is left alone. Setting it
    // anyway would move the cursor to the start and clear the undo history at each key.
    if (m_template->toPlainText() != statusTemplate.raw())
        m_template->setPlainText(statusTemplate.raw());
    m_mask->setChecked(masking);
    // The example uses the default template and a presence of its own, so it shows the effect of
    // masking whatever the user's template contains.
    m_example->setText(StatusTemplate(StatusTemplate::defaultTemplate())
                           .render(StatusTemplate::profanityPreviewPresence(), characterLimit, masking));
    WidgetParts::setTextColour(m_example,
                               masking ? WidgetParts::secondaryText(palette()) : palette().color(QPalette::WindowText));
    m_explicitWarning->setVisible(!masking);
    const QString rendered = statusTemplate.render(StatusTemplate::previewPresence(), characterLimit, masking);
    // An empty result shows as a dash, but the count below still uses the empty text and so starts
    // from 0, not 1.
    m_preview->setText(rendered.isEmpty() ? u"\u2014"_s : rendered);
    m_count->setText(QString::number(UnicodeText::characterCount(rendered)) + u" of "_s
                     + QString::number(characterLimit) + u" characters"_s);
    // Tests the template as written, not the rendered preview, so an emoji that comes only from
    // the sample track does not bring up the notice.
    m_planeNotice->setVisible(hasCharacterAboveBasicPlane(statusTemplate.raw()));
    // An early return added above would have to clear the flag as well, or later edits would no
    // longer reach the settings.
    m_rendering = false;
}

} // namespace brevito
