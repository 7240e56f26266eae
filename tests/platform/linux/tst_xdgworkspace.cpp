// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The Linux workspace over real processes and desktop entries in a temporary
// XDG data folder.
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/linux/ProcProcessTable.h"
#include "platform/linux/XdgWorkspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how XdgWorkspace finds, opens and watches applications, mostly through this one
// identifier. A fixture points the XDG data variables at two temporary folders, the tests write
// desktop entries there, and the workspace is asked about them. Running programs are real child
// processes seen through ProcProcessTable, and launches and exits are picked up by calling
// scanNow. The fixture has to exist before the workspace, which refers to its process table.
const QString spotify = SpotifyLocalSource::bundleIdentifier();

struct XdgFixture {
    QTemporaryDir home;
    QTemporaryDir system;
    ProcProcessTable processes;

    XdgFixture()
    {
        // The variables stay set after the fixture has gone; each test makes its own fixture and
        // so points them at fresh folders.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_DIRS", system.path().toUtf8());
        QDir(home.path()).mkpath(u"applications"_s);
        QDir(system.path()).mkpath(u"applications"_s);
    }

    // Writes the entry into the applications folder of the given root and returns its path,
    // replacing a file of the same name. The file is closed on return, so its text is on disk
    // before the workspace looks.
    QString write(const QTemporaryDir &where, const QString &id, const QString &body) const
    {
        const QString path = where.path() + u"/applications/"_s + id;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(body.toUtf8());
        return path;
    }
};

} // namespace

class XdgWorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedApplications()
    {
        XdgFixture f;
        XdgWorkspace workspace(f.processes, std::nullopt);
        QCOMPARE(workspace.urlForApplication(spotify), std::nullopt);
        // The system folder holds an entry named after the Flatpak, and the same identifier must
        // lead to it although the command is flatpak itself.
        const QString flatpak = f.write(f.system, u"com.spotify.Client.desktop"_s,
                                        u"[Desktop Entry]\nExec=flatpak run com.spotify.Client\n"_s);
        QCOMPARE(workspace.urlForApplication(spotify), QUrl::fromLocalFile(flatpak));
        QCOMPARE(workspace.bundleShortVersionString(QUrl::fromLocalFile(flatpak)), std::nullopt);
        // The user's own entry comes first.
        const QString own = f.write(f.home, u"spotify.desktop"_s,
                                    u"# mine\n[Desktop Entry]\nVersion=1.5\nX-AppVersion=1.2.50\nExec=spotify %U\n"
                                    u"[Desktop Action new]\nX-AppVersion=9\n"_s);
        QCOMPARE(workspace.urlForApplication(spotify), QUrl::fromLocalFile(own));
        // Version=1.5 is the version of the entry format, and the 9 belongs to another group. Only
        // X-AppVersion in the main group counts, giving 1.2.50.
        QCOMPARE(workspace.bundleShortVersionString(QUrl::fromLocalFile(own)), u"1.2.50"_s);
        QCOMPARE(workspace.urlForApplication(u"com.example.unknown"_s), std::nullopt);
        QVERIFY(workspace.runningApplications(u"com.example.unknown"_s).isEmpty());
    }

    void openingRunsTheEntrysCommand()
    {
        XdgFixture f;
        XdgWorkspace workspace(f.processes, std::nullopt);
        // The space and the percent sign test the parsing of the command. In the entry the name is
        // written in quotes as "opened 100%%" and must come out as "opened 100%".
        const QString marker = f.home.path() + u"/opened 100%"_s;
        const QString entry =
            f.write(f.system, u"spotify.desktop"_s,
                    u"[Desktop Entry]\nExec=touch \"%1\" %U\n"_s.arg(QString(marker).replace(u"%"_s, u"%%"_s)));
        // The outer optional tells whether the callback ran at all, the inner one whether it
        // brought an error. A successful start is therefore a set outer value holding an empty
        // inner one.
        std::optional<std::optional<QString>> outcome;
        workspace.openApplication(QUrl::fromLocalFile(entry), {},
                                  [&](std::optional<QString> error) { outcome = error; });
        // No event loop runs in between, so the callback must have been called before
        // openApplication returned.
        QVERIFY2(outcome && !*outcome, qPrintable(outcome && *outcome ? **outcome : QString()));
        // The command runs as a process of its own, so the file may appear a little later than the
        // report of success.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }));

        const QString broken = f.write(f.system, u"teams.desktop"_s, u"[Desktop Entry]\nExec=/nonexistent/teams\n"_s);
        workspace.openApplication(QUrl::fromLocalFile(broken), {},
                                  [&](std::optional<QString> error) { outcome = error; });
        QCOMPARE(outcome, std::optional<std::optional<QString>>(u"could not start /nonexistent/teams"_s));
        workspace.openApplication(QUrl::fromLocalFile(f.home.path() + u"/none.desktop"_s), {},
                                  [&](std::optional<QString> error) { outcome = error; });
        QVERIFY(outcome && *outcome);
    }

    void runningApplicationsAndTheirComingAndGoing()
    {
        XdgFixture f;
        // A program whose executable is called "spotify".
        const QString executable = f.home.path() + u"/spotify"_s;
        // The copy keeps the permissions of the original and so can be run. Only its file name
        // makes it pass for the player.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(u"sleep"_s), executable));
        XdgWorkspace workspace(f.processes, std::nullopt);
        QSignalSpy launched(&workspace, &Workspace::applicationLaunched);
        QSignalSpy terminated(&workspace, &Workspace::applicationTerminated);

        QProcess player;
        player.start(executable, {u"30"_s});
        QVERIFY(player.waitForStarted());
        const qint32 pid = qint32(player.processId());
        // Waits until the process table shows the child under its new executable, so that the scan
        // below is sure to see it.
        QVERIFY(QTest::qWaitFor([&] {
            const auto running = workspace.runningApplications(spotify);
            return running.size() == 1 && running.constFirst().pid == pid;
        }));
        workspace.scanNow();
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched.constFirst().constFirst().value<RunningApplication>().bundleIdentifier, spotify);
        // A second scan with nothing changed must not announce the same process again.
        workspace.scanNow();
        QCOMPARE(launched.size(), 1);

        player.kill();
        // Also reaps the child. Until then a killed process keeps its id and its place in /proc as
        // a zombie.
        player.waitForFinished();
        workspace.scanNow();
        QCOMPARE(terminated.size(), 1);
        // The process is gone by now, so the workspace must have kept its id from an earlier scan.
        QCOMPARE(terminated.constFirst().constFirst().value<RunningApplication>().pid, pid);
        QVERIFY(workspace.runningApplications(spotify).isEmpty());
    }
};

QTEST_GUILESS_MAIN(XdgWorkspaceTest)
#include "tst_xdgworkspace.moc"
