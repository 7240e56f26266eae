// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// What a flood of MPRIS PropertiesChanged from a client that is not the
// followed player costs the program: a child process sends 10,000 signals a
// second on a private bus while the change watch follows another player, and
// the process's own CPU time is read over the run. With --unfiltered, a
// receiver of every sender's signals stands beside the watch, as the watch
// was before it matched on the sender.
//   mpris_flood [--unfiltered] [SECONDS]
#include "platform/linux/MprisPlaybackWatch.h"
#include "platform/linux/SystemClock.h"
#include "tests/support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <sys/resource.h>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int signalsPerSecond = 10000;
constexpr int batchesPerSecond = 100;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sends batches of PropertiesChanged on the player path until killed.
int flood(const QString &address)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, u"flood"_s);
    if (!bus.isConnected())
        return 1;
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/mpris/MediaPlayer2"_s, u"org.freedesktop.DBus.Properties"_s,
                                                     u"PropertiesChanged"_s);
    signal << u"org.mpris.MediaPlayer2.Player"_s
           << QVariantMap{{u"PlaybackStatus"_s, u"Playing"_s},
                          {u"Metadata"_s, QVariantMap{{u"xesam:title"_s, QString(200, u'x')}}}}
           << QStringList();
    QTimer batch;
    QObject::connect(&batch, &QTimer::timeout, [&] {
        for (int i = 0; i < signalsPerSecond / batchesPerSecond; ++i)
            bus.send(signal);
    });
    batch.start(1000 / batchesPerSecond);
    return QCoreApplication::exec();
}

// Stands for the old watch: every sender's signals, read in full.
class EverySender : public QObject {
    Q_OBJECT
public:
    int received = 0;
public Q_SLOTS:
    void onPropertiesChanged(const QString &, const QVariantMap &changed, const QStringList &)
    {
        received += changed.isEmpty() ? 0 : 1;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--flood")
        return flood(arguments.at(2));
    const bool unfiltered = arguments.removeAll(u"--unfiltered"_s) > 0;
    const int seconds = arguments.size() > 1 ? arguments.at(1).toInt() : 10;

    PrivateSessionBus bus;
    QDBusConnection connection = bus.connect(u"watch"_s);
    SystemClock clock;
    MprisPlaybackWatch watch(connection, clock);
    watch.follow(u"org.mpris.MediaPlayer2.followed"_s);
    EverySender everySender;
    if (unfiltered)
        connection.connect({}, u"/org/mpris/MediaPlayer2"_s, u"org.freedesktop.DBus.Properties"_s,
                           u"PropertiesChanged"_s, &everySender,
                           SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));

    QProcess flooder;
    flooder.start(QCoreApplication::applicationFilePath(), {u"--flood"_s, bus.address()});
    if (!flooder.waitForStarted())
        return 1;
    const auto runFor = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(1000); // the flood settles in
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double share = (cpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
    flooder.kill();
    flooder.waitForFinished();

    QTextStream(stdout) << "flood of " << signalsPerSecond << " signals/s from another client, "
                        << (unfiltered ? "every sender read" : "followed player only") << ": "
                        << QString::number(share * 100, 'f', 2) << " % of a core over " << seconds << " s"
                        << (unfiltered ? u", %1 signals read"_s.arg(everySender.received) : QString()) << Qt::endl;
    return 0;
}

#include "mpris_flood.moc"
