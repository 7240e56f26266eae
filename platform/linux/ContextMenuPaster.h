// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TextPaster.h"

namespace brevito {

class AtspiAccessibility;
class Clock;

// Pastes into a browser's text field without its window in front: the text
// goes on the clipboard, the field's own context menu opens through AT-SPI
// and its Paste item is pressed, and the clipboard gets back what it held.
// The menu shows for a moment; the page sees a paste the user could have made.
class ContextMenuPaster : public TextPaster {
public:
    ContextMenuPaster(AtspiAccessibility &accessibility, Clock &clock);

    Outcome replaceText(const AXRef &field, const QString &text) override;

private:
    AtspiAccessibility &m_accessibility;
    Clock &m_clock;
};

} // namespace brevito
