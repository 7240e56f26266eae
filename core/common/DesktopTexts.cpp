// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/common/DesktopTexts.h"

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Keeps two complete sets of desktop wording and capability flags, plus one process-wide pointer
// to the set in force. Readers go through current(), which follows that pointer, while use()
// redirects it; macOS() and linuxDesktop() hand out the sets themselves and leave the pointer
// alone. Until use() is called, the macOS set is in force. Both sets are constant objects of
// static storage duration, so references to them stay good while the program runs, but static
// initialisers in other source files have no guaranteed order relative to them and should not read
// their strings.
const DesktopTexts macOSTexts{
    .drivesTeamsApp = true,
    .drivesTeamsInBrowser = false,
    .localSourceIsSpotify = true,
    .localSourceName = u"Local Spotify app"_s,
    .localSourceSummary =
        u"Reads the Spotify app on this Mac only. No sign-in, works offline, shows the primary artist only."_s,
    .sourceAppNotRunning = u"The Spotify app is not running on this Mac."_s,
    .setupSourceIntro = u"Brevito reads what's playing in the Spotify app on this Mac. No Spotify account setup, no "
                        u"sign-in."_s,
    .setupSourceConsent = u"macOS will ask for permission to read the currently playing track from Spotify. That's "
                          u"the only prompt this step needs."_s,
    .setupSourceMissingHint = u"The Spotify desktop app isn't installed. Get it from https://www.spotify.com/download, "
                              u"then come back to this step."_s,
    .setupSourceClosedHint = u"Open Spotify and play something, then choose Check Spotify."_s,
    .sourceMissing = u"Spotify isn't installed on this Mac. Install the Spotify desktop app from "
                     u"https://www.spotify.com/download, then check again."_s,
    .sourceClosed = u"Open Spotify, then try again."_s,
    .sourceIdle = u"Spotify is open but nothing is playing. Start a track, then check again."_s,
    .whereBrevitoLives = u"Brevito lives in your menu bar \u2014 look for the \u266A icon. It has no Dock icon."_s,
    .accessibilityUse = u"Required. Brevito uses the macOS Accessibility API to open your Teams profile menu and type "
                        u"your status, exactly as you would. It never reads your messages."_s,
    .accessibilityGranted = u"Granted"_s,
    .accessibilityMissing = u"Not granted"_s,
    .accessibilityAction = u"Open Accessibility settings\u2026"_s,
    .accessibilitySettings = u"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"_s,
    .accessibilityStepTitle = u"Allow Accessibility access"_s,
    .accessibilityStepIntro = u"Teams has no API for the custom status message, so this app updates it the way you "
                              u"would: it opens your profile menu and types."_s,
    .accessibilityStepAction = u"Allow Accessibility Access\u2026"_s,
    .accessibilityStepFollowUp =
        u"Switch on <b>Brevito</b> in the list that opens. This window updates by itself once you do."_s,
    .accessibilityStepDone = u"Granted. Brevito can update your status."_s,
    .automationUse = u"Only needed for the Local Spotify source, which reads the Spotify app on this Mac. macOS will "
                     u"ask the first time it is used. The Spotify Web API source does not need it."_s,
    .tokenStorage = u"Sign-in uses OAuth with PKCE. No client secret is used, and your tokens are stored in the macOS "
                    u"Keychain \u2014 never in files or logs."_s,
    .secretStore = u"the Keychain"_s,
    .showWhenMessagedNote = u"Teams does not report this checkbox's state to macOS, so it can only be set when Teams "
                            u"exposes it. If it stays unchecked, tick it once in Teams by hand."_s,
    .selfTestUnavailable = {},
};

// The three flags are the exact reverse of the macOS set's, so code that branches on them takes
// the other path here, and wording and flags have to change together. Designated initialisers must
// follow the declaration order in DesktopTexts. A field left out still compiles and silently
// becomes false or an empty string, so a new field needs an entry in both sets. The <b> tags in
// accessibilityStepFollowUp appear in both sets as well, and only a view that renders rich text
// shows them as bold.
const DesktopTexts linuxTexts{
    .drivesTeamsApp = false,
    .drivesTeamsInBrowser = true,
    .localSourceIsSpotify = false,
    .localSourceName = u"Media player"_s,
    .localSourceSummary = u"Reads your media player on this computer (Spotify or any player with MPRIS support). No "
                          u"sign-in, works offline, shows the primary artist only."_s,
    .sourceAppNotRunning = u"No media player is running on this computer."_s,
    .setupSourceIntro = u"Brevito reads what's playing in your media player \u2014 Spotify or any player with MPRIS "
                        u"support. No Spotify account setup, no sign-in."_s,
    .setupSourceConsent = u"Linux asks no permission for this: Brevito reads the player over the session bus."_s,
    .setupSourceMissingHint = u"No media player is running. Start Spotify or another player with MPRIS support, then "
                              u"come back to this step."_s,
    .setupSourceClosedHint = u"Open your media player and play something, then choose Check Spotify."_s,
    .sourceMissing = u"No media player is running. Start Spotify or another player with MPRIS support, then check "
                     u"again."_s,
    .sourceClosed = u"Open your media player, then try again."_s,
    .sourceIdle = u"Your media player is open but nothing is playing. Start a track, then check again."_s,
    .whereBrevitoLives = u"Brevito lives in the system tray \u2014 look for the \u266A icon. Where there is no tray, "
                         u"its window stays open instead."_s,
    .accessibilityUse = u"Used for Teams in the browser: Brevito finds the Teams page on the desktop's accessibility "
                        u"bus (AT-SPI) and pastes your status into it. A browser exposes its pages only if "
                        u"accessibility was on when it started: after switching it on, restart the browser. It "
                        u"never reads your messages."_s,
    .accessibilityGranted = u"On"_s,
    .accessibilityMissing = u"Off \u2014 browsers keep their pages to themselves"_s,
    .accessibilityAction = u"Switch Accessibility On"_s,
    .accessibilitySettings = {},
    .accessibilityStepTitle = u"Switch on accessibility"_s,
    .accessibilityStepIntro = u"Teams has no API for the custom status message, so this app updates it the way you "
                              u"would: it opens your profile menu in the browser and pastes."_s,
    .accessibilityStepAction = u"Switch Accessibility On"_s,
    .accessibilityStepFollowUp = u"Then <b>restart your browser</b> and open Teams in it: a browser started before "
                                 u"keeps its pages to itself. This window updates by itself."_s,
    .accessibilityStepDone = u"On. A browser that was already open must be restarted before Brevito can reach Teams "
                             u"in it."_s,
    .automationUse = u"Linux asks no permission before one program reads another's playback: the Local source reads "
                     u"your media player over the session bus."_s,
    .tokenStorage = u"Sign-in uses OAuth with PKCE. No client secret is used, and your tokens are stored in the Secret "
                    u"Service (your desktop's keyring) \u2014 never in files or logs."_s,
    .secretStore = u"the Secret Service"_s,
    .showWhenMessagedNote = u"Only the Teams app can set this, and it cannot be driven on Linux. Tick it once in Teams "
                            u"by hand if you want it."_s,
    .selfTestUnavailable = u"The self-test checks the controls of Teams in the browser; the Teams app cannot be "
                           u"driven on Linux, and with the Microsoft 365 account there is nothing to test."_s,
};

// Atomic because any thread may read it: a reader gets either the old pointer or the new one, not
// a torn value. Only the pointer needs this, since the sets are const. It starts at a real set and
// use() takes a reference, so readers need no null check. Two separate reads are not tied
// together: if use() runs between them, the first yields the old set and the second the new one.
std::atomic<const DesktopTexts *> chosen{&macOSTexts};

} // namespace

// Returns the one shared object, not a copy, so its address is the same on each call. Comparing
// &DesktopTexts::current() with &DesktopTexts::macOS() therefore tells whether this set is in
// force.
const DesktopTexts &DesktopTexts::macOS() { return macOSTexts; }

// Asking for this set does not select it. Start-up on Linux has to pass the result to use();
// otherwise current() goes on returning the macOS wording and flags, for example drivesTeamsApp as
// true.
const DesktopTexts &DesktopTexts::linuxDesktop() { return linuxTexts; }

// Loads the pointer once and returns the set it names at that moment. A reference kept by the
// caller stays on that set after a later use(), and so do strings already copied out of it; call
// again to see the new choice.
const DesktopTexts &DesktopTexts::current() { return *chosen.load(); }

// Stores the address of the argument and copies nothing, so the set must outlive every later read
// through current(). The results of macOS() and linuxDesktop() meet this. A temporary would also
// bind to the parameter, but it is destroyed at the end of the calling statement and leaves the
// pointer dangling. Nothing is notified of the change, so text already on display stays as it was
// until its owner reads it again.
void DesktopTexts::use(const DesktopTexts &texts) { chosen.store(&texts); }

} // namespace brevito
