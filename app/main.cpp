// brevito: shows what you are listening to as your Microsoft Teams status.
//   brevito --demo                 the whole flow on the built-in simulated desktop
//   brevito --demo --check SECONDS the demo without windows that waits until the
//                                  simulated Teams shows a track, prints it, and exits
#include "app/BrevitoApplication.h"
#include "app/DemoDesktop.h"
#include "app/MenuBarWindow.h"
#include "app/SimulatedTeamsWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QTextStream>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace brevito;

namespace {

// Ends the run once the simulated Teams shows a track, or fails after the given real time.
void checkDemo(DemoDesktop &demo, double seconds)
{
    auto *timer = new QTimer(qApp);
    const QDeadlineTimer deadline(qint64(seconds * 1000));
    QObject::connect(timer, &QTimer::timeout, qApp, [&demo, deadline] {
        const auto status = demo.teams.statusMessage();
        if (status && status->startsWith(u"\u266A"_s) && !demo.teams.anySurfaceOpen()) {
            QTextStream(stdout) << *status << Qt::endl;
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
    QApplication::setApplicationName(u"Brevito"_s);
    QApplication::setApplicationVersion(QStringLiteral(BREVITO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Shows what you are listening to as your Microsoft Teams status."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demoOption(u"demo"_s, u"Run on the built-in simulated desktop."_s);
    const QCommandLineOption checkOption(u"check"_s,
                                         u"With --demo: wait until the simulated Teams shows a track, then exit."_s,
                                         u"seconds"_s);
    parser.addOption(demoOption);
    parser.addOption(checkOption);
    parser.process(application);

    if (!parser.isSet(demoOption)) {
        QTextStream(stderr) << "Running against this desktop's Teams is not available yet: Teams on Linux has no "
                               "accessibility adapter. Start the demo with: brevito --demo"
                            << Qt::endl;
        return 2;
    }

    DemoDesktop demo;
    BrevitoApplication brevito(demo.platform());
    if (parser.isSet(checkOption)) {
        checkDemo(demo, parser.value(checkOption).toDouble());
        return application.exec();
    }
    brevito.launch();
    SimulatedTeamsWindow teamsWindow(demo);
    teamsWindow.show();
    return application.exec();
}
