// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brevito {

// Whether the status target can be driven now, and if not, why.
class TargetAvailability {
public:
    enum class Kind { ready, permissionMissing, appNotRunning, needsRecovery, selectorsBroken };

    static TargetAvailability ready() { return TargetAvailability(Kind::ready); }
    static TargetAvailability permissionMissing() { return TargetAvailability(Kind::permissionMissing); }
    static TargetAvailability appNotRunning() { return TargetAvailability(Kind::appNotRunning); }
    static TargetAvailability needsRecovery(const QString &reason)
    {
        return TargetAvailability(Kind::needsRecovery, reason);
    }
    static TargetAvailability selectorsBroken(const QString &missing)
    {
        return TargetAvailability(Kind::selectorsBroken, missing);
    }

    Kind kind() const { return m_kind; }
    // The reason of needsRecovery, the missing controls of selectorsBroken.
    const QString &reason() const { return m_reason; }
    bool isReady() const { return m_kind == Kind::ready; }

    // The case name, with the payload quoted in parentheses where there is one.
    QString textualForm() const;

    friend bool operator==(const TargetAvailability &, const TargetAvailability &) = default;

private:
    explicit TargetAvailability(Kind kind, QString reason = {}) : m_kind(kind), m_reason(std::move(reason)) { }

    Kind m_kind;
    QString m_reason;
};

} // namespace brevito
