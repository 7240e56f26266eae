// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimPlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// An installed layout: <prefix>/bin/brevito and its desktop entry, the
// prefix in a folder of the given name.
struct Installed {
    // Must stay the first member: prefix is initialised from it, and members are set up in the
    // order they are declared. Its destructor removes the whole tree.
    QTemporaryDir root;
    QString prefix;
    QString program;
    explicit Installed(const QString &folder = u"prefix"_s) : prefix(root.filePath(folder))
    {
        QDir(prefix).mkpath(u"bin"_s);
        QDir(prefix).mkpath(u"share/applications"_s);
        program = prefix + u"/bin/brevito"_s;
        // Opening for writing is enough to create the file. It stays empty, as the tests never
        // start it.
        QFile(program).open(QIODevice::WriteOnly);
        QFile(prefix + u"/share/applications/io.brevito.Brevito.desktop"_s).open(QIODevice::WriteOnly);
    }
};

// Returns an empty array if the file cannot be opened, so a missing entry fails the caller's
// comparison.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Against the real autostart folder of a temporary XDG_CONFIG_HOME.
class XdgAutostartTest : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests in this class, so a test that writes an entry here also removes it;
    // one left behind would break the check that nothing is registered at the start.
    QTemporaryDir m_config;
    SimPlatform m_sim;

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, which also undoes the change of
    // folder made by the test of a blocked one.
    void init() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }

    void registersAndUnregistersTheEntry_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << u"prefix"_s;
        QTest::newRow("spaces") << u"My Apps"_s;
        // Both characters are special in an Exec line: a percent sign starts a field code and is
        // written twice, and a dollar sign needs a backslash inside quotes.
        QTest::newRow("dollar and percent") << u"$HOME 100%"_s;
        QTest::newRow("quotes") << u"it's \"here\""_s;
    }

    // Whatever the install path, the entry starts this program and the switch reads back as on.
    void registersAndUnregistersTheEntry()
    {
        QFETCH(QString, folder);
        Installed installed(folder);
        XdgAutostartLoginItem item(m_sim.workspace, installed.program);
        QVERIFY(item.isSupported());
        QCOMPARE(XdgAutostartLoginItem::entryPath(), m_config.path() + u"/autostart/io.brevito.Brevito.desktop"_s);
        QCOMPARE(item.status(), LoginItemRegistry::Status::notRegistered);
        QCOMPARE(item.unregisterItem(), std::nullopt); // nothing to remove is fine

        // An empty result means success; otherwise it holds the error text.
        QCOMPARE(item.registerItem(), std::nullopt);
        QCOMPARE(item.status(), LoginItemRegistry::Status::enabled);
        const QByteArray entry = read(XdgAutostartLoginItem::entryPath());
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        // Reads the entry back through the parser instead of comparing the raw Exec line. A list
        // of exactly one argument shows that a path such as "My Apps/bin/brevito" was not split at
        // the space and that the escapes were undone.
        QCOMPARE(DesktopEntry::load(XdgAutostartLoginItem::entryPath())->command(), QStringList{installed.program});
        // The entry is the only file in the folder, so writing it leaves no temporary file that a
        // desktop might read as well.
        QCOMPARE(QDir(m_config.path() + u"/autostart"_s).entryList(QDir::Files),
                 QStringList{u"io.brevito.Brevito.desktop"_s});

        QCOMPARE(item.unregisterItem(), std::nullopt);
        QVERIFY(!QFile::exists(XdgAutostartLoginItem::entryPath()));
        QCOMPARE(item.status(), LoginItemRegistry::Status::notRegistered);
    }

    void onlyAnEntryThatStartsThisProgramAndIsNotHiddenCounts_data()
    {
        QTest::addColumn<QByteArray>("entry"); // PROGRAM stands for this program
        QTest::addColumn<bool>("enabled");
        // Arguments after the program do not matter: the entry still counts as ours.
        QTest::newRow("ours") << QByteArray("[Desktop Entry]\nType=Application\nExec=PROGRAM --flag\n") << true;
        // In the desktop entry format, Hidden=true means the same as if the file had been deleted.
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=PROGRAM\nHidden=true\n") << false;
        QTest::newRow("switched off in GNOME")
            << QByteArray("[Desktop Entry]\nExec=PROGRAM\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("switched on in GNOME")
            << QByteArray("[Desktop Entry]\nExec=PROGRAM\nX-GNOME-Autostart-enabled=true\n") << true;
        QTest::newRow("another program") << QByteArray("[Desktop Entry]\nExec=/usr/bin/other\n") << false;
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=Brevito\n") << false;
    }

    void onlyAnEntryThatStartsThisProgramAndIsNotHiddenCounts()
    {
        QFETCH(QByteArray, entry);
        Installed installed;
        XdgAutostartLoginItem item(m_sim.workspace, installed.program);
        // Nothing is registered through the item in this test, so the folder may not exist yet.
        QDir(m_config.path()).mkpath(u"autostart"_s);
        QFile file(XdgAutostartLoginItem::entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry.replace("PROGRAM", installed.program.toUtf8()));
        // Flushes the text to disk; status() reads the file by its path and could otherwise find
        // it empty.
        file.close();
        // QTEST compares the value with the "enabled" column of the current row.
        QTEST(item.status() == LoginItemRegistry::Status::enabled, "enabled");
        QFile::remove(XdgAutostartLoginItem::entryPath());
    }

    void aProgramInABuildFolderIsNotSupported()
    {
        QTemporaryDir build;
        // Only the path is made up: there is no bin folder, no program and no desktop entry under
        // this root.
        XdgAutostartLoginItem item(m_sim.workspace, build.filePath(u"app/brevito"_s));
        QVERIFY(!item.isSupported());
    }

    void aFolderThatCannotBeWrittenIsReported()
    {
        Installed installed;
        QTemporaryDir blocked;
        // A file in the way stops the folder from being made even for root, whom missing write
        // permission would not stop.
        QFile(blocked.filePath(u"autostart"_s)).open(QIODevice::WriteOnly); // a file where the folder should be
        qputenv("XDG_CONFIG_HOME", blocked.path().toUtf8());
        XdgAutostartLoginItem item(m_sim.workspace, installed.program);
        const auto error = item.registerItem();
        QVERIFY(error);
        QVERIFY2(error->contains(u"autostart"_s), qPrintable(*error));
        // A failed registration must not read back as switched on.
        QCOMPARE(item.status(), LoginItemRegistry::Status::notRegistered);
    }
};

QTEST_GUILESS_MAIN(XdgAutostartTest)
#include "tst_xdgautostart.moc"
