// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AccessibilityApi.h"

namespace brevito {

// Text put into a field of another application as a paste, where that
// application takes no keys while it is in the background (a browser). The
// clipboard is borrowed for it and given back.
class TextPaster {
public:
    enum class Outcome { pasted, fieldGone, noMenu, noPasteItem, clipboardUnavailable, notAccepted };

    virtual ~TextPaster() = default;
    // Replaces the whole text of the field. Whatever it answers, what the
    // field reads afterwards is the judge.
    virtual Outcome replaceText(const AXRef &field, const QString &text) = 0;

    static QString describe(Outcome outcome);
};

} // namespace brevito
