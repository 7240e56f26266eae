// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/platform/TextPaster.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Turns a paste outcome into a short lower-case phrase without a final full stop, so it can stand
// inside a longer sentence. A value outside the enumerators falls through the switch and gives a
// null string.
QString TextPaster::describe(Outcome outcome)
{
    switch (outcome) {
    case Outcome::pasted: return u"pasted"_s;
    case Outcome::fieldGone: return u"the field was gone"_s;
    case Outcome::noMenu: return u"the field's context menu did not open"_s;
    case Outcome::noPasteItem: return u"the context menu had no Paste item"_s;
    case Outcome::clipboardUnavailable: return u"the clipboard could not be borrowed"_s;
    case Outcome::notAccepted: return u"the field did not take the pasted text"_s;
    }
    return {};
}

} // namespace brevito
