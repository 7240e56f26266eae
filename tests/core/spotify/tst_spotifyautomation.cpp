// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/spotify/SpotifyAutomation.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSpotify.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Checks three things about automation consent: how status numbers map to AutomationPermission,
// how a permission query weighs running state, stored decision and prompt flag, and which settings
// page gets opened. Qt Test pairs a slot ending in _data with the slot of the same name and runs
// the latter once per row. Simulated platforms are built inside the slots, so no decision or
// prompt count carries over between rows. The macro lets AutomationPermission travel through the
// data tables, which store values as QVariant.
Q_DECLARE_METATYPE(AutomationPermission)

class SpotifyAutomationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classify_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<AutomationPermission>("expected");
        QTest::newRow("0") << 0 << AutomationPermission::granted();
        QTest::newRow("-1744") << -1744 << AutomationPermission::notDetermined();
        QTest::newRow("-1743") << -1743 << AutomationPermission::denied();
        QTest::newRow("-600") << -600 << AutomationPermission::targetNotRunning();
        // A number without a named state keeps its value inside unknown, so callers can still
        // report it.
        QTest::newRow("-1712") << -1712 << AutomationPermission::unknown(-1712);
    }

    void classify()
    {
        QFETCH(int, status);
        QFETCH(AutomationPermission, expected);
        const auto permission = SpotifyAutomation::classify(status);
        QCOMPARE(permission, expected);
        // Only status 0 counts as usable; an undecided -1744 does not.
        QCOMPARE(permission.isUsable(), status == 0);
    }

    void permission_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("decision");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<AutomationPermission>("expected");
        QTest::addColumn<int>("prompts");
        QTest::newRow("undecided, no prompt") << true << -1744 << false << AutomationPermission::notDetermined() << 0;
        // No prompt answer is set here, so the row relies on the simulated desktop granting by
        // default.
        QTest::newRow("undecided, asked") << true << -1744 << true << AutomationPermission::granted() << 1;
        QTest::newRow("granted") << true << 0 << true << AutomationPermission::granted() << 0;
        QTest::newRow("denied") << true << -1743 << true << AutomationPermission::denied() << 0;
        // Running state outranks the stored decision: even with 0 on record, the result is
        // targetNotRunning and no prompt appears.
        QTest::newRow("not running, whatever was decided")
            << false << 0 << true << AutomationPermission::targetNotRunning() << 0;
        QTest::newRow("any other code") << true << -50 << false << AutomationPermission::unknown(-50) << 0;
    }

    void permission()
    {
        QFETCH(bool, running);
        QFETCH(int, decision);
        QFETCH(bool, prompt);
        SimPlatform sim;
        SimSpotify spotify(sim.desktop, sim.scripts);
        if (running)
            spotify.launch();
        sim.desktop.setAutomationDecision(SpotifyLocalSource::bundleIdentifier(), decision);
        QTEST(SpotifyAutomation::permission(sim.consent, SpotifyLocalSource::bundleIdentifier(), prompt), "expected");
        // Read after the query, since the query is what may raise the prompt.
        QTEST(sim.desktop.automationPrompts(), "prompts");
    }

    void openSettings()
    {
        SimPlatform sim;
        SpotifyAutomation::openAutomationSettings(sim.workspace);
        // Comparing the whole list also proves that nothing else was opened.
        QCOMPARE(sim.desktop.openedURLs(),
                 QList<QUrl>{QUrl(u"x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"_s)});
    }
};

QTEST_GUILESS_MAIN(SpotifyAutomationTest)
#include "tst_spotifyautomation.moc"
