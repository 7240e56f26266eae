// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/AtspiFacts.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

using State = AtspiFacts::State;

const QHash<QString, QString> &roles()
{
    static const QHash<QString, QString> table{
        {u"application"_s, u"AXApplication"_s},
        {u"frame"_s, u"AXWindow"_s},
        {u"window"_s, u"AXWindow"_s},
        {u"document web"_s, u"AXWebArea"_s},
        {u"push button"_s, u"AXButton"_s},
        {u"toggle button"_s, u"AXCheckBox"_s},
        {u"check box"_s, u"AXCheckBox"_s},
        {u"radio button"_s, u"AXRadioButton"_s},
        {u"combo box"_s, u"AXPopUpButton"_s},
        {u"menu"_s, u"AXMenu"_s},
        {u"menu item"_s, u"AXMenuItem"_s},
        {u"check menu item"_s, u"AXMenuItem"_s},
        {u"radio menu item"_s, u"AXMenuItem"_s},
        {u"menu bar"_s, u"AXMenuBar"_s},
        {u"list box"_s, u"AXList"_s},
        {u"list"_s, u"AXList"_s},
        {u"list item"_s, u"AXStaticText"_s},
        {u"static"_s, u"AXStaticText"_s},
        {u"label"_s, u"AXStaticText"_s},
        {u"text"_s, u"AXStaticText"_s},
        {u"link"_s, u"AXLink"_s},
        {u"image"_s, u"AXImage"_s},
        {u"heading"_s, u"AXHeading"_s},
        {u"dialog"_s, u"AXGroup"_s},
        {u"alert"_s, u"AXGroup"_s},
        {u"section"_s, u"AXGroup"_s},
        {u"panel"_s, u"AXGroup"_s},
        {u"form"_s, u"AXGroup"_s},
        {u"tool bar"_s, u"AXToolbar"_s},
    };
    return table;
}

const QHash<QString, unsigned> &reads()
{
    using F = AtspiFacts;
    static const QHash<QString, unsigned> table{
        {u"AXRole"_s, F::roleRead | F::statesRead | F::objectAttributesRead},
        {u"AXSubrole"_s, F::roleRead},
        {u"AXRoleDescription"_s, F::roleRead},
        {u"AXTitle"_s, F::roleRead | F::namesRead | F::objectAttributesRead},
        {u"AXDescription"_s, F::roleRead | F::namesRead | F::objectAttributesRead},
        {u"AXValue"_s, F::roleRead | F::statesRead | F::textRead | F::namesRead},
        {u"AXPlaceholderValue"_s, F::objectAttributesRead},
        {u"AXDOMIdentifier"_s, F::objectAttributesRead},
        {u"AXChildren"_s, F::childrenRead},
        {u"AXWindows"_s, F::roleRead | F::childrenRead},
        {u"AXParent"_s, F::parentRead},
        {u"AXExpanded"_s, F::statesRead},
        {u"AXFocused"_s, F::statesRead},
        {u"AXEnabled"_s, F::statesRead},
        {u"AXMinimized"_s, F::statesRead},
    };
    return table;
}

bool isCheckable(const QString &role)
{
    return role == u"check box" || role == u"toggle button" || role == u"radio button"
        || role == u"check menu item" || role == u"radio menu item";
}

} // namespace

unsigned AtspiFacts::readsFor(const QString &attribute) { return reads().value(attribute, 0); }

QStringList AtspiFacts::attributeNames()
{
    QStringList names = reads().keys();
    names.sort();
    return names;
}

QSet<AtspiFacts::State> AtspiFacts::statesFromBits(const QList<uint> &words)
{
    QSet<State> states;
    for (int word = 0; word < words.size(); ++word) {
        for (int bit = 0; bit < 32; ++bit) {
            if (words.at(word) & (1u << bit))
                states.insert(static_cast<State>(word * 32 + bit));
        }
    }
    return states;
}

bool AtspiFacts::isGone() const { return roleName == u"invalid" || states.contains(State::defunct); }

QString AtspiFacts::axRole() const
{
    // A button that opens a menu or a list (aria-haspopup) is a pop-up button.
    const QString popup = objectAttributes.value(u"haspopup"_s, u"false"_s);
    if (roleName == u"push button" && popup != u"false")
        return u"AXPopUpButton"_s;
    if (roleName == u"entry")
        return states.contains(State::multiLine) ? u"AXTextArea"_s : u"AXTextField"_s;
    return roles().value(roleName, u"AXUnknown"_s);
}

std::optional<QString> AtspiFacts::axSubrole() const
{
    if (roleName == u"dialog" || roleName == u"alert")
        return u"AXApplicationDialog"_s;
    return std::nullopt;
}

bool AtspiFacts::nameIsDescription() const
{
    // A window's and an application's name is what their title bar shows.
    if (roleName == u"frame" || roleName == u"window" || roleName == u"application")
        return false;
    const QString from = objectAttributes.value(u"name-from"_s);
    return from == u"attribute" || from == u"title" || from == u"attribute-explicitly-empty";
}

AXAttributeResult AtspiFacts::attribute(const QString &attribute) const
{
    const auto some = [](AXAttributeValue value) { return AXAttributeResult{AXErrorCode::success, std::move(value)}; };
    const AXAttributeResult none{AXErrorCode::noValue, {}};
    const auto textOrNone = [&](const std::optional<QString> &value) {
        return value && !value->isEmpty() ? some(*value) : none;
    };

    if (attribute == u"AXRole")
        return some(axRole());
    if (attribute == u"AXSubrole") {
        const auto subrole = axSubrole();
        return subrole ? some(*subrole) : none;
    }
    if (attribute == u"AXRoleDescription")
        return some(roleName);
    if (attribute == u"AXTitle")
        return nameIsDescription() ? none : textOrNone(name);
    if (attribute == u"AXDescription")
        return nameIsDescription() ? textOrNone(name) : none;
    if (attribute == u"AXValue") {
        if (isCheckable(roleName))
            return some(states.contains(State::checked) ? 1.0 : 0.0);
        // A text leaf without a text interface still carries its text as its name.
        if (!text && (roleName == u"static" || roleName == u"label"))
            return textOrNone(name);
        return textOrNone(text);
    }
    if (attribute == u"AXPlaceholderValue" || attribute == u"AXDOMIdentifier") {
        const QString key = attribute == u"AXDOMIdentifier" ? u"id"_s : u"placeholder"_s;
        return objectAttributes.contains(key) ? some(objectAttributes.value(key)) : none;
    }
    if (attribute == u"AXChildren")
        return some(children);
    if (attribute == u"AXWindows")
        return roleName == u"application" ? some(children) : AXAttributeResult{AXErrorCode::attributeUnsupported, {}};
    if (attribute == u"AXParent")
        return parent ? some(parent) : none;
    if (attribute == u"AXExpanded")
        return some(states.contains(State::expanded));
    if (attribute == u"AXFocused")
        return some(states.contains(State::focused));
    if (attribute == u"AXEnabled")
        return some(states.contains(State::enabled) || states.contains(State::sensitive));
    if (attribute == u"AXMinimized")
        return some(states.contains(State::iconified));
    return {AXErrorCode::attributeUnsupported, {}};
}

} // namespace brevito
