// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// A company desktop reaches HTTPS services only through its proxy, named in
// https_proxy (or HTTPS_PROXY): the token refresh, the Web API and Graph all go through it,
// unless no_proxy names the host, and with the password in the proxy's URL
// when the proxy asks for one. The fakes go by a name only the proxy
// knows, as the services' names are known only to the company's resolver.
#include "core/graph/GraphPresenceTarget.h"
#include "core/graph/MicrosoftAuth.h"
#include "core/oauth/HttpClient.h"
#include "core/spotify/SpotifyAuth.h"
#include "core/spotify/SpotifyWebAPISource.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/ConnectProxy.h"
#include "tests/support/FakeGraph.h"
#include "tests/support/FakeSpotify.h"
#include "tests/support/SpotifyWebFixture.h"
#include "tests/support/TestCertificate.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tokens that expired an hour ago, so the first call refreshes them.
OAuthTokens expiredTokens(FakeOAuthProvider &provider, Clock &clock, const QString &scope)
{
    const auto [access, refresh] = provider.grantTokens();
    return {access, refresh, addSeconds(clock.now(), -3600), scope};
}

const QString serviceHost = u"services.test"_s;

QUrl named(QUrl url)
{
    url.setHost(serviceHost);
    return url;
}

QByteArray originOf(const FakeOAuthProvider &provider)
{
    return serviceHost.toLatin1() + ':' + QByteArray::number(provider.url().port());
}

// Graph and Spotify, each over TLS under the services' name, with a Microsoft
// and a Spotify sign-in whose tokens have expired.
struct ProxiedServices {
    std::optional<TestCertificate> certificate = TestCertificate::make(
        serviceHost, QDateTime::currentDateTimeUtc().addDays(-1), QDateTime::currentDateTimeUtc().addDays(3));
    ConnectProxy proxy;
    FakeGraph graph;
    FakeSpotify spotify;
    SimPlatform sim;
    HttpClient http;
    std::unique_ptr<MicrosoftAuth> microsoftAuth;
    std::unique_ptr<GraphPresenceTarget> target;
    std::unique_ptr<SpotifyAuth> spotifyAuth;
    std::unique_ptr<SpotifyWebAPISource> source;

    const char *proxyVariable;

    ProxiedServices(const char *proxyVariable, const QByteArray &noProxy, bool withPassword = false)
        : proxyVariable(proxyVariable)
    {
        if (!certificate)
            return;
        if (withPassword)
            proxy.requirePassword("alice", "s3cret");
        QSslConfiguration::setDefaultConfiguration(certificate->trustingIt());
        graph.serveTls(certificate->serverConfiguration());
        spotify.serveTls(certificate->serverConfiguration());
        qputenv(proxyVariable, proxy.address());
        qputenv("no_proxy", noProxy);

        MicrosoftAuth::Configuration microsoft;
        microsoft.clientID = u"test-client"_s;
        microsoft.loginHost = named(graph.url());
        microsoftAuth =
            std::make_unique<MicrosoftAuth>(microsoft, KeychainStore(sim.secureItems, MicrosoftAuth::keychainService()),
                                            http, sim.clock, sim.workspace);
        KeychainStore(sim.secureItems, MicrosoftAuth::keychainService())
            .setValue(expiredTokens(graph, sim.clock, u"Presence.ReadWrite offline_access"_s),
                      MicrosoftAuth::keychainAccount());
        microsoftAuth->primeFromKeychain();
        target = std::make_unique<GraphPresenceTarget>(*microsoftAuth, sim.clock, named(graph.url()));

        SpotifyAuth::Configuration configuration;
        configuration.clientID = u"test-client"_s;
        configuration.redirectURI = QUrl(u"http://127.0.0.1:%1/callback"_s.arg(SpotifyWebFixture::freePort()));
        configuration.accountsHost = named(spotify.url());
        spotifyAuth =
            std::make_unique<SpotifyAuth>(configuration, KeychainStore(sim.secureItems, SpotifyAuth::keychainService()),
                                          http, sim.clock, sim.workspace);
        KeychainStore(sim.secureItems, SpotifyAuth::keychainService())
            .setValue(expiredTokens(spotify, sim.clock, u"user-read-currently-playing"_s),
                      SpotifyAuth::keychainAccount());
        spotifyAuth->primeFromKeychain();
        source = std::make_unique<SpotifyWebAPISource>(*spotifyAuth, sim.clock, named(spotify.url()));
    }

    ~ProxiedServices()
    {
        qunsetenv(proxyVariable);
        qunsetenv("no_proxy");
    }
};

} // namespace

class HttpProxyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theServicesAreReachedThroughTheProxy_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("withPassword");
        QTest::newRow("https_proxy") << QByteArray("https_proxy") << false;
        QTest::newRow("HTTPS_PROXY") << QByteArray("HTTPS_PROXY") << false;
        QTest::newRow("a proxy that asks for a password") << QByteArray("https_proxy") << true;
    }

    void theServicesAreReachedThroughTheProxy()
    {
        QFETCH(QByteArray, variable);
        QFETCH(bool, withPassword);
        ProxiedServices f(variable.constData(), {}, withPassword);
        QVERIFY2(f.certificate, "openssl made no certificate");
        f.graph.setMessage(u"In a meeting"_s);
        QCOMPARE(f.target->readCurrentStatus(), u"In a meeting"_s);
        QCOMPARE(QCoro::waitFor(f.source->fetch({})), std::nullopt);

        QCOMPARE(f.graph.requests(FakeGraph::tokenPath).size(), 1);
        QCOMPARE(f.graph.requests(FakeGraph::presencePath).size(), 1);
        QCOMPARE(f.spotify.requests(u"/api/token"_s).size(), 1);
        QCOMPARE(f.spotify.requests(u"/v1/me/player/currently-playing"_s).size(), 1);
        // Every connection either service took came through a tunnel.
        QVERIFY(f.graph.connectionsAccepted() >= 1);
        QVERIFY(f.spotify.connectionsAccepted() >= 1);
        QCOMPARE(f.proxy.targets().count(originOf(f.graph)), f.graph.connectionsAccepted());
        QCOMPARE(f.proxy.targets().count(originOf(f.spotify)), f.spotify.connectionsAccepted());
        // A proxy with a password first refused the tunnel and closed the connection.
        QCOMPARE(f.proxy.refusals() > 0, withPassword);
    }

    void aHostInNoProxyIsReachedDirectly()
    {
        // Direct, the name means nothing here: the request fails without the proxy hearing of it.
        ProxiedServices f("https_proxy", serviceHost.toLatin1());
        QVERIFY2(f.certificate, "openssl made no certificate");
        QVERIFY_THROWS_EXCEPTION(std::exception, f.target->readCurrentStatus());
        QVERIFY(f.proxy.targets().isEmpty());
        QCOMPARE(f.graph.connectionsAccepted(), 0);
    }
};

QTEST_GUILESS_MAIN(HttpProxyTest)
#include "tst_httpproxy.moc"
