// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// brevito: shows what you are listening to as your Microsoft Teams status.
//   brevito                        on this Linux desktop (an MPRIS player; Teams out of reach)
//   brevito --demo                 the whole flow on the built-in simulated desktop
//   brevito --demo --check SECONDS the demo without windows that waits until the
//                                  simulated Teams shows a track, prints it, and exits
//   brevito --demo --screenshots DIR  the demo's windows, once the track shows, as PNG files
//   brevito --demo --dark          the demo in a dark palette (its screenshots end in "-dark")
#include "app/BrevitoApplication.h"
#include "app/DarkPalette.h"
#include "app/DemoDesktop.h"
#include "app/LinuxDesktop.h"
#include "app/MenuBarWindow.h"
#include "app/Screenshots.h"
#include "app/SimulatedTeamsWindow.h"
#include "core/app/AppEnvironment.h"
#include "core/log/AppIdentity.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/linux/CoreDumps.h"
#include "platform/linux/SessionSingleInstance.h"
#include "platform/linux/SystemClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QTextStream>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace brevito;

namespace {

// Once the simulated Teams shows a track: prints it when asked, then ends the
// run, or hands over to `next`. Fails after the given real time.
void whenTrackShows(DemoDesktop &demo, double seconds, std::function<void(const QString &)> done,
                    std::function<void()> next = {})
{
    auto *timer = new QTimer(qApp);
    const QDeadlineTimer deadline(qint64(seconds * 1000));
    QObject::connect(timer, &QTimer::timeout, qApp, [&demo, deadline, done, next, timer] {
        const auto status = demo.teams.statusMessage();
        if (status && status->startsWith(u"\u266A"_s) && !demo.teams.anySurfaceOpen()) {
            timer->stop();
            if (done)
                done(*status);
            if (next)
                next();
            else
                QCoreApplication::exit(0);
        } else if (deadline.hasExpired()) {
            QTextStream(stderr) << "the simulated Teams never showed a track; it shows: "
                                << status.value_or(u"(nothing)"_s) << Qt::endl;
            QCoreApplication::exit(1);
        }
    });
    timer->start(50);
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any secret is loaded.
    if (!CoreDumps::forbid())
        QTextStream(stderr) << "brevito: could not switch off core dumps" << Qt::endl;
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Brevito"_s);
    QApplication::setApplicationVersion(QStringLiteral(BREVITO_VERSION));
    // Desktops find the installed entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(AppIdentity::bundleIdentifier());

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Shows what you are listening to as your Microsoft Teams status."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demoOption(u"demo"_s, u"Run on the built-in simulated desktop."_s);
    const QCommandLineOption checkOption(
        u"check"_s, u"With --demo: wait until the simulated Teams shows a track, then exit."_s, u"seconds"_s);
    const QCommandLineOption screenshotsOption(
        u"screenshots"_s, u"With --demo: save the windows as PNG files once the track shows."_s, u"folder"_s);
    const QCommandLineOption darkOption(u"dark"_s, u"With --demo: draw the windows in a dark palette."_s);
    parser.addOption(demoOption);
    parser.addOption(checkOption);
    parser.addOption(screenshotsOption);
    parser.addOption(darkOption);
    parser.process(application);

    if (!parser.isSet(demoOption)) {
        SystemClock clock;
        SessionSingleInstance instance(QDBusConnection::sessionBus(), AppIdentity::bundleIdentifier(), clock);
        switch (instance.claim()) {
        case SessionSingleInstance::Claim::alreadyRunning:
            if (instance.activateRunning()) {
                QTextStream(stdout) << "Brevito is already running; it was asked to bring its window forward."
                                    << Qt::endl;
                return 0;
            }
            QTextStream(stderr) << "brevito: another copy holds this session's name but does not answer." << Qt::endl;
            return 1;
        case SessionSingleInstance::Claim::noBus:
            QTextStream(stderr) << "brevito: no session bus; another copy may be running." << Qt::endl;
            break;
        case SessionSingleInstance::Claim::first: break;
        }
        LinuxDesktop desktop;
        BrevitoApplication brevito(desktop.platform(), LinuxDesktop::teamsNotice(), desktop.playerPreference());
        QObject::connect(&instance, &SessionSingleInstance::activationRequested, &brevito,
                         &BrevitoApplication::bringForward);
        QObject::connect(&desktop.playbackWatch, &MprisPlaybackWatch::changed, &brevito.environment(),
                         &AppEnvironment::localPlaybackMayHaveChanged);
        brevito.environment().localSource().setChangesAnnounced(desktop.playbackWatch.isWatching());
        brevito.launch();
        return application.exec();
    }

    const bool dark = parser.isSet(darkOption);
    if (dark)
        QApplication::setPalette(darkPalette());
    DemoDesktop demo;
    BrevitoApplication brevito(demo.platform());
    if (parser.isSet(checkOption)) {
        whenTrackShows(demo, parser.value(checkOption).toDouble(),
                       [](const QString &status) { QTextStream(stdout) << status << Qt::endl; });
        return application.exec();
    }
    brevito.launch();
    SimulatedTeamsWindow teamsWindow(demo);
    teamsWindow.show();
    if (parser.isSet(screenshotsOption)) {
        // Rendered once the track shows; the run then ends.
        whenTrackShows(demo, 60, {}, [&] {
            [](BrevitoApplication &application, SimulatedTeamsWindow &window, QDir folder,
               QString suffix) -> QCoro::Task<> {
                auto saved = saveScreenshots(application, window, folder, suffix);
                co_await saved;
                QCoreApplication::exit(0);
            }(brevito, teamsWindow, QDir(parser.value(screenshotsOption)), dark ? u"-dark"_s : QString());
        });
    }
    return application.exec();
}
