// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsSelectors.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace brevito::TeamsSelectors {

namespace {

// Defines how each Teams control is recognised: a selector joins a name and a readable description
// to a predicate over an element's accessibility attributes and the list of attributes it reads.
// The fixed selectors are built on first use and then shared, while clearAfterOption() builds a
// new one for each label. The helpers here treat an absent attribute as no match. Apart from roles
// and DOM identifiers, matching rests on Teams' English wording. Sign-in screens are judged
// separately, from window titles alone.
bool equals(const std::optional<QString> &value, QStringView expected) { return value && *value == expected; }
bool startsWith(const std::optional<QString> &value, QStringView prefix) { return value && value->startsWith(prefix); }
bool contains(const std::optional<QString> &value, QStringView part) { return value && value->contains(part); }

// Case is ignored as the user's locale has it (in Turkish, "İ" is the capital of "i").
bool containsIgnoringCase(const QString &text, const QString &lowerCasePart)
{
    // Only the text is lowered, so a part with a capital in it would not be found.
    return QLocale().toLower(text).contains(lowerCasePart);
}

// Description, a blank, then the other text; absent parts count as empty.
QString joined(const std::optional<QString> &description, const std::optional<QString> &other)
{
    // The blank keeps the last word of one text from running into the first of the other. With no
    // description and the title "Set status message", the result starts with a blank, which a
    // contains test does not mind.
    return description.value_or(QString()) % u' ' % other.value_or(QString());
}

const QString role = u"AXRole"_s;
const QString subrole = u"AXSubrole"_s;
const QString title = u"AXTitle"_s;
const QString description = u"AXDescription"_s;
const QString value = u"AXValue"_s;
const QString placeholder = u"AXPlaceholderValue"_s;
const QString domIdentifier = u"AXDOMIdentifier"_s;

// The list in reads has to name each attribute the predicate asks for, so change the two together.
// The predicate comes last here, so that the lambda ends the call, but third in AXSelector.
AXSelector selector(const QString &name, const QString &describedAs, const QStringList &reads,
                    std::function<bool(const AXElement &)> predicate)
{
    return {name, describedAs, std::move(predicate), reads};
}

} // namespace

const AXSelector &profileButton()
{
    static const AXSelector s = selector(
        u"profileButton"_s,
        u"AXButton with AXDOMIdentifier \"idna-me-control-avatar-trigger\", or AXDescription starting \"Your profile\""_s,
        {role, domIdentifier, description}, [](const AXElement &e) {
            // The role is required either way; the identifier or the description then suffices, so
            // the button is still found when one of the two changes.
            return equals(e.role(), u"AXButton")
                && (equals(e.domIdentifier(), u"idna-me-control-avatar-trigger")
                    || startsWith(e.axDescription(), u"Your profile"));
        });
    return s;
}

const AXSelector &profileDialog()
{
    static const AXSelector s = selector(u"profileDialog"_s, u"AXApplicationDialog described \"Profile menu\""_s,
                                         {subrole, description}, [](const AXElement &e) {
                                             // Testing the subrole first spares other elements the
                                             // lower-casing.
                                             if (!equals(e.subrole(), u"AXApplicationDialog"))
                                                 return false;
                                             const auto described = e.axDescription();
                                             return described && containsIgnoringCase(*described, u"profile menu"_s);
                                         });
    return s;
}

const AXSelector &statusReadout()
{
    static const AXSelector s = selector(
        u"statusReadout"_s, u"AXTextField with AXDescription starting \"Your current status message\""_s,
        {role, description}, [](const AXElement &e) {
            // Only the start is compared, so text that follows these words does not matter.
            return equals(e.role(), u"AXTextField") && startsWith(e.axDescription(), u"Your current status message");
        });
    return s;
}

const AXSelector &editStatusButton()
{
    static const AXSelector s =
        selector(u"editStatusButton"_s, u"AXButton with AXDescription \"Edit status message\""_s, {role, description},
                 [](const AXElement &e) {
                     // The whole description must match, case included; this also keeps the button
                     // apart from the delete button, which has the same role.
                     return equals(e.role(), u"AXButton") && equals(e.axDescription(), u"Edit status message");
                 });
    return s;
}

const AXSelector &deleteStatusButton()
{
    static const AXSelector s =
        selector(u"deleteStatusButton"_s, u"AXButton with AXDescription \"Delete status message\""_s,
                 {role, description}, [](const AXElement &e) {
                     return equals(e.role(), u"AXButton") && equals(e.axDescription(), u"Delete status message");
                 });
    return s;
}

const AXSelector &setStatusItem()
{
    static const AXSelector s =
        selector(u"setStatusItem"_s, u"AXMenuItem or AXButton whose name contains \"set status message\""_s,
                 {role, description, title}, [](const AXElement &e) {
                     const auto kind = e.role();
                     // The entry may be a menu item or a button, and may carry its name as
                     // description or title, so both are searched as one text.
                     return (equals(kind, u"AXMenuItem") || equals(kind, u"AXButton"))
                         && containsIgnoringCase(joined(e.axDescription(), e.title()), u"set status message"_s);
                 });
    return s;
}

const AXSelector &composeBox()
{
    static const AXSelector s = selector(
        u"composeBox"_s,
        u"element with AXDOMIdentifier \"status-note-compose\", or AXTextArea described \"\u2026mention someone in "
        u"your status\""_s,
        {domIdentifier, role, description, placeholder}, [](const AXElement &e) {
            // The identifier is enough by itself, whatever the role; the wording below is the
            // fallback.
            if (equals(e.domIdentifier(), u"status-note-compose"))
                return true;
            // Unlike setStatusItem(), this comparison heeds case. The hint may stand in the
            // description or in the placeholder.
            return equals(e.role(), u"AXTextArea")
                && joined(e.axDescription(), e.placeholder()).contains(u"mention someone in your status");
        });
    return s;
}

const AXSelector &characterCounter()
{
    // "12 / 280" matches and "12/280" does not, as the blank is part of the test; what stands
    // before the slash is not checked. The limit is written out here, not taken from
    // statusCharacterLimit, so a new limit has to be entered here too.
    static const AXSelector s =
        selector(u"characterCounter"_s, u"AXStaticText whose AXValue matches \"N / 280\""_s, {role, value},
                 [](const AXElement &e) { return equals(e.role(), u"AXStaticText") && contains(e.value(), u"/ 280"); });
    return s;
}

const AXSelector &showWhenMessagedCheckbox()
{
    static const AXSelector s = selector(
        u"showWhenMessagedCheckbox"_s,
        u"AXCheckBox titled \"Show when people message me\" (AXDOMIdentifier \"checkbox-rd2\")"_s,
        {role, title, domIdentifier}, [](const AXElement &e) {
            // Title or identifier suffices, but the title has to match in full.
            return equals(e.role(), u"AXCheckBox")
                && (equals(e.title(), u"Show when people message me") || equals(e.domIdentifier(), u"checkbox-rd2"));
        });
    return s;
}

const AXSelector &clearAfterPopup()
{
    static const AXSelector s =
        selector(u"clearAfterPopup"_s, u"AXPopUpButton whose AXTitle starts \"Clear status message after\""_s,
                 {role, title}, [](const AXElement &e) {
                     // A prefix test, so the title may go on after these words.
                     return equals(e.role(), u"AXPopUpButton") && startsWith(e.title(), u"Clear status message after");
                 });
    return s;
}

const AXSelector &doneButton()
{
    static const AXSelector s =
        selector(u"doneButton"_s, u"AXButton titled \"Done\""_s, {role, title},
                 [](const AXElement &e) { return equals(e.role(), u"AXButton") && equals(e.title(), u"Done"); });
    return s;
}

AXSelector clearAfterOption(const QString &label)
{
    // The label is part of the name, so a report or log tells the options apart: "1 hour" gives
    // "clearAfterOption(1 hour)". The predicate keeps its own copy of the label, because the
    // selector outlives this call.
    return selector(u"clearAfterOption("_s % label % u")"_s,
                    u"AXMenuItem titled \""_s % label % u"\" in the clear-duration popup"_s, {role, title, description},
                    [label](const AXElement &e) {
                        return equals(e.role(), u"AXMenuItem")
                            && (equals(e.title(), label) || equals(e.axDescription(), label));
                    });
}

const QStringList &clearAfterOptions()
{
    // clearAfterOption() compares labels in full and by case, so these must be spelled exactly as
    // the menu shows them.
    static const QStringList options{u"Never"_s, u"Today"_s, u"1 hour"_s, u"4 hours"_s, u"This week"_s, u"Custom"_s};
    return options;
}

const QStringList &signInWindowTitleFragments()
{
    static const QStringList fragments{
        u"sign in"_s,
        u"sign out"_s,
        u"pick an account"_s,
        u"use another account"_s,
        u"enter password"_s,
        u"verify your identity"_s,
        u"we couldn't sign you in"_s,
        u"microsoft teams \u2014 login"_s,
    };
    return fragments;
}

const QList<AXSelector> &ourStatusSurfaces()
{
    // The list holds copies of the shared selectors, made on the first call.
    static const QList<AXSelector> surfaces{profileDialog(), composeBox(), statusReadout()};
    return surfaces;
}

const QList<AXSelector> &editorSelectors()
{
    // The self-test records these in list order once the editor is open, and treats the character
    // counter as optional. A selector added here becomes a required one there.
    static const QList<AXSelector> selectors{composeBox(), doneButton(), clearAfterPopup(), characterCounter()};
    return selectors;
}

bool titleIndicatesSignIn(const std::optional<QString> &title)
{
    // A window without a title gives no sign either way and counts as not signing in.
    if (!title || title->isEmpty())
        return false;
    // QString::toLower() ignores the user's locale, unlike containsIgnoringCase(). "SIGN IN"
    // therefore becomes "sign in" under a Turkish locale too, where the locale's own rules would
    // give a dotless "ı" and miss the fragment.
    const QString lowered = title->toLower();
    for (const QString &fragment : signInWindowTitleFragments()) {
        if (lowered.contains(fragment))
            return true;
    }
    return false;
}

} // namespace brevito::TeamsSelectors
