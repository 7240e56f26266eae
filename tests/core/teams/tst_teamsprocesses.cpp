// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsProcesses.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimTeams.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Checks what TeamsProcesses reports about a simulated desktop: whether Teams runs, under which
// pid, where it is installed, in which version, whether it is in front and which web view helpers
// run. A test builds its own SimPlatform, puts processes on its desktop through SimTeams or
// startProcess, and queries sim.workspace or sim.processes, so nothing carries over between tests.
// Within a test the order counts, because launch, activate and quit change the answer to the same
// query.
class TeamsProcessesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notInstalled()
    {
        SimPlatform sim;
        QVERIFY(!TeamsProcesses::isRunning(sim.workspace));
        QCOMPARE(TeamsProcesses::pid(sim.workspace), std::nullopt);
        QCOMPARE(TeamsProcesses::applicationURL(sim.workspace), std::nullopt);
        QCOMPARE(TeamsProcesses::installedVersion(sim.workspace), std::nullopt);
    }

    void installedButNotRunning()
    {
        SimPlatform sim;
        SimTeams teams(sim.desktop, {.ordinaryElements = 10, .version = u"25290.205.3"_s});
        QVERIFY(!TeamsProcesses::isRunning(sim.workspace));
        QCOMPARE(TeamsProcesses::pid(sim.workspace), std::nullopt);
        QVERIFY(TeamsProcesses::applicationURL(sim.workspace).has_value());
        // The version comes from the installed application, so it is known while pid is still
        // nullopt.
        QCOMPARE(TeamsProcesses::installedVersion(sim.workspace), u"25290.205.3"_s);
    }

    void firstListedInstanceWins()
    {
        SimPlatform sim;
        SimTeams teams(sim.desktop, {.ordinaryElements = 10});
        const qint32 first = teams.launch();
        const QUrl elsewhere(u"file:///Users/me/Applications/Microsoft%20Teams.app/"_s);
        // This second process has the same bundle identifier but another URL, so the checks below
        // can tell which of the two was picked.
        sim.desktop.startProcess({0, u"/Users/me/Applications/Microsoft Teams.app/Contents/MacOS/MSTeams"_s,
                                  TeamsProcesses::bundleIdentifier(), elsewhere, nullptr});
        QCOMPARE(TeamsProcesses::pid(sim.workspace), first);
        QCOMPARE(TeamsProcesses::applicationURL(sim.workspace), QUrl(u"file:///Applications/Microsoft%20Teams.app/"_s));
        teams.quit();
        // Once the first instance has quit, the answer moves on to the one still running.
        QCOMPARE(TeamsProcesses::applicationURL(sim.workspace), elsewhere);
    }

    void frontmostComparesTheIdentifierExactly()
    {
        SimPlatform sim;
        SimTeams teams(sim.desktop, {.ordinaryElements = 10});
        const qint32 pid = teams.launch();
        QVERIFY(!TeamsProcesses::isFrontmost(sim.workspace));
        // Only the capital T sets this identifier apart from that of Teams, so a comparison that
        // ignores case would fail the next check.
        const qint32 lookalike = sim.desktop.startProcess(
            {0, u"/Applications/Other.app/Contents/MacOS/Other"_s, u"com.microsoft.Teams2"_s, std::nullopt, nullptr});
        sim.desktop.activate(lookalike);
        QVERIFY(!TeamsProcesses::isFrontmost(sim.workspace));
        sim.desktop.activate(pid);
        QVERIFY(TeamsProcesses::isFrontmost(sim.workspace));
    }

    void webViewHelpers()
    {
        SimPlatform sim;
        SimTeams teams(sim.desktop, {.ordinaryElements = 10});
        QVERIFY(TeamsProcesses::webViewHelperPIDs(sim.processes).isEmpty());
        teams.launch();
        // It has no bundle identifier, so its executable path is all that can mark it as a helper.
        const qint32 another =
            sim.desktop.startProcess({0, u"/private/var/folders/x/Microsoft Teams WebView Helper (Renderer)"_s,
                                      std::nullopt, std::nullopt, nullptr});
        // A path in lower case without the word Helper must stay out of the list.
        sim.desktop.startProcess({0, u"/usr/bin/microsoft teams webview"_s, std::nullopt, std::nullopt, nullptr});
        QCOMPARE(TeamsProcesses::webViewHelperPIDs(sim.processes), (QList<qint32>{*teams.webViewHelperPid(), another}));
    }
};

QTEST_GUILESS_MAIN(TeamsProcessesTest)
#include "tst_teamsprocesses.moc"
