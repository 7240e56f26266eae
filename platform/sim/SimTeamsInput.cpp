// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimTeams.h"

#include "core/common/UnicodeText.h"
#include "core/teams/AXKeyboard.h"
#include "core/teams/TeamsSelectors.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// What presses, focus and keys do to Teams.

namespace {

// Turns presses, attribute writes, keys and pastes into changes of the simulated Teams state. A
// press reaches activate() through performAction(), or through receiveKey() when Return or Space
// lands on a focused pressable node; activate() picks the effect by the node's tag, and refresh()
// then dresses the nodes again. Keys and pastes edit m_compose, which the Done button hands on
// through commit(). Writes and actions on web nodes fail as stale while the web tree is not
// exposed.
const auto press = u"AXPress"_s;

} // namespace

void SimTeams::activate(SimNode &target)
{
    const auto which = static_cast<Control>(target.tag);
    if (m_inert.contains(which))
        return;
    if (m_activationHook) {
        // The hook runs before the control's own effect, so the switch below works on whatever
        // state the hook leaves.
        m_activationHook(which);
        if (!m_pid)
            return; // the hook made Teams quit
    }
    if (m_quitOn == which) {
        quit();
        return;
    }
    switch (which) {
    case Control::profileButton:
        // A menu still pending counts as open, so a second press before it appears cancels it
        // instead of requesting it again.
        if (m_open.contains(Surface::profileMenu) || m_pending.contains(Surface::profileMenu))
            close(Surface::profileMenu);
        else
            request(Surface::profileMenu);
        break;
    case Control::editStatusButton:
        m_compose = m_status.value_or(QString());
        request(Surface::editor);
        break;
    case Control::setStatusItem:
        m_compose.clear();
        request(Surface::editor);
        break;
    case Control::deleteStatusButton:
        // A button kept from a menu that has since closed deletes nothing.
        if (!m_open.contains(Surface::profileMenu))
            break;
        m_status.reset();
        showMenuContent();
        break;
    case Control::showWhenMessagedCheckbox: m_showWhenMessaged = !m_showWhenMessaged; break;
    case Control::clearAfterPopup:
        if (m_open.contains(Surface::clearAfterMenu))
            close(Surface::clearAfterMenu);
        else
            request(Surface::clearAfterMenu);
        break;
    case Control::clearAfterOption:
        // The node's data is the option's label: choosing "1 hour" makes the popup's title end in
        // "1 hour" at the next refresh.
        m_clearAfter = target.data;
        close(Surface::clearAfterMenu);
        break;
    case Control::doneButton:
        // A Done left over from an editor that has closed saves nothing.
        if (m_open.contains(Surface::editor))
            commit();
        break;
    default: break;
    }
    refresh();
}

int SimTeams::writeAttribute(SimNode &target, const QString &attribute, const AXAttributeValue &value)
{
    if (target.inWebContent && !isWebTreeExposed())
        return AXErrorCode::invalidUIElement;
    // Reported as done, as the platform does, but nothing gets focus.
    if (attribute == u"AXFocused" && m_focusNeedsForeground && !isInForeground())
        return AXErrorCode::success;
    const bool *flag = std::get_if<bool>(&value);
    if (attribute == u"AXMinimized") {
        const int index = windowIndex(target);
        if (index < 0 || index >= m_windows.size())
            return AXErrorCode::attributeUnsupported;
        if (!flag)
            return AXErrorCode::illegalArgument;
        // Only restoring is refused, and silently: writing false reports success and changes
        // nothing, while writing true still minimizes.
        if (m_windowsStayMinimized && !*flag)
            return AXErrorCode::success;
        m_windows[index].minimized = *flag;
        refresh();
        return AXErrorCode::success;
    }
    if (attribute == u"AXManualAccessibility" && &target == m_app.get())
        return flag ? AXErrorCode::success : AXErrorCode::illegalArgument;
    return SimAccessibleApp::writeAttribute(target, attribute, value);
}

int SimTeams::performAction(SimNode &target, const QString &action)
{
    if (target.inWebContent && !isWebTreeExposed())
        return AXErrorCode::invalidUIElement;
    if (action == u"AXRaise" && windowIndex(target) >= 0) {
        ++m_raises;
        return AXErrorCode::success;
    }
    if (action != press || !target.actions.contains(press))
        return AXErrorCode::actionUnsupported;
    const auto which = static_cast<Control>(target.tag);
    // An ignored press still reports success, so a caller learns that nothing happened only by
    // reading the state afterwards.
    if (!m_allPressesIgnored && !m_pressIgnored.contains(which))
        activate(target);
    return AXErrorCode::success;
}

void SimTeams::receiveKey(const KeyEvent &event)
{
    SimAccessibleApp::receiveKey(event);
    // A browser takes keys only in front.
    if (!event.keyDown || (m_inBrowser && !isInForeground()))
        return;
    using Key = AXKeyboard::Key;
    const auto key = AXKeyboard::keyFromRawValue(event.keyCode);
    if (!key)
        return;
    const bool composeFocused = isComposeFocused();
    switch (*key) {
    case Key::a:
        if (event.flags & AXKeyboard::commandFlag)
            m_allSelected = composeFocused;
        else if (composeFocused)
            type(event.unicodeString.value_or(u"a"_s));
        return;
    case Key::deleteKey:
        if (composeFocused) {
            // Without a selection one code point goes: text ending in a surrogate pair loses 2
            // units, other text 1, empty text 0.
            if (m_allSelected)
                m_compose.clear();
            else
                m_compose.chop(m_compose.isEmpty() ? 0 : (m_compose.back().isLowSurrogate() ? 2 : 1));
            m_allSelected = false;
            refresh();
        }
        return;
    case Key::escape:
        // This test has to come before closeTopmostSurface(), or the Escape that closes the last
        // surface would move the focus as well.
        if (m_open.isEmpty() && m_pending.isEmpty() && m_escapeFocusesMainWindow)
            setFocusedNode(m_windowNodes.value(0));
        closeTopmostSurface();
        refresh();
        return;
    case Key::returnKey:
    case Key::space: {
        // Return in the compose box is swallowed: it adds no line and presses nothing.
        if (composeFocused) {
            if (event.keyCode == static_cast<quint16>(Key::space))
                type(u" "_s);
            return;
        }
        const auto focused = focusedNode();
        // This goes straight to activate(), so m_allPressesIgnored and m_pressIgnored do not stop
        // a press made by key.
        if (focused && focused->actions.contains(press))
            activate(*focused);
        return;
    }
    }
}

int SimTeams::receivePaste(SimNode &node, const QString &text)
{
    if (!m_inBrowser)
        return AXErrorCode::actionUnsupported;
    if (!controlIs(node, Control::composeBox) || !m_open.contains(Surface::editor))
        return AXErrorCode::success;
    // With a count of 2, the first two pastes into the open editor report success but change
    // nothing, and the third lands.
    if (m_pastesToLose > 0) {
        --m_pastesToLose;
        return AXErrorCode::success;
    }
    // The paste replaces the whole text, whether or not it was selected, and is cut to the status
    // limit.
    m_compose = UnicodeText::firstCharacters(text, TeamsSelectors::statusCharacterLimit);
    m_allSelected = false;
    refresh();
    return AXErrorCode::success;
}

} // namespace brevito
