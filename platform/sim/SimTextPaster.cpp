// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimTextPaster.h"

#include "platform/sim/SimAccessibility.h"

namespace brevito {

// Hands the paste to the simulated accessibility layer and turns its error code into an outcome; a
// code without its own case, such as illegalArgument, becomes notAccepted.
TextPaster::Outcome SimTextPaster::replaceText(const AXRef &field, const QString &text)
{
    switch (m_accessibility.paste(field, text)) {
    case AXErrorCode::success: return Outcome::pasted;
    case AXErrorCode::actionUnsupported: return Outcome::noMenu;
    case AXErrorCode::invalidUIElement: return Outcome::fieldGone;
    default: return Outcome::notAccepted;
    }
}

} // namespace brevito
