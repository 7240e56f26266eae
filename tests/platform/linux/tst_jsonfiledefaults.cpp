// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/JsonFileDefaults.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <sys/stat.h>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks a JSON settings store against real files: what one JsonFileDefaults writes, a second one
// opened on the same path must read back with its type intact. Tests that touch the store's file
// work in a temporary folder of their own, so they share no state. writeFile puts a file in place
// before the store is constructed, and readFile looks at the raw bytes the store left behind.
// Where log lines are counted, the LogCapture is created before the store, so that complaints
// about loading are caught too.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // When this fails inside a helper, the failure is recorded and only the helper returns; the
    // calling test goes on to its next line.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A missing file gives the same empty array as an empty one, so a test that must tell them apart
// also asks QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class JsonFileDefaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesKeepTheirTypesAcrossLaunches()
    {
        QTemporaryDir dir;
        // Neither folder above the file exists yet, so the store has to create both before it can
        // save.
        const QString path = dir.filePath(u"nested/brevito/defaults.json"_s);
        {
            // The inner scope destroys this store before the file is read again, so the values
            // compared below come from disk and not from its memory.
            JsonFileDefaults defaults(path);
            defaults.setString(u"template"_s, u"\u266A {track} \u2014 \"quoted\""_s);
            // A text that reads like a boolean must stay a text: boolean() on it gives nullopt
            // below, just as string() does for the real boolean "flag".
            defaults.setString(u"looksLikeBool"_s, u"true"_s);
            defaults.setBool(u"flag"_s, false);
            defaults.setDouble(u"whole"_s, 3);
            defaults.setDouble(u"fraction"_s, 0.1);
            defaults.setDouble(u"never"_s, std::numeric_limits<double>::max());
            // JSON has no notation for infinity, so the store needs a form of its own for it; the
            // test fixes only that number() gives infinity back.
            defaults.setDouble(u"infinite"_s, std::numeric_limits<double>::infinity());
            defaults.setString(u"gone"_s, u"x"_s);
            defaults.remove(u"gone"_s);
        }
        // An absent file fails here as well, because parsing an empty array does not yield an
        // object.
        QVERIFY(QJsonDocument::fromJson(readFile(path)).isObject());

        const JsonFileDefaults reopened(path);
        QCOMPARE(reopened.string(u"template"_s), u"\u266A {track} \u2014 \"quoted\""_s);
        QCOMPARE(reopened.string(u"looksLikeBool"_s), u"true"_s);
        QCOMPARE(reopened.boolean(u"looksLikeBool"_s), std::nullopt);
        QCOMPARE(reopened.boolean(u"flag"_s), false);
        QCOMPARE(reopened.string(u"flag"_s), std::nullopt);
        QCOMPARE(reopened.number(u"whole"_s), 3.0);
        QCOMPARE(reopened.number(u"fraction"_s), 0.1);
        QCOMPARE(reopened.number(u"never"_s), std::numeric_limits<double>::max());
        QCOMPARE(reopened.number(u"infinite"_s), std::numeric_limits<double>::infinity());
        QCOMPARE(reopened.string(u"gone"_s), std::nullopt);
    }

    void registeredDefaultsApplyOnlyWhereNothingIsStored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"defaults.json"_s);
        JsonFileDefaults defaults(path);
        defaults.setDouble(u"pollIntervalSeconds"_s, 7);
        // The stored 7 is set before 3.0 is registered for the same key, so registering must not
        // overwrite it.
        defaults.registerDefaults({{u"pollIntervalSeconds"_s, 3.0}, {u"debounceSeconds"_s, 5.0}});
        QCOMPARE(defaults.number(u"pollIntervalSeconds"_s), 7.0);
        QCOMPARE(defaults.number(u"debounceSeconds"_s), 5.0);
        // Removing the stored 7 uncovers the registered 3.0 again instead of leaving the key
        // without a value.
        defaults.remove(u"pollIntervalSeconds"_s);
        QCOMPARE(defaults.number(u"pollIntervalSeconds"_s), 3.0);
        // Registration lives in memory only.
        QVERIFY(!QJsonDocument::fromJson(readFile(path)).object().contains(u"debounceSeconds"_s));
    }

    void unusableFileIsSetAsideAndTheStoreStartsEmpty_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        // The rows fail at two different stages: the first and last do not parse at all, while
        // "[1, 2]" is valid JSON of the wrong kind and gets its own reason.
        QTest::newRow("truncated JSON") << QByteArray("{\"syncEnabled\": tr") << u"it is not valid JSON"_s;
        QTest::newRow("not an object") << QByteArray("[1, 2]") << u"it does not hold a JSON object"_s;
        // The length is spelled out because the data starts with a zero byte, where a plain C
        // string would end: 3 bytes plus the 8 of " garbage" make 11.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe garbage", 11) << u"it is not valid JSON"_s;
    }

    void unusableFileIsSetAsideAndTheStoreStartsEmpty()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"defaults.json"_s);
        // With this name already taken, the store has to move on to ".corrupt.1"; the checks below
        // show that the older file keeps its contents.
        writeFile(u"%1.corrupt"_s.arg(path), "an earlier casualty");
        writeFile(path, contents);
        LogCapture log;

        JsonFileDefaults defaults(path);

        QCOMPARE(defaults.boolean(u"syncEnabled"_s), std::nullopt);
        QCOMPARE(readFile(u"%1.corrupt"_s.arg(path)), QByteArray("an earlier casualty"));
        QCOMPARE(readFile(u"%1.corrupt.1"_s.arg(path)), contents);
        // The bad file is moved, not copied, so the next launch does not stumble over it again.
        QVERIFY(!QFile::exists(path));
        const QStringList lines = log.texts(u"app"_s);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(reason) && lines.first().contains(u".corrupt.1"_s), qPrintable(lines.first()));
        QCOMPARE(log.entries().first().level, LogBackend::Level::error);

        // Setting the old file aside must not disable saving: the first write creates a new file,
        // which a second store can read.
        defaults.setBool(u"syncEnabled"_s, true);
        QCOMPARE(JsonFileDefaults(path).boolean(u"syncEnabled"_s), true);
    }

    // A link to a device, a FIFO or a huge file would stall the start or eat
    // memory: only a regular file of a sane size is read.
    void onlyARegularFileIsRead_data()
    {
        // The kind is only a tag. The test body builds the matching object itself, since the path
        // exists only once its temporary folder does.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to /dev/zero") << u"zero"_s << u"it is not a regular file"_s;
        QTest::newRow("FIFO") << u"fifo"_s << u"it is not a regular file"_s;
        QTest::newRow("folder") << u"folder"_s << u"it is not a regular file"_s;
        QTest::newRow("too large") << u"large"_s << u"it is larger than 1048576 bytes"_s;
    }
    void onlyARegularFileIsRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"defaults.json"_s);
        // The oversized file is valid JSON, because spaces may stand before the closing brace. It
        // has 21 + 1048576 + 1 = 1048598 bytes, 22 above the limit, so if it were read the value
        // would be 2 and not nullopt.
        if (kind == u"zero")
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
        else if (kind == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == u"folder")
            QVERIFY(QDir().mkdir(path));
        else
            writeFile(path, "{\"debounceSeconds\": 2" + QByteArray(1024 * 1024, ' ') + "}");
        LogCapture log;
        JsonFileDefaults defaults(path);
        QCOMPARE(defaults.number(u"debounceSeconds"_s), std::nullopt);
        const QStringList lines = log.texts(u"app"_s);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
        // Whatever stood at the path, even a folder, a later save must succeed and leave a file
        // that a new store accepts.
        defaults.setDouble(u"debounceSeconds"_s, 4);
        QCOMPARE(JsonFileDefaults(path).number(u"debounceSeconds"_s), 4.0);
    }

    void theFileIsTheUsersAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"defaults.json"_s);
        writeFile(path, "{}");
        // The file starts out readable by group and others, so the check below fails if a save
        // merely keeps the permissions it finds.
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        JsonFileDefaults defaults(path);
        defaults.setString(u"statusTemplate"_s, u"{track}"_s);
        // The User flags describe what the current user may do and come on top of the Owner flags
        // on Unix, so they are masked out before comparing.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Whoever placed a link at the path must not get another file overwritten.
    void aLinkAtThePathIsReplacedNotWrittenThrough()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"defaults.json"_s);
        const QString elsewhere = dir.filePath(u"elsewhere.json"_s);
        writeFile(elsewhere, "{}");
        QVERIFY(QFile::link(elsewhere, path));
        JsonFileDefaults defaults(path);
        defaults.setString(u"statusTemplate"_s, u"{track}"_s);
        // The target keeps its old text while the path becomes a regular file of its own. The two
        // files counted below are these two; a visible temporary file left behind would make
        // three.
        QCOMPARE(readFile(elsewhere), QByteArray("{}"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(JsonFileDefaults(path).string(u"statusTemplate"_s), std::optional(u"{track}"_s));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // nothing left half-written
    }

    void unsupportedValuesAreSkippedWithANote()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"defaults.json"_s);
        // An array and a null have no matching type in the store, so they cost one note each,
        // while the number beside them still loads. The file also stays in place, unlike one that
        // cannot be used as a whole.
        writeFile(path, R"({"debounceSeconds": 2, "odd": [1], "nothing": null})");
        LogCapture log;
        const JsonFileDefaults defaults(path);
        QCOMPARE(defaults.number(u"debounceSeconds"_s), 2.0);
        QCOMPARE(log.texts(u"app"_s).size(), 2);
        QVERIFY(QFile::exists(path));
    }

    void standardPathFollowsXdg()
    {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/tmp/xdg-config");
        QCOMPARE(JsonFileDefaults::standardPath(), u"/tmp/xdg-config/brevito/defaults.json"_s);
        // A relative path here is ignored, as the XDG rules demand, so the result is the same as
        // with the variable unset.
        qputenv("XDG_CONFIG_HOME", "relative/ignored");
        QCOMPARE(JsonFileDefaults::standardPath(), QDir::homePath() + u"/.config/brevito/defaults.json"_s);
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(JsonFileDefaults::standardPath(), QDir::homePath() + u"/.config/brevito/defaults.json"_s);
        // qgetenv gives a null array for an unset variable, so one that was unset before stays
        // unset.
        if (!saved.isNull())
            qputenv("XDG_CONFIG_HOME", saved);
    }
};

QTEST_GUILESS_MAIN(JsonFileDefaultsTest)
#include "tst_jsonfiledefaults.moc"
