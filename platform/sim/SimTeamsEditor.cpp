// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimTeams.h"

#include "core/common/UnicodeText.h"
#include "core/teams/TeamsSelectors.h"
#include "platform/sim/SimDesktop.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// The status editor: its content, typing into the compose box and saving with Done.

namespace {

// Shows the status editor and turns typing into a saved status. showEditorContent() replaces the
// profile menu's content, type() changes only the draft in m_compose, and commit() copies that
// draft to m_status. Closing the editor discards the draft, so commit() has to read it first.
QString withoutAstralCharacters(const QString &text)
{
    QString kept;
    for (const QChar unit : text) {
        if (!unit.isSurrogate())
            kept.append(unit);
    }
    return kept;
}

} // namespace

QString SimTeams::composeText() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_compose;
}

void SimTeams::showEditorContent()
{
    if (!m_dialog)
        return;
    m_dialog->children.clear();
    // Some layouts open the editor beside the profile menu instead of inside it.
    SimNode *editor = m_dialog.get();
    // m_dialog stays open but empty in this layout. The extra group is remembered so that close()
    // can take it off the pop-over layer.
    if (m_detachedEditor && m_popupLayer) {
        m_editorLayer = m_popupLayer->add(node(u"AXGroup"_s));
        editor = m_editorLayer.get();
    }
    editor->add(node(u"AXStaticText"_s))->set(u"AXValue"_s, u"Set a status message"_s);
    editor->add(control(Control::composeBox));
    editor->add(control(Control::characterCounter));
    editor->add(control(Control::showWhenMessagedCheckbox));
    // The clear-after menu hangs on this group, and open() refuses that menu while the group is
    // null.
    m_popupGroup = editor->add(node(u"AXGroup"_s));
    m_popupGroup->add(control(Control::clearAfterPopup));
    editor->add(control(Control::doneButton));
    editor->add(node(u"AXButton"_s))->set(u"AXTitle"_s, u"Cancel"_s);
}

void SimTeams::commit()
{
    if (m_doneFailures > 0) {
        --m_doneFailures;
        close(Surface::editor);
        return;
    }
    // A draft of only spaces becomes no status, not an empty one, so the menu then offers to set a
    // status. m_status is assigned before close(), which rebuilds the menu from it.
    const QString text = m_compose.trimmed();
    m_status = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    close(Surface::editor);
    startReadoutFill();
}

bool SimTeams::isComposeFocused() const
{
    const auto focused = focusedNode();
    return focused && controlIs(*focused, Control::composeBox) && m_open.contains(Surface::editor);
}

void SimTeams::type(const QString &text)
{
    // One call counts as one event however long its text is, and a lost event leaves a pending
    // select-all in force.
    if (m_keystrokesToDrop > 0) {
        --m_keystrokesToDrop;
        return;
    }
    const QString typed = m_dropsAstral ? withoutAstralCharacters(text) : text;
    m_compose = m_allSelected ? typed : m_compose + typed;
    m_allSelected = false;
    // Cutting after the join applies the limit to the whole draft, so typing at the end of a full
    // draft changes nothing.
    m_compose = UnicodeText::firstCharacters(m_compose, TeamsSelectors::statusCharacterLimit);
    refresh();
}

} // namespace brevito
