// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/AppState.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Turns one state into what the user is told and how urgent it is: a title, an optional
// explanation, a severity and two yes-or-no answers. Each method switches on m_kind independently;
// only detail() also reads m_text, m_until and the time passed in. Nothing ties the switches
// together, so a new kind has to be placed in each by hand. title(), detail() and severity() list
// the kinds without a default, whereas concernsTeamsApp() and needsUserAction() quietly answer
// false for a kind they do not list.
QString AppState::title() const
{
    switch (m_kind) {
    case Kind::spotifyPermissionMissing: return u"Spotify permission needed"_s;
    case Kind::spotifyRateLimited: return u"Spotify rate limited"_s;
    case Kind::spotifyUnreachable: return u"Spotify unreachable"_s;
    case Kind::teamsSelectorsChanged: return u"Teams UI changed"_s;
    case Kind::manualOverrideDetected: return u"Manual status detected"_s;
    case Kind::disabled: return u"Paused"_s;
    case Kind::ready: return u"Active"_s;
    case Kind::syncing: return u"Updating Teams\u2026"_s;
    case Kind::noPlayback: return u"Nothing playing"_s;
    case Kind::spotifyDisconnected: return u"Spotify not connected"_s;
    case Kind::spotifyAuthExpired: return u"Spotify sign-in expired"_s;
    case Kind::spotifyAutomationDenied: return u"Can't read Spotify"_s;
    case Kind::teamsNotRunning: return u"Teams not running"_s;
    case Kind::teamsAccessibilityPermissionMissing: return u"Needs Accessibility permission"_s;
    case Kind::teamsAccessibilityTreeUnavailable: return u"Teams interface unavailable"_s;
    case Kind::teamsSignedOut: return u"Teams is signed out"_s;
    case Kind::teamsMinimized: return u"Teams is minimized"_s;
    case Kind::recovering: return u"Reconnecting\u2026"_s;
    case Kind::microsoftAccountNeedsAttention: return u"Microsoft 365 account needs attention"_s;
    case Kind::microsoftGraphUnreachable: return u"Microsoft Graph unreachable"_s;
    }
    // Promises the compiler that the switch has returned. A kind without a case would be undefined
    // behaviour in a release build, not an empty title, so the cases must stay complete.
    Q_UNREACHABLE();
    return {};
}

std::optional<QString> AppState::detail(TimePoint now) const
{
    // An absent text becomes an empty one here, so the branches below can join it without
    // checking.
    const QString text = m_text.value_or(QString());
    switch (m_kind) {
    case Kind::spotifyPermissionMissing:
        return u"Reconnect Spotify to grant the missing permission ("_s % text % u")."_s;
    case Kind::spotifyRateLimited: {
        // Drops the fraction and stops at zero: 12.9 seconds left reads as 12s, and a moment
        // already 3 seconds past reads as 0s. The sentence is fixed for the given now, so a
        // countdown has to ask again with a later time.
        const double remaining = std::max(0.0, std::trunc(secondsBetween(now, m_until)));
        return u"Spotify asked us to slow down. Retrying in "_s % QString::number(static_cast<qint64>(remaining))
            % u"s."_s;
    }
    // The stored text is the whole explanation for these kinds. Without one the result is a
    // present but empty string, which differs from the nullopt returned for ready and syncing.
    case Kind::spotifyUnreachable:
    case Kind::microsoftAccountNeedsAttention:
    case Kind::microsoftGraphUnreachable: return text;
    case Kind::teamsSelectorsChanged:
        return u"Teams' interface changed, so status automation has been paused. "_s % text;
    case Kind::manualOverrideDetected:
        // Tests m_text itself, not the local copy, because only the optional tells an unknown
        // status from one known to be empty. An empty status is still quoted, as a pair of
        // quotation marks with nothing between them.
        if (m_text)
            return u"You set your status to \""_s % text % u"\". Automatic updates are paused."_s;
        return u"You changed your Teams status. Automatic updates are paused."_s;
    case Kind::disabled: return u"Status sync is turned off."_s;
    // No value means there is nothing to explain, so callers must handle a state that has only a
    // title.
    case Kind::ready:
    case Kind::syncing: return std::nullopt;
    case Kind::noPlayback: return u"Your Teams status will update when playback starts."_s;
    case Kind::spotifyDisconnected: return u"Connect Spotify to start syncing."_s;
    case Kind::spotifyAuthExpired: return u"Reconnect Spotify to continue."_s;
    case Kind::spotifyAutomationDenied:
        return u"Allow Brevito to control Spotify in System Settings \u25B8 Privacy & Security \u25B8 Automation, or "
               u"switch to the Spotify Web API source."_s;
    case Kind::teamsNotRunning: return u"Start Microsoft Teams to resume syncing."_s;
    case Kind::teamsAccessibilityPermissionMissing:
        return u"Brevito needs Accessibility permission to update your status."_s;
    case Kind::teamsAccessibilityTreeUnavailable:
        return u"Teams is running but is not exposing its interface. Trying to recover."_s;
    case Kind::teamsSignedOut:
        return u"Teams is asking you to sign in. Syncing is paused so it doesn't get in your way \u2014 it resumes "
               u"on its own once you're back in."_s;
    case Kind::teamsMinimized:
        return u"Teams is minimized. Updates are paused rather than pulling its window back in front of you \u2014 "
               u"they resume as soon as you open Teams again."_s;
    case Kind::recovering: return u"Restoring the connection to Teams."_s;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

bool AppState::concernsTeamsApp() const
{
    // Answers for the Teams app itself, not for everything that mentions Teams:
    // manualOverrideDetected and recovering give false although their details speak of Teams, and
    // so do the Microsoft account and Graph kinds.
    switch (m_kind) {
    case Kind::teamsSelectorsChanged:
    case Kind::teamsNotRunning:
    case Kind::teamsAccessibilityPermissionMissing:
    case Kind::teamsAccessibilityTreeUnavailable:
    case Kind::teamsSignedOut:
    case Kind::teamsMinimized: return true;
    default: return false;
    }
}

AppState::Severity AppState::severity() const
{
    // The kinds rated error are the same seven for which needsUserAction() returns true. The two
    // lists are written out separately, so moving a kind in one calls for a look at the other.
    switch (m_kind) {
    case Kind::ready:
    case Kind::syncing: return Severity::active;
    case Kind::disabled:
    case Kind::noPlayback:
    case Kind::recovering: return Severity::idle;
    case Kind::spotifyRateLimited:
    case Kind::spotifyUnreachable:
    case Kind::manualOverrideDetected:
    // A warning, not an error: the details of teamsNotRunning, teamsSignedOut and teamsMinimized
    // say that syncing resumes once Teams is back.
    case Kind::teamsNotRunning:
    case Kind::teamsAccessibilityTreeUnavailable:
    case Kind::teamsSignedOut:
    case Kind::teamsMinimized:
    case Kind::microsoftGraphUnreachable: return Severity::warning;
    case Kind::spotifyPermissionMissing:
    case Kind::teamsSelectorsChanged:
    case Kind::spotifyDisconnected:
    case Kind::spotifyAuthExpired:
    case Kind::spotifyAutomationDenied:
    case Kind::teamsAccessibilityPermissionMissing:
    case Kind::microsoftAccountNeedsAttention: return Severity::error;
    }
    Q_UNREACHABLE();
    return Severity::error;
}

bool AppState::needsUserAction() const
{
    switch (m_kind) {
    case Kind::spotifyPermissionMissing:
    case Kind::teamsSelectorsChanged:
    case Kind::spotifyDisconnected:
    case Kind::spotifyAuthExpired:
    case Kind::spotifyAutomationDenied:
    case Kind::teamsAccessibilityPermissionMissing:
    case Kind::microsoftAccountNeedsAttention: return true;
    // Includes teamsSignedOut and spotifyRateLimited, whose details describe a pause that ends
    // without any step in Brevito.
    default: return false;
    }
}

} // namespace brevito
