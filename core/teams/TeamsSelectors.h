// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/StatusMessage.h"
#include "core/teams/AXSelector.h"

#include <QStringList>

namespace brevito::TeamsSelectors {

// Every Teams control the program looks for, in one place: when Teams'
// interface changes, this is what is fixed, and the self-test reports by
// these names.
const AXSelector &profileButton();
const AXSelector &profileDialog();
const AXSelector &statusReadout();
const AXSelector &editStatusButton();
const AXSelector &deleteStatusButton();
const AXSelector &setStatusItem();
const AXSelector &composeBox();
const AXSelector &characterCounter();
const AXSelector &showWhenMessagedCheckbox();
const AXSelector &clearAfterPopup();
const AXSelector &doneButton();
// The item of the clear-after menu with this label.
AXSelector clearAfterOption(const QString &label);

// The most characters Teams accepts in a status message.
constexpr int statusCharacterLimit = StatusMessage::characterLimit;
// The items of Teams' clear-after menu, in menu order.
const QStringList &clearAfterOptions();
// Lower-case fragments of window titles that show a sign-in screen.
const QStringList &signInWindowTitleFragments();

// Surfaces the program opens while reading or writing; while one is shown, a flyout is open.
const QList<AXSelector> &ourStatusSurfaces();
// What the open status editor is expected to show.
const QList<AXSelector> &editorSelectors();

bool titleIndicatesSignIn(const std::optional<QString> &title);

} // namespace brevito::TeamsSelectors
