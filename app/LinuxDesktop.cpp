// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/LinuxDesktop.h"

#include "core/common/DesktopTexts.h"
#include "core/log/Log.h"
#include "core/settings/AppSettings.h"
#include "core/teams/TeamsProcesses.h"
#include "platform/linux/MprisPlayer.h"

#include <QCoreApplication>
#include <QDBusConnection>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Assembles the Linux services and hands them out as one Platform. Members are built in the order
// the header declares them, not the order written here, and several take references to earlier
// ones: players, then playerWorkspace, then workspace, scripts and consent. Callbacks capture
// this, so the object must stay where it is and outlive its users. The body then sets the
// process-wide texts and log defaults and registers the default target.
LinuxDesktop::LinuxDesktop()
    : players(QDBusConnection::sessionBus(), [this] { return MprisPlayer::busName(defaults); }),
      playbackWatch(QDBusConnection::sessionBus(), clock), playerWorkspace(applications, players),
      workspace(playerWorkspace, browserTeams,
                [this] { return AppSettings::storedStatusTarget(defaults) == StatusTargetKind::teamsBrowser; }),
      scripts(players, playerWorkspace), consent(players, playerWorkspace),
      loginItems(playerWorkspace, QCoreApplication::applicationFilePath())
{
    Log::setStandardDefaults(&defaults);
    // The player read last is the one whose signals are heard; the watch lives on the main thread.
    players.setObserver([this](const std::optional<QString> &player) {
        // Queued, so follow() runs later on the watch's own thread. The player is captured by
        // value because the observer's reference may be gone by then.
        QMetaObject::invokeMethod(
            &playbackWatch, [this, player] { playbackWatch.follow(player); }, Qt::QueuedConnection);
    });
    DesktopTexts::use(DesktopTexts::linuxDesktop());
    // The Teams app cannot be driven here; the account can.
    AppSettings::registerDefaultStatusTarget(defaults, StatusTargetKind::microsoft365);
}

Platform LinuxDesktop::platform()
{
    // Matched by position: the order must stay that of Platform.
    return {clock,   defaults, log,         accessibility, keys,      workspace, processes,
            scripts, consent,  secureItems, loginItems,    &paster};
}

MediaPlayerPreference LinuxDesktop::playerPreference()
{
    // Each call reads afresh, so players started later are found.
    return {[this] { return players.players(); }, [this] { return MprisPlayer::busName(defaults); },
            [this](const QString &player) { defaults.setString(MprisPlayer::settingKey(), player); }};
}

QString LinuxDesktop::teamsNotice()
{
    return u"Brevito cannot drive the Teams app on Linux. Connect your Microsoft 365 work or school account, or "
           u"choose Teams in the browser, to set your Teams status instead. Playback is read from your media "
           u"player."_s;
}

QList<XdgWorkspace::KnownApplication> LinuxDesktop::applicationsWithoutTeams()
{
    // A copy is filtered. The function is static because it runs while members are still being
    // initialised.
    QList<XdgWorkspace::KnownApplication> applications = XdgWorkspace::knownApplications();
    applications.removeIf([](const XdgWorkspace::KnownApplication &application) {
        return application.bundleIdentifier == TeamsProcesses::bundleIdentifier();
    });
    return applications;
}

} // namespace brevito
