// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/ContextMenuPaster.h"

#include "core/common/UnicodeText.h"
#include "core/teams/AXElement.h"
#include "core/teams/AXPoll.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/ClipboardLoan.h"
#include "platform/linux/PasteMenuItem.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

constexpr double menuWait = 2;
constexpr double pasteWait = 2;
constexpr double pollInterval = 0.02;
// A context menu sits a few levels under its own untitled window.
constexpr int menuDepth = 6;

bool isMenu(const AXElement &element) { return element.role() == u"AXMenu"; }

// The menus open in the application's untitled windows (the browser's own
// window has a title and is not searched).
QList<AXElement> openMenus(const AXElement &application)
{
    QList<AXElement> menus;
    for (const AXElement &window : application.elements(u"AXWindows"_s)) {
        if (!window.title().value_or(QString()).isEmpty())
            continue;
        if (const auto menu = window.nearestDescendant(menuDepth, {u"AXRole"_s}, isMenu))
            menus.append(menu->element);
    }
    return menus;
}

QString pathOf(const AXElement &element)
{
    const auto *ref = AtspiAccessibility::refOf(element.raw());
    return ref ? ref->path.path() : QString();
}

} // namespace

ContextMenuPaster::ContextMenuPaster(AtspiAccessibility &accessibility, Clock &clock)
    : m_accessibility(accessibility), m_clock(clock)
{ }

TextPaster::Outcome ContextMenuPaster::replaceText(const AXRef &field, const QString &text)
{
    const AXElement box(m_accessibility, field);
    if (!box.exists())
        return Outcome::fieldGone;
    const AXElement application(m_accessibility, AtspiAccessibility::applicationOf(field));
    QStringList menusBefore;
    for (const AXElement &menu : openMenus(application))
        menusBefore.append(pathOf(menu));

    const ClipboardLoan loan(text);
    if (!loan.isLent())
        return Outcome::clipboardUnavailable;
    // Selected, the old text is what the paste replaces.
    if (m_accessibility.scrollIntoView(field) != AXErrorCode::success
        || m_accessibility.selectAllText(field) != AXErrorCode::success)
        return box.exists() ? Outcome::notAccepted : Outcome::fieldGone;
    if (box.performAction(u"AXShowMenu"_s) != AXErrorCode::success)
        return Outcome::noMenu;

    std::optional<AXElement> menu;
    AXPoll::wait(m_clock, menuWait, pollInterval, [&] {
        for (const AXElement &open : openMenus(application)) {
            if (!menusBefore.contains(pathOf(open)))
                menu = open;
        }
        return menu.has_value();
    });
    if (!menu)
        return Outcome::noMenu;

    QList<AXElement> items;
    QStringList labels;
    for (const AXElement &item : menu->children()) {
        const AXElement read = item.withAttributesRead({u"AXRole"_s, u"AXTitle"_s, u"AXDescription"_s});
        if (read.role() != u"AXMenuItem")
            continue;
        items.append(item);
        labels.append(read.axDescription().value_or(read.title().value_or(QString())));
    }
    const auto paste = PasteMenuItem::pick(labels);
    if (!paste)
        return Outcome::noPasteItem;
    if (items.at(*paste).performAction(u"AXPress"_s) != AXErrorCode::success)
        return Outcome::noPasteItem;

    // The clipboard goes back only once the field has its text: the browser reads it when it pastes.
    const bool landed = AXPoll::wait(m_clock, pasteWait, pollInterval, [&] {
        return UnicodeText::trimWhitespaceAndNewlines(box.value().value_or(QString())) == text;
    });
    return landed ? Outcome::pasted : Outcome::notAccepted;
}

} // namespace brevito
