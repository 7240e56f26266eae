// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The installed program as a user runs it on Linux: its own process on a
// session bus of the test's, with a media player and a keyring there, and a
// Microsoft 365 account whose tokens were kept from an earlier sign-in, set
// against a fake Microsoft Graph on 127.0.0.1, directly or by name through a
// company proxy.
#include "core/graph/MicrosoftAuth.h"
#include "core/oauth/KeychainStore.h"
#include "platform/linux/DesktopSecretItems.h"
#include "platform/linux/SystemClock.h"
#include "tests/support/ConnectProxy.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/FakeGraph.h"
#include "tests/support/FakeMprisPlayer.h"
#include "tests/support/FakeStatusNotifierHost.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/PrivateSecretService.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/TestCertificate.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <chrono>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Starts the program on the test's bus, with its preferences in `config`.
void launch(QProcess &brevito, const PrivateSessionBus &bus, const QTemporaryDir &config,
            const QList<std::pair<QString, QString>> &settings = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    for (const auto &[name, value] : settings)
        environment.insert(name, value);
    brevito.setProcessEnvironment(environment);
    brevito.setProcessChannelMode(QProcess::MergedChannels);
    brevito.start(QStringLiteral(BREVITO_BINARY), {});
}

// The program on an X display of its own (Qt's tray needs one), through xcb.
struct OnADisplay : QProcess {
    PrivateDisplay display;
    QTemporaryDir config;

    explicit OnADisplay(const PrivateSessionBus &bus)
    {
        if (display.isUp())
            launch(*this, bus, config, {{u"QT_QPA_PLATFORM"_s, u"xcb"_s}, {u"DISPLAY"_s, display.name()}});
    }
    bool isUp() { return display.isUp() && waitForStarted(); }
};

} // namespace

class BrevitoProcessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<PrivateSecretService> m_keyring;

private Q_SLOTS:
    void initTestCase()
    {
        // One bus and keyring for the whole run: the secret store keeps its connection to the first bus.
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isUp(), "dbus-daemon did not start");
        m_bus->becomeTheSessionBus();
        m_keyring = std::make_unique<PrivateSecretService>(*m_bus);
        QVERIFY2(m_keyring->isUp(), qPrintable(m_keyring->failure()));
    }

    void setsTheStatusFromAPlayerThroughTheAccount_data()
    {
        QTest::addColumn<bool>("throughAProxy");
        QTest::newRow("direct") << false;
        // Graph by its name over TLS, reached only through the proxy in https_proxy.
        QTest::newRow("through a company proxy") << true;
    }

    void setsTheStatusFromAPlayerThroughTheAccount()
    {
        QFETCH(bool, throughAProxy);
        FakeMprisPlayer player(m_bus->address(), u"org.mpris.MediaPlayer2.spotify"_s);
        player.set(u"Playing"_s,
                   {{u"xesam:title"_s, u"Dreams"_s},
                    {u"xesam:artist"_s, QStringList{u"Fleetwood Mac"_s}},
                    {u"xesam:album"_s, u"Rumours"_s},
                    {u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/track/dreams"_s))},
                    {u"mpris:length"_s, qlonglong(257000000)}},
                   1000000);
        FakeGraph graph;
        graph.setMessage(u"In a meeting"_s);
        // The user's message ends at 17:00 in Seattle tomorrow; the track's own text would end in an hour.
        const QDate tomorrow = QDate::currentDate().addDays(1);
        graph.setExpiry(QJsonObject{{u"dateTime"_s, QString(tomorrow.toString(Qt::ISODate) + u"T17:00:00.0000000"_s)},
                                    {u"timeZone"_s, u"Pacific Standard Time"_s}});
        const QDateTime userExpiry = QDateTime(tomorrow, QTime(17, 0), QTimeZone("America/Los_Angeles")).toUTC();
        ConnectProxy proxy;
        QTemporaryDir config;
        QUrl graphURL = graph.url();
        QList<std::pair<QString, QString>> settings{{u"BREVITO_MICROSOFT_CLIENT_ID"_s, u"test-client"_s}};
        if (throughAProxy) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const auto certificate = TestCertificate::make(u"graph.test"_s, now.addDays(-1), now.addDays(3));
            QVERIFY2(certificate, "openssl made no certificate");
            graph.serveTls(certificate->serverConfiguration());
            graphURL = graph.url();
            graphURL.setHost(u"graph.test"_s);
            QFile authority(config.filePath(u"authority.pem"_s));
            QVERIFY(authority.open(QIODevice::WriteOnly) && authority.write(certificate->certificate.toPem()) > 0);
            authority.close();
            settings << std::pair(u"https_proxy"_s, QString::fromLatin1(proxy.address()))
                     << std::pair(u"BREVITO_CA_CERTIFICATES"_s, authority.fileName());
        }
        settings << std::pair(u"BREVITO_MICROSOFT_LOGIN_URL"_s, graphURL.toString())
                 << std::pair(u"BREVITO_GRAPH_URL"_s, graphURL.toString());

        const auto [access, refresh] = graph.grantTokens();
        SystemClock clock;
        DesktopSecretItems items(clock);
        const TimePoint inAnHour = std::chrono::system_clock::now() + std::chrono::hours(1);
        KeychainStore(items, MicrosoftAuth::keychainService())
            .setValue(OAuthTokens{access, refresh, inAnHour, u"Presence.ReadWrite"_s},
                      MicrosoftAuth::keychainAccount());

        QDir().mkpath(config.path() + u"/brevito"_s);
        QFile defaults(config.path() + u"/brevito/defaults.json"_s);
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"syncEnabled":true,"hasCompletedOnboarding":true,"sourceKind":"spotifyLocal",)"
                       R"("clearAfter":"1 hour","pauseGraceSeconds":0,"debounceSeconds":0})");
        defaults.close();

        QProcess brevito;
        launch(brevito, *m_bus, config, settings);
        QVERIFY(brevito.waitForStarted());

        const bool shown =
            CoordinatorFixture::runUntil([&] { return graph.message() == u"\u266A Dreams by Fleetwood Mac"_s; }, 60000);
        // Playback stops: the user's message comes back with its own expiry.
        player.set(u"Stopped"_s);
        const bool givenBack =
            shown && CoordinatorFixture::runUntil([&] { return graph.message() == u"In a meeting"_s; }, 60000);
        brevito.terminate();
        brevito.waitForFinished(10000);
        const QByteArray output = brevito.readAll();
        QVERIFY2(shown, output.constData());
        QVERIFY2(givenBack, output.constData());
        QCOMPARE(graph.expiry(),
                 std::optional(QJsonObject{{u"dateTime"_s, userExpiry.toString(u"yyyy-MM-ddTHH:mm:ss"_s)},
                                           {u"timeZone"_s, u"UTC"_s}}));
        for (const QString &secret : graph.secretsIssued())
            QVERIFY2(!output.contains(secret.toUtf8()), "a token reached the program's output");
        const QByteArray origin = "graph.test:" + QByteArray::number(graph.url().port());
        QCOMPARE(proxy.targets().count(origin), throughAProxy ? graph.connectionsAccepted() : 0);
    }

    // Where a StatusNotifierItem host runs (Plasma, GNOME's extension, swaybar), the icon
    // registers with it, and its menu offers the four entries; Quit from it ends the program.
    void theIconIsAStatusNotifierItemWithItsMenu()
    {
        FakeStatusNotifierHost host(m_bus->address());
        QVERIFY(host.isOnBus());
        // Qt offers its StatusNotifierItem on a real display only.
        OnADisplay brevito(*m_bus);
        QVERIFY2(brevito.isUp(), "Xvfb or the program did not start");
        const bool registered = CoordinatorFixture::runUntil([&] { return !host.items().isEmpty(); }, 30000);
        QVERIFY2(registered, brevito.readAll().constData());
        const QString item = host.items().constFirst();
        QCOMPARE(host.menuLabels(item),
                 (QStringList{u"Open Brevito"_s, u"Sync Spotify to Teams"_s, u"Settings\u2026"_s, u"Quit"_s}));
        QVERIFY(host.clickMenuEntry(item, u"Quit"_s));
        QVERIFY2(brevito.waitForFinished(20000), brevito.readAll().constData());
        QCOMPARE(brevito.exitStatus(), QProcess::NormalExit);
    }

    // A panel that comes after Brevito (slower than autostart at login) still gets the icon.
    void aTrayThatComesLaterIsUsed()
    {
        OnADisplay brevito(*m_bus);
        QVERIFY2(brevito.isUp(), "Xvfb or the program did not start");
        QByteArray output;
        QVERIFY(CoordinatorFixture::runUntil(
            [&] {
                output += brevito.readAll();
                return output.contains("setup check");
            },
            30000));

        FakeStatusNotifierHost host(m_bus->address());
        QVERIFY(host.isOnBus());
        // The icon may register before the program's log line reaches us: wait for both.
        const bool moved = CoordinatorFixture::runUntil(
            [&] {
                output += brevito.readAll();
                return !host.items().isEmpty() && output.contains("a system tray appeared; Brevito now lives in it");
            },
            30000);
        QVERIFY2(moved, output.constData());
        QCOMPARE(host.menuLabels(host.items().constFirst()).size(), 4);
        brevito.terminate();
        QVERIFY(brevito.waitForFinished(20000));
    }

    // A second launch in the same session brings the first copy forward and ends.
    void oneCopyPerSession()
    {
        PrivateSessionBus bus;
        QVERIFY2(bus.isUp(), "dbus-daemon did not start");
        QDBusConnection watcher = bus.connect(u"watcher"_s);
        QTemporaryDir config;
        QProcess first;
        launch(first, bus, config);
        QVERIFY(first.waitForStarted());
        QVERIFY(CoordinatorFixture::runUntil(
            [&] { return watcher.interface()->isServiceRegistered(u"io.brevito.Brevito"_s).value(); }, 30000));

        QProcess second;
        launch(second, bus, config);
        QVERIFY(second.waitForFinished(30000));
        const QByteArray said = second.readAll();
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(said.contains("Brevito is already running; it was asked to bring its window forward."),
                 said.constData());

        QByteArray output;
        const bool broughtForward = CoordinatorFixture::runUntil(
            [&] {
                output += first.readAll();
                return output.contains("another launch asked for Brevito; bringing its window forward");
            },
            30000);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        first.waitForFinished(10000);
        QVERIFY2(broughtForward, output.constData());
    }
};

QTEST_GUILESS_MAIN(BrevitoProcessTest)
#include "tst_brevitoprocess.moc"
