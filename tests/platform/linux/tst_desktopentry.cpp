// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Desktop entries as this program writes them must read back, by our reader
// and by GLib's (the way desktops start them), as exactly the same command.
#include "platform/linux/DesktopEntry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <glib.h>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// The Exec line as a desktop reads it: the string unescaped by the key file,
// split by shell quoting, then "%%" made "%".
QStringList readByGLib(const QString &path)
{
    GKeyFile *file = g_key_file_new();
    QStringList arguments;
    // If the file doesn't load, the key is missing or the quoting is broken, the list stays empty
    // and the caller's comparison fails.
    if (g_key_file_load_from_file(file, QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar *exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gint count = 0;
        gchar **argv = nullptr;
        if (exec && g_shell_parse_argv(exec, &count, &argv, nullptr)) {
            for (gint i = 0; i < count; ++i)
                arguments << QString::fromUtf8(argv[i]).replace(u"%%"_s, u"%"_s);
            // The argument vector exists only after a successful parse, so it is freed in here;
            // g_free below also accepts null.
            g_strfreev(argv);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return arguments;
}

// Returns the path only after the local QFile has been closed by its destructor, so other readers
// see the full contents. The file name is fixed, so each directory holds one entry, which lasts as
// long as the caller keeps dir.
QString writeEntry(const QTemporaryDir &dir, const QString &contents)
{
    const QString path = dir.filePath(u"entry.desktop"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

// Tests DesktopEntry in both directions. The first table writes awkward program paths with
// execValue() and has the result read by GLib, by DesktopEntry itself and by
// desktop-file-validate. The second feeds hand-written Exec lines to the reader alone.
class DesktopEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void execLinesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << u"/usr/bin/brevito"_s;
        QTest::newRow("spaces") << u"/home/a b/My Apps/bin/brevito"_s;
        // Blanks after the equals sign don't belong to a key file's value, so this space survives
        // only if it is quoted or escaped.
        QTest::newRow("leading space") << u" /opt/bin/brevito"_s;
        QTest::newRow("double quote") << u"/opt/\"quoted\"/bin/brevito"_s;
        QTest::newRow("single quote") << u"/opt/it's/bin/brevito"_s;
        QTest::newRow("backslash") << u"/opt/back\\slash/bin/brevito"_s;
        // A backslash followed by the letter n, which must not turn into a line break when the key
        // file is unescaped. The "newline" row is the opposite case, with a real break that would
        // end the Exec line if written raw.
        QTest::newRow("backslash and n") << u"/opt/not\\na/newline"_s;
        QTest::newRow("dollar") << u"/opt/$HOME/bin/brevito"_s;
        QTest::newRow("backtick") << u"/opt/`id`/bin/brevito"_s;
        // Here %f is part of a directory name. The reader drops field codes, so a literal percent
        // sign has to be written as %%.
        QTest::newRow("percent and field code") << u"/opt/100%/%f/bin/brevito"_s;
        QTest::newRow("shell operators") << u"/opt/a;b|c&d>e<f*g?h#i(j)~/brevito"_s;
        QTest::newRow("newline") << u"/opt/two\nlines/brevito"_s;
        QTest::newRow("tab and return") << u"/opt/t\tr\r/brevito"_s;
        QTest::newRow("non-ASCII") << u"/home/j\u00FCrgen/\u266A Musik/brevito"_s;
    }
    void execLinesReadBackAsWritten()
    {
        QFETCH(QString, program);
        QTemporaryDir dir;
        const QString path = writeEntry(dir,
                                        u"[Desktop Entry]\nType=Application\nName=Brevito\nExec="_s
                                            + DesktopEntry::execValue({program, u"--flag"_s}) + u"\nHidden=false\n"_s);

        const QStringList expected{program, u"--flag"_s};
        QCOMPARE(readByGLib(path), expected);
        const auto entry = DesktopEntry::load(path);
        // Leaves the slot before the lines below dereference an entry that didn't load.
        QVERIFY(entry);
        QCOMPARE(entry->command(), expected);
        // Nothing in the path can add or change another key.
        QCOMPARE(entry->value(u"Hidden"_s), u"false"_s);
        QCOMPARE(entry->value(u"Name"_s), u"Brevito"_s);
        // And desktops load the entry.
        QProcess validate;
        validate.start(u"desktop-file-validate"_s, {path});
        // False also when the tool could not be started, hence the hint about installing it.
        QVERIFY2(validate.waitForFinished(10000), "desktop-file-validate did not run (scripts/install-dependencies)");
        const QByteArray complaints = validate.readAll();
        // Complaints without the word "error" are let through as long as the exit code is 0.
        QVERIFY2(validate.exitCode() == 0 && !complaints.contains("error"), complaints.constData());
    }

    void entriesOfOtherProgramsRead_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("command");
        // A field code standing alone disappears altogether and leaves no empty argument behind.
        QTest::newRow("field codes") << u"vlc --started-from-file %U"_s
                                     << QStringList{u"vlc"_s, u"--started-from-file"_s};
        // In the file this reads --name="\\$x". Unescaping the key file makes that "\$x", and the
        // shell quoting then makes it $x, so the order of the two steps matters.
        QTest::newRow("quoted with escapes")
            << u"\"/opt/my app/run\" --name=\"\\\\$x\""_s << QStringList{u"/opt/my app/run"_s, u"--name=$x"_s};
        // Inside an argument just the code itself goes: --file=%f becomes --file=, and 50%%
        // becomes 50%.
        QTest::newRow("embedded field code")
            << u"app --file=%f --pct=50%%"_s << QStringList{u"app"_s, u"--file="_s, u"--pct=50%"_s};
        // An unclosed quote gives an empty command, not a partial one, though the entry itself
        // still loads.
        QTest::newRow("open quote") << u"\"/opt/app"_s << QStringList();
    }
    void entriesOfOtherProgramsRead()
    {
        QFETCH(QString, exec);
        QTemporaryDir dir;
        // QTEST compares with the "command" column of the current row, which is why that column
        // has no QFETCH.
        QTEST(DesktopEntry::load(writeEntry(dir, u"[Desktop Entry]\nExec="_s + exec + u"\n"_s))->command(), "command");
    }
};

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "tst_desktopentry.moc"
