// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/app/OnboardingPolicy.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::OnboardingPolicy {

// Decides whether the setup window appears, and converts the reason to and from the text used in
// the log line.
QString rawValue(Reason reason)
{
    return reason == Reason::setupNotCompleted ? u"setupNotCompleted"_s : u"accessibilityMissing"_s;
}

std::optional<Reason> reasonFromRawValue(const QString &raw)
{
    // Searching through rawValue() keeps each spelling in one place. The match is exact, so empty
    // or unknown text gives no reason.
    for (const Reason reason : {Reason::setupNotCompleted, Reason::accessibilityMissing}) {
        if (rawValue(reason) == raw)
            return reason;
    }
    return std::nullopt;
}

QString Decision::logDescription() const
{
    return m_reason ? u"showing setup ("_s + rawValue(*m_reason) + u")"_s : u"setup already complete, not showing"_s;
}

Decision decide(bool hasCompletedOnboarding, bool hasAccessibility)
{
    // Unfinished setup takes precedence: with both flags false the reason is setupNotCompleted.
    if (!hasCompletedOnboarding)
        return Decision::show(Reason::setupNotCompleted);
    return hasAccessibility ? Decision::skip() : Decision::show(Reason::accessibilityMissing);
}

} // namespace brevito::OnboardingPolicy
