// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimLoginItems.h"

namespace brevito {

// Both calls are counted first, then either return the configured failure with the status
// untouched or change the status and return nothing.
std::optional<QString> SimLoginItems::registerItem()
{
    ++m_registrations;
    if (m_registrationFailure)
        return m_registrationFailure;
    // The approval setting is read here only; switching it later leaves the status alone.
    m_status = m_requiresApproval ? Status::requiresApproval : Status::enabled;
    return std::nullopt;
}

std::optional<QString> SimLoginItems::unregisterItem()
{
    ++m_unregistrations;
    if (m_unregistrationFailure)
        return m_unregistrationFailure;
    m_status = Status::notRegistered;
    return std::nullopt;
}

} // namespace brevito
