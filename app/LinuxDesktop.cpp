#include "app/LinuxDesktop.h"

#include "core/log/Log.h"
#include "core/teams/TeamsProcesses.h"
#include "platform/linux/MprisPlayer.h"

#include <QCoreApplication>
#include <QDBusConnection>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

LinuxDesktop::LinuxDesktop()
    : workspace(applications, QDBusConnection::sessionBus(), MprisPlayer::busName(defaults)),
      scripts(QDBusConnection::sessionBus(), MprisPlayer::busName(defaults), workspace),
      consent(QDBusConnection::sessionBus(), MprisPlayer::busName(defaults), workspace),
      loginItems(workspace, QCoreApplication::applicationFilePath())
{
    Log::setStandardDefaults(&defaults);
}

Platform LinuxDesktop::platform()
{
    return {clock, defaults, log, accessibility, keys, workspace, processes, scripts, consent, secureItems, loginItems};
}

QString LinuxDesktop::teamsNotice()
{
    return u"Brevito cannot reach Teams on Linux yet: Teams runs in a browser engine that no adapter here can "
           u"drive, so Brevito treats Teams as not running. Playback is read from your media player."_s;
}

QList<XdgWorkspace::KnownApplication> LinuxDesktop::applicationsWithoutTeams()
{
    QList<XdgWorkspace::KnownApplication> applications = XdgWorkspace::knownApplications();
    applications.removeIf([](const XdgWorkspace::KnownApplication &application) {
        return application.bundleIdentifier == TeamsProcesses::bundleIdentifier();
    });
    return applications;
}

} // namespace brevito
