// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brevito {

// The texts that state a fact of the desktop Brevito runs on. The macOS set is
// the product's own wording; on Linux the same places tell the Linux truth
// (your media player, the Secret Service, the tray). One set is chosen at
// start-up, before any window or worker thread, and read from anywhere.
struct DesktopTexts {
    // Whether the Teams app can be driven here at all.
    bool drivesTeamsApp;
    // Whether Teams open in a browser can be driven here.
    bool drivesTeamsInBrowser;
    // Whether the local source reads Spotify itself (else any media player), so
    // that Spotify's own settings concern it.
    bool localSourceIsSpotify;

    // The local source as the source picker names it.
    QString localSourceName;
    QString localSourceSummary;
    QString sourceAppNotRunning;
    QString setupSourceIntro;
    QString setupSourceConsent;
    QString setupSourceMissingHint;
    QString setupSourceClosedHint;
    QString sourceMissing;
    QString sourceClosed;
    QString sourceIdle;
    QString whereBrevitoLives;
    QString accessibilityUse;
    // The accessibility permission's state, and what the button beside it does.
    QString accessibilityGranted;
    QString accessibilityMissing;
    QString accessibilityAction;
    // The settings pane where the permission is granted; empty where asking is enough.
    QString accessibilitySettings;
    // The setup's accessibility step: its title, why it is needed, and what follows the button.
    QString accessibilityStepTitle;
    QString accessibilityStepIntro;
    QString accessibilityStepAction;
    QString accessibilityStepFollowUp;
    QString accessibilityStepDone;
    QString automationUse;
    QString tokenStorage;
    // Where sign-ins are kept, as a sentence names it.
    QString secretStore;
    QString showWhenMessagedNote;
    // Why the self-test cannot run; empty where it can.
    QString selfTestUnavailable;

    static const DesktopTexts &macOS();
    static const DesktopTexts &linuxDesktop();
    static const DesktopTexts &current();
    static void use(const DesktopTexts &texts);
};

} // namespace brevito
