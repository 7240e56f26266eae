// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TextPaster.h"

namespace brevito {

class SimAccessibility;

// Pastes into the simulated desktop's applications through their fields' context menus.
class SimTextPaster : public TextPaster {
public:
    explicit SimTextPaster(SimAccessibility &accessibility) : m_accessibility(accessibility) { }

    Outcome replaceText(const AXRef &field, const QString &text) override;

private:
    SimAccessibility &m_accessibility;
};

} // namespace brevito
