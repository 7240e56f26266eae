// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TimePoint.h"

#include <QString>
#include <optional>

namespace brevito {

// What the program is doing, as the user sees it in every window.
class AppState {
public:
    enum class Kind {
        spotifyPermissionMissing,
        spotifyRateLimited,
        spotifyUnreachable,
        teamsSelectorsChanged,
        manualOverrideDetected,
        disabled,
        ready,
        syncing,
        noPlayback,
        spotifyDisconnected,
        spotifyAuthExpired,
        spotifyAutomationDenied,
        teamsNotRunning,
        teamsAccessibilityPermissionMissing,
        teamsAccessibilityTreeUnavailable,
        teamsSignedOut,
        teamsMinimized,
        recovering,
        // The status reached through a Microsoft 365 account.
        microsoftAccountNeedsAttention,
        microsoftGraphUnreachable,
    };

    enum class Severity { active, idle, warning, error };

    static AppState spotifyPermissionMissing(const QString &permission)
    {
        return {Kind::spotifyPermissionMissing, permission};
    }
    static AppState spotifyRateLimited(TimePoint until) { return {Kind::spotifyRateLimited, std::nullopt, until}; }
    static AppState spotifyUnreachable(const QString &what) { return {Kind::spotifyUnreachable, what}; }
    static AppState teamsSelectorsChanged(const QString &missing) { return {Kind::teamsSelectorsChanged, missing}; }
    static AppState manualOverrideDetected(const std::optional<QString> &shown)
    {
        return {Kind::manualOverrideDetected, shown};
    }
    static AppState microsoftAccountNeedsAttention(const QString &why)
    {
        return {Kind::microsoftAccountNeedsAttention, why};
    }
    static AppState microsoftGraphUnreachable(const QString &why) { return {Kind::microsoftGraphUnreachable, why}; }
    // The cases without a payload.
    static AppState of(Kind kind) { return {kind}; }

    Kind kind() const { return m_kind; }
    // The text of the cases that carry one (optional for manualOverrideDetected).
    const std::optional<QString> &text() const { return m_text; }
    // spotifyRateLimited only.
    TimePoint until() const { return m_until; }

    QString title() const;
    // `now` only matters for spotifyRateLimited, which counts down to its deadline.
    std::optional<QString> detail(TimePoint now) const;
    Severity severity() const;
    bool needsUserAction() const;
    // A state of the Teams app itself: not running, signed out, its interface.
    bool concernsTeamsApp() const;

    friend bool operator==(const AppState &, const AppState &) = default;

private:
    AppState(Kind kind, std::optional<QString> text = std::nullopt, TimePoint until = {})
        : m_kind(kind), m_text(std::move(text)), m_until(until)
    { }

    Kind m_kind;
    std::optional<QString> m_text;
    TimePoint m_until;
};

} // namespace brevito
