// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The tray icon's menu: its four entries, and the sync switch kept with the coordinator both ways.
#include "app/TrayMenu.h"
#include "core/app/AppEnvironment.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"

#include <QSignalSpy>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Checks that the tray menu acts on the coordinator and follows it. The sync entry is changed once
// from the menu and once from the coordinator, and both must agree each time. The other entries
// only have to emit their signals, for the owner of the menu to act on.
class TrayMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersOpenSyncSettingsAndQuit()
    {
        LogCapture log;
        SimPlatform sim;
        AppEnvironment environment(sim.platform());
        PresenceCoordinator &coordinator = environment.coordinator();
        TrayMenu menu(coordinator);
        QStringList entries;
        for (QAction *action : menu.actions()) {
            if (!action->isSeparator())
                entries << action->text();
        }
        QCOMPARE(entries, (QStringList{u"Open Brevito"_s, u"Sync Spotify to Teams"_s, u"Settings\u2026"_s, u"Quit"_s}));

        auto *sync = menu.findChild<QAction *>(u"syncSwitch"_s);
        QVERIFY(sync->isCheckable());
        QCOMPARE(sync->isChecked(), coordinator.isEnabled());
        // Triggering a checkable action toggles it first, as a user's click would.
        sync->trigger();
        QCOMPARE(coordinator.isEnabled(), sync->isChecked());
        coordinator.setEnabled(!coordinator.isEnabled());
        QCOMPARE(sync->isChecked(), coordinator.isEnabled());

        const std::pair<const char *, void (TrayMenu::*)()> wired[] = {
            {"openBrevito", &TrayMenu::openRequested},
            {"settings", &TrayMenu::settingsRequested},
            {"quit", &TrayMenu::quitRequested},
        };
        for (const auto &[name, signal] : wired) {
            // A new spy for each entry, so each count starts at zero.
            QSignalSpy requested(&menu, signal);
            menu.findChild<QAction *>(QString::fromLatin1(name))->trigger();
            QCOMPARE(requested.size(), 1);
        }
        // The two changes above cancel out, so sync is back in its starting state, which may be
        // on. It is switched off while the environment still exists.
        CoordinatorFixture::switchOff(coordinator);
    }
};

QTEST_MAIN(TrayMenuTest)
#include "tst_traymenu.moc"
