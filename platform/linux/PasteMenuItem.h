// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <optional>

namespace brevito::PasteMenuItem {

// Which item of a text field's context menu pastes, from the items' labels in
// menu order: the one labelled Paste; else, in another language, the one
// whose shortcut is the plain paste key (Ctrl+V, Strg+V…); else, in a menu
// whose items have no names, the third, as browsers put Cut, Copy, Paste
// first. None in a menu of named items without either.
std::optional<qsizetype> pick(const QStringList &labels);

} // namespace brevito::PasteMenuItem
