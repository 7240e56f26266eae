// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <optional>

namespace brevito::PasteMenuItem {

// Which item of a text field's context menu pastes, from the items' labels in
// menu order: the one labelled Paste; else, in another language, the one
// whose shortcut is the plain paste key (Ctrl+V, Strg+V…); else the third
// item, as browsers put Cut, Copy, Paste first.
std::optional<qsizetype> pick(const QStringList &labels);

} // namespace brevito::PasteMenuItem
