// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/spotify/SpotifyAutomation.h"

#include "core/platform/AutomationConsent.h"
#include "core/platform/Workspace.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::SpotifyAutomation {

AutomationPermission permission(AutomationConsent &consent, const QString &bundleIdentifier, bool promptIfNeeded)
{
    return classify(consent.determinePermission(bundleIdentifier, promptIfNeeded));
}

// Keeps "not asked yet" (-1744) apart from a refusal (-1743). A status outside the list keeps its
// number: -50 becomes unknown with status() equal to -50.
AutomationPermission classify(qint32 status)
{
    switch (status) {
    case 0: return AutomationPermission::granted();
    case -1744: return AutomationPermission::notDetermined();
    case -1743: return AutomationPermission::denied();
    case -600: return AutomationPermission::targetNotRunning();
    default: return AutomationPermission::unknown(status);
    }
}

void openAutomationSettings(Workspace &workspace)
{
    // The part after the question mark leads straight to the Automation list of the macOS privacy
    // settings instead of their front page.
    workspace.openURL(QUrl(u"x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"_s));
}

} // namespace brevito::SpotifyAutomation
