// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito::OnboardingPolicy {

// Describes the verdict on showing the setup window: decide() turns two flags into a Decision,
// which carries its reason and can describe itself for the log.
enum class Reason { setupNotCompleted, accessibilityMissing };

QString rawValue(Reason reason);
std::optional<Reason> reasonFromRawValue(const QString &raw);

// Show the setup window, and why, or skip it.
class Decision {
public:
    static Decision show(Reason reason) { return Decision(reason); }
    static Decision skip() { return Decision(std::nullopt); }

    bool shouldShow() const { return m_reason.has_value(); }
    const std::optional<Reason> &reason() const { return m_reason; }
    QString logDescription() const;

    friend bool operator==(const Decision &, const Decision &) = default;

private:
    // Private, so a Decision comes from show() or skip().
    explicit Decision(std::optional<Reason> reason) : m_reason(reason) { }
    // Empty means skip. With no separate flag, the verdict and its reason cannot disagree.
    std::optional<Reason> m_reason;
};

Decision decide(bool hasCompletedOnboarding, bool hasAccessibility);

} // namespace brevito::OnboardingPolicy
