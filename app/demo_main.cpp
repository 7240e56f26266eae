// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// brevito-demo: Brevito on its built-in simulated desktop, a live simulated
// Teams and Spotify, apart from the program that runs on this desktop.
//   brevito-demo                        the whole flow
//   brevito-demo --check SECONDS        without windows: waits until the simulated Teams
//                                       shows a track, prints it, and exits
//   brevito-demo --screenshots DIR      the windows, once the track shows, as PNG files
//   brevito-demo --dark                 in a dark palette (its screenshots end in "-dark")
#include "app/BrevitoApplication.h"
#include "app/DarkPalette.h"
#include "app/DemoDesktop.h"
#include "app/Screenshots.h"
#include "app/SimulatedTeamsWindow.h"

#include <QApplication>
#include <QCommandLineParser>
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
    QApplication application(argc, argv);
    BrevitoApplication::nameTheProcess(QStringLiteral(BREVITO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Brevito on its built-in simulated desktop."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption checkOption(u"check"_s, u"Wait until the simulated Teams shows a track, then exit."_s,
                                         u"seconds"_s);
    const QCommandLineOption screenshotsOption(u"screenshots"_s,
                                               u"Save the windows as PNG files once the track shows."_s, u"folder"_s);
    const QCommandLineOption darkOption(u"dark"_s, u"Draw the windows in a dark palette."_s);
    parser.addOption(checkOption);
    parser.addOption(screenshotsOption);
    parser.addOption(darkOption);
    parser.process(application);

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
