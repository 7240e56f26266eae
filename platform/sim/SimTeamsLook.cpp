// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimTeamsLook.h"

#include "core/common/UnicodeText.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::SimTeamsLook {

namespace {

// Gives a node the attributes and actions of one Teams control. dress() wipes the node, then fills
// it from the control, the variant and the values passed in; SimTeams calls it again whenever what
// is shown may have changed. No state is kept here, so the same arguments and node data give the
// same look each time.
const auto composeHint = u"Type a status message or use @ to mention someone in your status"_s;

// A control outside this list, such as composeBox, gets no AXPress, so SimTeams::performAction()
// answers actionUnsupported for it.
bool isPressable(SimTeamsControl control)
{
    using C = SimTeamsControl;
    switch (control) {
    case C::profileButton:
    case C::editStatusButton:
    case C::deleteStatusButton:
    case C::setStatusItem:
    case C::showWhenMessagedCheckbox:
    case C::clearAfterPopup:
    case C::clearAfterOption:
    case C::doneButton: return true;
    default: return false;
    }
}

} // namespace

QString readoutPlaceholder() { return u"What's your status?"_s; }

void dress(SimNode &target, SimTeamsControl which, Variant variant, const Values &values)
{
    // Wiping first keeps leftovers of an earlier look out, such as an AXExpanded the button should
    // no longer report. The tag, data and children stay, so the node can be dressed again later.
    target.attributes.clear();
    target.actions.clear();
    // This returns before the actions are given, so a missing control cannot be pressed, though
    // its node stays in the tree.
    if (variant == Variant::missing) {
        target.set(u"AXRole"_s, u"AXGroup"_s);
        return;
    }
    if (isPressable(which))
        target.actions = {u"AXPress"_s};
    const bool renamed = variant == Variant::renamed;
    // Roles and actions do not go through pick, so a renamed control keeps both.
    const auto pick = [renamed](const QString &normal, const QString &other) { return renamed ? other : normal; };
    switch (which) {
    case SimTeamsControl::profileButton:
        target.set(u"AXRole"_s, u"AXButton"_s);
        target.set(u"AXDOMIdentifier"_s, pick(u"idna-me-control-avatar-trigger"_s, u"me-control-avatar-v2"_s));
        target.set(u"AXDescription"_s, pick(u"Your profile, status Available"_s, u"Account manager"_s));
        // An absent value leaves the attribute out altogether, which a reader can tell from false.
        if (values.menuExpanded)
            target.set(u"AXExpanded"_s, *values.menuExpanded);
        break;
    case SimTeamsControl::profileDialog:
        target.set(u"AXRole"_s, u"AXGroup"_s);
        target.set(u"AXSubrole"_s, u"AXApplicationDialog"_s);
        target.set(u"AXDescription"_s, pick(u"Profile menu"_s, u"Account menu"_s));
        break;
    case SimTeamsControl::statusReadout:
        target.set(u"AXRole"_s, u"AXTextField"_s);
        target.set(u"AXDescription"_s, pick(u"Your current status message"_s, u"Status note"_s));
        target.set(u"AXPlaceholderValue"_s, readoutPlaceholder());
        target.set(u"AXValue"_s, values.readout);
        break;
    case SimTeamsControl::editStatusButton:
        target.set(u"AXRole"_s, u"AXButton"_s);
        target.set(u"AXDescription"_s, pick(u"Edit status message"_s, u"Edit status note"_s));
        break;
    case SimTeamsControl::deleteStatusButton:
        target.set(u"AXRole"_s, u"AXButton"_s);
        target.set(u"AXDescription"_s, pick(u"Delete status message"_s, u"Remove status note"_s));
        break;
    case SimTeamsControl::setStatusItem:
        target.set(u"AXRole"_s, u"AXMenuItem"_s);
        target.set(u"AXTitle"_s, pick(u"Set status message"_s, u"Add a status note"_s));
        break;
    case SimTeamsControl::composeBox:
        target.set(u"AXRole"_s, u"AXTextArea"_s);
        target.set(u"AXDOMIdentifier"_s, pick(u"status-note-compose"_s, u"status-note-editor"_s));
        target.set(u"AXDescription"_s, pick(composeHint, u"Status note"_s));
        target.set(u"AXPlaceholderValue"_s, pick(composeHint, u"Status note"_s));
        // With composeShowsPlaceholder set, an empty box reports its hint as its value, so a
        // reader has to compare it with AXPlaceholderValue to know the box is empty.
        target.set(u"AXValue"_s,
                   values.compose.isEmpty() && values.composeShowsPlaceholder ? pick(composeHint, u"Status note"_s)
                                                                              : values.compose);
        break;
    case SimTeamsControl::characterCounter:
        target.set(u"AXRole"_s, u"AXStaticText"_s);
        // The count is taken from the compose text, not from the value shown: an empty box that
        // displays its hint still reads "0 / 280".
        target.set(
            u"AXValue"_s,
            QString(QString::number(UnicodeText::characterCount(values.compose)) % pick(u" / 280"_s, u" of 280"_s)));
        break;
    case SimTeamsControl::showWhenMessagedCheckbox:
        target.set(u"AXRole"_s, u"AXCheckBox"_s);
        target.set(u"AXTitle"_s, pick(u"Show when people message me"_s, u"Display when messaged"_s));
        target.set(u"AXDOMIdentifier"_s, pick(u"checkbox-rd2"_s, u"checkbox-show-note"_s));
        // The state is a number, unlike the text "mixed" that SimTeams::answer() returns when the
        // checkbox is made unreadable.
        target.set(u"AXValue"_s, values.showWhenMessaged ? 1.0 : 0.0);
        break;
    case SimTeamsControl::clearAfterPopup:
        target.set(u"AXRole"_s, u"AXPopUpButton"_s);
        target.set(u"AXTitle"_s,
                   QString(pick(u"Clear status message after "_s, u"Expires after "_s) % values.clearAfter));
        break;
    case SimTeamsControl::clearAfterOption:
        target.set(u"AXRole"_s, u"AXMenuItem"_s);
        // Renaming changes the title alone: "1 hour" reads "Clear after 1 hour", but choosing it
        // still stores "1 hour", since activate() takes the node's data.
        target.set(u"AXTitle"_s, pick(target.data, QString(u"Clear after "_s % target.data)));
        break;
    case SimTeamsControl::doneButton:
        target.set(u"AXRole"_s, u"AXButton"_s);
        target.set(u"AXTitle"_s, pick(u"Done"_s, u"Save"_s));
        break;
    }
}

} // namespace brevito::SimTeamsLook
