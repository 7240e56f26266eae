// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brevito {

class AutomationConsent;
class Workspace;

// Whether this program may automate an application.
class AutomationPermission {
public:
    enum class Kind { unknown, notDetermined, denied, granted, targetNotRunning };

    static AutomationPermission unknown(qint32 status) { return {Kind::unknown, status}; }
    static AutomationPermission notDetermined() { return {Kind::notDetermined, 0}; }
    static AutomationPermission denied() { return {Kind::denied, 0}; }
    static AutomationPermission granted() { return {Kind::granted, 0}; }
    static AutomationPermission targetNotRunning() { return {Kind::targetNotRunning, 0}; }

    Kind kind() const { return m_kind; }
    // The raw status of `unknown`.
    qint32 status() const { return m_status; }
    bool isUsable() const { return m_kind == Kind::granted; }

    friend bool operator==(const AutomationPermission &, const AutomationPermission &) = default;

private:
    AutomationPermission(Kind kind, qint32 status) : m_kind(kind), m_status(status) { }

    Kind m_kind;
    qint32 m_status;
};

namespace SpotifyAutomation {

// Asks the system; with promptIfNeeded it may ask the user first and answers
// once the user has, so call it off the main thread.
AutomationPermission permission(AutomationConsent &consent, const QString &bundleIdentifier, bool promptIfNeeded);
AutomationPermission classify(qint32 status);
// Opens the system's settings for automation permissions.
void openAutomationSettings(Workspace &workspace);

} // namespace SpotifyAutomation

} // namespace brevito
