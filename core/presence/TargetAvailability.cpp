// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/TargetAvailability.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Spells an availability as its case name, adding the stored reason for the two kinds that carry
// one.
QString TargetAvailability::textualForm() const
{
    // The reason goes in as it is, without escaping: needsRecovery with the reason "flyout open"
    // gives needsRecovery("flyout open").
    const auto withPayload = [this](const QString &name) -> QString { return name % u"(\""_s % m_reason % u"\")"_s; };
    switch (m_kind) {
    case Kind::ready: return u"ready"_s;
    case Kind::permissionMissing: return u"permissionMissing"_s;
    case Kind::appNotRunning: return u"appNotRunning"_s;
    case Kind::needsRecovery: return withPayload(u"needsRecovery"_s);
    case Kind::selectorsBroken: return withPayload(u"selectorsBroken"_s);
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace brevito
