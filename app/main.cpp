// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// brevito: shows what you are listening to as your Microsoft Teams status, on
// this Linux desktop (an MPRIS player; Teams through the Microsoft 365 account).
// The simulated desktop is brevito-demo's.
#include "app/BrevitoApplication.h"
#include "app/LinuxDesktop.h"
#include "core/app/AppEnvironment.h"
#include "core/log/AppIdentity.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/linux/CoreDumps.h"
#include "platform/linux/SessionSingleInstance.h"
#include "platform/linux/SystemClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;
using namespace brevito;

// Exits with 0 when a running copy took the request to show itself, with 1 when a copy holds the
// name but does not answer, and otherwise with what the event loop returns.
int main(int argc, char *argv[])
{
    // Before any secret is loaded.
    if (!CoreDumps::forbid())
        QTextStream(stderr) << "brevito: could not switch off core dumps" << Qt::endl;
    QApplication application(argc, argv);
    BrevitoApplication::nameTheProcess(QStringLiteral(BREVITO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Shows what you are listening to as your Microsoft Teams status."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    // Ends the process itself for --help, --version and unknown options, so none of these claims
    // the session's name or builds a window.
    parser.process(application);

    SystemClock clock;
    SessionSingleInstance instance(QDBusConnection::sessionBus(), AppIdentity::bundleIdentifier(), clock);
    switch (instance.claim()) {
    case SessionSingleInstance::Claim::alreadyRunning:
        if (instance.activateRunning()) {
            QTextStream(stdout) << "Brevito is already running; it was asked to bring its window forward." << Qt::endl;
            return 0;
        }
        QTextStream(stderr) << "brevito: another copy holds this session's name but does not answer." << Qt::endl;
        return 1;
    // Without a bus a second copy cannot be detected, so this case only warns and then starts up
    // like the first copy.
    case SessionSingleInstance::Claim::noBus:
        QTextStream(stderr) << "brevito: no session bus; another copy may be running." << Qt::endl;
        break;
    case SessionSingleInstance::Claim::first: break;
    }
    // Declared before the application object that is built from it: locals are destroyed in
    // reverse order, so the desktop outlives `brevito`.
    LinuxDesktop desktop;
    BrevitoApplication brevito(desktop.platform(), LinuxDesktop::teamsNotice(), desktop.playerPreference());
    QObject::connect(&instance, &SessionSingleInstance::activationRequested, &brevito,
                     &BrevitoApplication::bringForward);
    QObject::connect(&desktop.playbackWatch, &MprisPlaybackWatch::changed, &brevito.environment(),
                     &AppEnvironment::localPlaybackMayHaveChanged);
    // Told before launch(), together with the connections above, so that the source knows from the
    // start whether the watch reports changes.
    brevito.environment().localSource().setChangesAnnounced(desktop.playbackWatch.isWatching());
    brevito.launch();
    return application.exec();
}
