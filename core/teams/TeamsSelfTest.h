// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/SelectorSelfTestReport.h"

namespace brevito {

class TeamsAccessibility;

// Walks the path a status write takes (profile button, profile menu, status
// editor) without changing anything, and reports which selectors were found.
class TeamsSelfTest {
public:
    explicit TeamsSelfTest(TeamsAccessibility &accessibility) : m_accessibility(accessibility) { }

    // Waits for the Teams lock; fails with TeamsAccessibilityError.
    SelectorSelfTestReport run();
    // Absent at once when another Teams operation holds the lock.
    std::optional<SelectorSelfTestReport> runIfIdle();

private:
    SelectorSelfTestReport test();

    TeamsAccessibility &m_accessibility;
};

} // namespace brevito
