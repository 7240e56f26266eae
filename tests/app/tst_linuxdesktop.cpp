// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The program's composition for this Linux desktop, on a private session bus
// with a fake media player and a temporary configuration folder.
#include "app/LinuxDesktop.h"
#include "core/app/AppEnvironment.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/graph/GraphError.h"
#include "core/settings/AppSettings.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/FakeMprisPlayer.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusObjectPath>
#include <QTemporaryDir>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

class LinuxDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a Microsoft 365 account connected, the account is what the user is asked for.
    void readsThePlayerAndAsksForTheAccount()
    {
        PrivateSessionBus bus;
        QVERIFY(bus.isUp());
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        bus.becomeTheSessionBus();
        FakeMprisPlayer player(bus.address(), u"org.mpris.MediaPlayer2.spotify"_s);
        player.set(u"Playing"_s,
                   {{u"xesam:title"_s, u"Dreams"_s},
                    {u"xesam:artist"_s, QStringList{u"Fleetwood Mac"_s}},
                    {u"xesam:album"_s, u"Rumours"_s},
                    {u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/com/spotify/track/abc"_s))},
                    {u"mpris:length"_s, qlonglong(257000000)}},
                   1000000);

        LinuxDesktop desktop;
        QCOMPARE(desktop.defaults.filePath(), config.path() + u"/brevito/defaults.json"_s);
        AppEnvironment environment(desktop.platform());
        environment.settings().setSourceKind(PresenceSourceKind::spotifyLocal);
        environment.coordinator().setEnabled(true);
        QCOMPARE(environment.settings().statusTarget(), StatusTargetKind::microsoft365);
        QVERIFY(CoordinatorFixture::runUntil([&] {
            return environment.coordinator().state()
                == AppState::microsoftAccountNeedsAttention(GraphError::notSignedIn().errorDescription());
        }));
        QCOMPARE(environment.coordinator().currentPresence()->trackName, u"Dreams"_s);
        environment.coordinator().setEnabled(false);
        QVERIFY(CoordinatorFixture::runUntil([&] { return !environment.coordinator().isBusy(); }));
        // The switch was written through to the preferences file.
        QVERIFY(QFile::exists(config.path() + u"/brevito/defaults.json"_s));
    }
};

QTEST_GUILESS_MAIN(LinuxDesktopTest)
#include "tst_linuxdesktop.moc"
