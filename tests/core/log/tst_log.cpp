// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/log/Log.h"
#include "core/log/QtLogBackend.h"
#include "core/log/Redact.h"
#include "platform/sim/InMemoryDefaults.h"
#include "tests/support/LogCapture.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Checks when debug logging is on, what a line looks like once it reaches the backend or standard
// error, and how outside text, statuses and secrets are altered on the way. The debug switch, the
// defaults and the backend belong to the whole process, so tests put a LogCapture or a backend of
// their own in place and turn debug off again after turning it on. Qt Test runs the slots in the
// order they are declared, which the first one relies on.
class LogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Must run first: nothing in this process has read the switch yet.
    void debugSwitchIsResolvedOnceFromTheStandardDefaults()
    {
        // A value inherited from the shell could otherwise decide the switch before the stored
        // setting is looked at.
        qunsetenv("BRV_DEBUG");
        InMemoryDefaults defaults;
        defaults.setBool(u"debugLogging"_s, true);
        Log::setStandardDefaults(&defaults);
        // The first question resolves the switch and keeps the answer. The stored value turns
        // false right after, yet the second question still gets true.
        QVERIFY(Log::isDebugEnabled());
        defaults.setBool(u"debugLogging"_s, false);
        QVERIFY(Log::isDebugEnabled());
        // The defaults live on this function's stack, so Log must let go of them before the
        // function returns.
        Log::setStandardDefaults(nullptr);
    }

    void debugSwitchSources_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("unset, stored off") << QByteArray() << false << false;
        QTest::newRow("unset, stored on") << QByteArray() << true << true;
        // Just the exact text "1" turns debugging on from the environment. Any other text in these
        // rows leaves the decision to the store: "yes" ends up true because the store says so,
        // while "true" and " 1" end up false.
        QTest::newRow("1 wins over the store") << QByteArray("1") << false << true;
        QTest::newRow("true does not count") << QByteArray("true") << false << false;
        QTest::newRow("yes does not count") << QByteArray("yes") << true << true;
        QTest::newRow("no trimming") << QByteArray(" 1") << false << false;
    }

    void debugSwitchSources()
    {
        QFETCH(QByteArray, environment);
        QFETCH(bool, stored);
        // A null array stands for a variable that is not set at all.
        if (environment.isNull())
            qunsetenv("BRV_DEBUG");
        else
            qputenv("BRV_DEBUG", environment);
        InMemoryDefaults defaults;
        if (stored)
            defaults.setBool(u"debugLogging"_s, true);
        // Works the answer out afresh from its inputs on each call, which is what lets several
        // rows run in one process. isDebugEnabled() would repeat its first answer.
        QTEST(Log::resolveDebugSwitch(&defaults), "enabled");
        // Keeps one row's variable from reaching the tests that follow.
        qunsetenv("BRV_DEBUG");
    }

    void linesCarrySubsystemCategoryAndLevel()
    {
        LogCapture capture;
        Log::teams().info(u"wrote the status"_s);
        Log::selfTest().error(u"profile button missing"_s);
        QCOMPARE(capture.entries(),
                 (QList<LogCapture::Entry>{
                     {u"io.brevito.Brevito"_s, u"teams"_s, LogBackend::Level::info, u"wrote the status"_s},
                     {u"io.brevito.Brevito"_s, u"selftest"_s, LogBackend::Level::error, u"profile button missing"_s},
                 }));
        // Info and error lines go to the backend alone. Mirroring belongs to debug output.
        QVERIFY(capture.standardErrorLines().isEmpty());
        // Pins the category names as text, since logging filter rules refer to them by name.
        const QStringList categories{Log::teams().category(),       Log::accessibility().category(),
                                     Log::spotify().category(),     Log::oauth().category(),
                                     Log::coordinator().category(), Log::keychain().category(),
                                     Log::app().category(),         Log::selfTest().category()};
        QCOMPARE(categories,
                 (QStringList{u"teams"_s, u"accessibility"_s, u"spotify"_s, u"oauth"_s, u"coordinator"_s, u"keychain"_s,
                              u"app"_s, u"selftest"_s}));
    }

    void debugOffNeverBuildsTheMessage()
    {
        LogCapture capture;
        Log::setDebugEnabled(false);
        bool built = false;
        // The message is passed as a callable, so its cost is paid only when debugging is on. The
        // flag shows whether it ran.
        Log::debug(Log::coordinator(), [&] {
            built = true;
            return u"expensive"_s;
        });
        // A direct call to the mirror obeys the same switch and writes nothing either.
        Log::mirrorToStandardError(u"not mirrored"_s);
        QVERIFY(!built);
        QVERIFY(capture.entries().isEmpty());
        QVERIFY(capture.standardErrorLines().isEmpty());
    }

    void debugOnLogsAndMirrors()
    {
        LogCapture capture;
        Log::setDebugEnabled(true);
        Log::debug(Log::coordinator(), [] { return u"tick \u266A"_s; });
        // Switched off before the comparisons: a failing QCOMPARE returns at once and would leave
        // debugging on for later tests.
        Log::setDebugEnabled(false);
        // Debug lines are logged at info level and are told apart by the "[debug] " prefix.
        QCOMPARE(capture.entries(),
                 (QList<LogCapture::Entry>{
                     {u"io.brevito.Brevito"_s, u"coordinator"_s, LogBackend::Level::info, u"[debug] tick \u266A"_s}}));
        // The mirrored copy has its own prefix and a line end, and is UTF-8: the note U+266A
        // becomes the three bytes E2 99 AA.
        QCOMPARE(capture.standardErrorLines(), (QList<QByteArray>{"[brv] tick \xE2\x99\xAA\n"}));
    }

    // Where the log itself reaches standard error (Qt's logging), each debug
    // line appears once, under its category, so QT_LOGGING_RULES filters it.
    void aLogOnStandardErrorIsNotMirrored()
    {
        // The real Qt backend with just the standard error writer replaced, so that a mirrored
        // line would be recorded here.
        struct CountingBackend : QtLogBackend {
            QList<QByteArray> mirrored;
            void writeStandardError(const QByteArray &line) override { mirrored << line; }
        } backend;
        // The message handler is a plain function pointer, so its lambda cannot capture and needs
        // a static list. Clearing it gives each run an empty start.
        static QStringList printed;
        printed.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
                printed << QString::fromUtf8(context.category) + u": "_s + message;
            });
        Log::setBackend(&backend);
        Log::setDebugEnabled(true);
        Log::debug(Log::coordinator(), [] { return u"tick"_s; });
        // The rule names the info level because that is where debug lines are logged. It drops the
        // second line and leaves the first, already printed, as the one entry.
        QLoggingCategory::setFilterRules(u"io.brevito.Brevito.coordinator.info=false"_s);
        Log::debug(Log::coordinator(), [] { return u"filtered"_s; });
        QLoggingCategory::setFilterRules({});
        Log::setDebugEnabled(false);
        // The backend and the lambda's handler are taken out before the checks, so a failing check
        // cannot leave Log pointing at a destroyed object.
        Log::setBackend(nullptr);
        qInstallMessageHandler(previous);
        QCOMPARE(printed, QStringList{u"io.brevito.Brevito.coordinator: [debug] tick"_s});
        QVERIFY(backend.mirrored.isEmpty());
    }

    // Outside text quoted in a line (a token server's description, a D-Bus
    // error, a player's title) cannot start a forged line or reorder one.
    void outsideTextCannotForgeLines_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << u"Bad code \u266A"_s << u"Bad code \u266A"_s;
        // A line break becomes a backslash and a letter, so the forged prefix stays in the middle
        // of its line.
        QTest::newRow("line breaks") << u"x\n[brv] forged\r\n"_s << u"x\\n[brv] forged\\r\\n"_s;
        // Control characters without a short form are written as their code in braces, which also
        // keeps terminal colour sequences from taking effect.
        QTest::newRow("tab and escape") << u"a\tb\u001B[31m"_s << u"a\\tb\\u{001B}[31m"_s;
        QTest::newRow("separators and C1") << u"a\u2028b\u2029c\u0085d"_s << u"a\\u{2028}b\\u{2029}c\\u{0085}d"_s;
        QTest::newRow("bidi override") << u"\u202Eevil"_s << u"\\u{202E}evil"_s;
        // Escaping leaves printable characters beyond 16 bits whole, although QString holds them
        // as two units.
        QTest::newRow("emoji stay") << u"\U0001F3A7 ok"_s << u"\U0001F3A7 ok"_s;
    }
    void outsideTextCannotForgeLines()
    {
        QFETCH(QString, value);
        QFETCH(QString, logged);
        LogCapture capture;
        Log::oauth().error(u"token endpoint returned 400: "_s + value);
        Log::setDebugEnabled(true);
        Log::debug(Log::spotify(), [&]() -> QString { return value; });
        Log::setDebugEnabled(false);
        QCOMPARE(capture.texts(u"oauth"_s), QStringList{u"token endpoint returned 400: "_s + logged});
        QCOMPARE(capture.texts(u"spotify"_s), QStringList{u"[debug] "_s + logged});
        // The mirror carries the same escaped text, and its one real line break is the one that
        // ends it. The error line above adds nothing here, as errors are not mirrored.
        QCOMPARE(capture.standardErrorLines(), (QList<QByteArray>{"[brv] " + logged.toUtf8() + "\n"}));
    }

    void redactStatus_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("redacted");
        QTest::newRow("absent") << std::optional<QString>() << u"<empty>"_s;
        QTest::newRow("empty") << std::optional<QString>(QString()) << u"<empty>"_s;
        QTest::newRow("short") << std::optional<QString>(u"Hello"_s) << u"\"Hello\" (5 scalars)"_s;
        QTest::newRow("12 characters") << std::optional<QString>(u"abcdefghijkl"_s)
                                       << u"\"abcdefghijkl\" (12 scalars)"_s;
        // The first twelve characters are kept and an ellipsis marks the cut, while the count
        // still gives the full length of 13.
        QTest::newRow("13 characters") << std::optional<QString>(u"abcdefghijklm"_s)
                                       << u"\"abcdefghijkl\u2026\" (13 scalars)"_s;
        // Eleven letters and a thumbs-up with a skin tone make 12 characters but 13 scalars. The
        // emoji is not split, and the ellipsis appears because it follows the scalar count.
        QTest::newRow("12 characters, more scalars") << std::optional<QString>(u"abcdefghijk\U0001F44D\U0001F3FD"_s)
                                                     << u"\"abcdefghijk\U0001F44D\U0001F3FD\u2026\" (13 scalars)"_s;
    }

    void redactStatus()
    {
        QFETCH(std::optional<QString>, text);
        QTEST(Redact::status(text), "redacted");
    }

    void redactSecret()
    {
        QCOMPARE(Redact::secret(std::nullopt), u"<none>"_s);
        QCOMPARE(Redact::secret(QString()), u"<none>"_s);
        QCOMPARE(Redact::secret(u"abc"_s), u"<3 chars>"_s);
        // Counts characters as a reader sees them: the two regional indicators form one flag, so
        // with the letter the length is 2. The secret's content does not appear at all.
        QCOMPARE(Redact::secret(u"a\U0001F1EB\U0001F1F7"_s), u"<2 chars>"_s);
    }
};

QTEST_GUILESS_MAIN(LogTest)
#include "tst_log.moc"
