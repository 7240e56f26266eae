// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/app/AccountConnection.h"
#include "core/app/AppConfiguration.h"
#include "core/app/AppEnvironment.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/graph/GraphPresenceTarget.h"
#include "core/graph/MicrosoftAuth.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyAuth.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "core/spotify/SpotifyWebAPISource.h"
#include "core/teams/TeamsAXTarget.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSpotify.h"
#include "platform/sim/SimTeams.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MicrosoftConfigured.h"
#include "tests/support/SpotifyWebFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;
using Sources = AppConfiguration::ClientIDSources;
// Checks how AppEnvironment ties the program together: where client IDs come from, which source
// and target are in use, and how account flags and settings changes spread. Tests put defaults,
// tokens or a player into the simulated platform first and create the environment afterwards,
// because it takes them up when it starts. Much of the work ends later, so they wait with
// QSignalSpy, QCoro::waitFor or CoordinatorFixture::runUntil. The registrations also depend on
// process environment variables, which the tests set and remove around the creation.
Q_DECLARE_METATYPE(Sources)

namespace {

using Op = InMemorySecureItems::Operation;

const QByteArray plistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";

// Wraps the entries in a property list whose top level is a dictionary. They go in as they are, so
// they must already be valid XML.
QByteArray plist(const QByteArray &entries) { return plistHead + entries + "</dict></plist>"; }

// Member order matters: teams and environment are built on parts of sim, so sim is declared before
// them and outlives them. The environment stays null until create(), which leaves room to prepare
// sim.
struct EnvironmentFixture {
    LogCapture log;
    SimPlatform sim;
    SimTeams teams{sim.desktop, {.ordinaryElements = 40}};
    std::unique_ptr<AppEnvironment> environment;

    // Teams is already running when a test creates the environment.
    EnvironmentFixture()
    {
        teams.attachScripts(sim.scripts);
        teams.launch();
    }
    // Separate from the constructor so that a test can first fill the defaults, store tokens or
    // start a player.
    AppEnvironment &create()
    {
        environment = std::make_unique<AppEnvironment>(sim.platform());
        return *environment;
    }
    // Puts Spotify tokens where SpotifyAuth looks for them, valid for an hour on the simulated
    // clock. Call it before create(), since the environment loads tokens when it starts.
    void storeTokens()
    {
        KeychainStore(sim.secureItems, SpotifyAuth::keychainService())
            .setValue(SpotifyAuth::Tokens{u"a"_s, u"r"_s, addSeconds(sim.clock.now(), 3600),
                                          u"user-read-currently-playing"_s},
                      SpotifyAuth::keychainAccount());
    }
    // Sync is switched off while the coordinator still exists, and the environment ends before
    // sim. The check covers tests that use the fixture without calling create().
    ~EnvironmentFixture()
    {
        if (environment)
            CoordinatorFixture::switchOff(environment->coordinator());
        environment.reset();
    }
};

} // namespace

class AppEnvironmentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The four fields of Sources are the environment variable, the value built in, the contents of
    // a property list and the entry from Settings. The rows show that they are tried in this order
    // and that the first usable one wins.
    void clientIDLookupOrder_data()
    {
        QTest::addColumn<Sources>("sources");
        QTest::addColumn<std::optional<QString>>("clientID");
        const auto listed = plist("<key>ClientID</key><string>from-plist</string>");
        QTest::newRow("environment first") << Sources{u"env"_s, u"build"_s, listed, {}} << std::optional(u"env"_s);
        QTest::newRow("empty environment falls through")
            << Sources{u""_s, u"build"_s, listed, {}} << std::optional(u"build"_s);
        // A value still in the form $(NAME) is a build setting that was never filled in, so the
        // lookup passes over it to the property list.
        QTest::newRow("unexpanded build setting")
            << Sources{std::nullopt, u"$(SPOTIFY_CLIENT_ID)"_s, listed, {}} << std::optional(u"from-plist"_s);
        // The blanks stay in the result here, while an entry made in Settings is trimmed when it
        // is used below.
        QTest::newRow("nothing is trimmed") << Sources{u" id "_s, {}, {}, {}} << std::optional(u" id "_s);
        // The same form counts as an ordinary value when it comes from the property list.
        QTest::newRow("plist value may start with $(")
            << Sources{{}, {}, plist("<key>ClientID</key><string>$(x)</string>"), {}} << std::optional(u"$(x)"_s);
        // A number is not turned into text: the key is there, but gives no ID.
        QTest::newRow("plist number") << Sources{{}, {}, plist("<key>ClientID</key><integer>42</integer>"), {}}
                                      << std::optional<QString>();
        QTest::newRow("plist empty string")
            << Sources{{}, {}, plist("<key>ClientID</key><string></string>"), {}} << std::optional<QString>();
        // Only the key at the top level counts. The nested one comes first in the data, so a
        // search that ignored nesting would return "no".
        QTest::newRow("plist among other keys")
            << Sources{{},
                       {},
                       plist("<key>Other</key><dict><key>ClientID</key><string>no</string></dict>"
                             "<key>ClientID</key><string>yes</string>"),
                       {}}
            << std::optional(u"yes"_s);
        QTest::newRow("plist of another shape")
            << Sources{{}, {}, QByteArray("<plist><array/></plist>"), {}} << std::optional<QString>();
        // Data cut off in the middle gives no ID, the same as no data at all.
        QTest::newRow("plist that does not parse")
            << Sources{{}, {}, QByteArray("<plist><dict><key>ClientID"), {}} << std::optional<QString>();
        QTest::newRow("nothing") << Sources{} << std::optional<QString>();
        QTest::newRow("entered in Settings, last") << Sources{{}, {}, {}, u"entered"_s} << std::optional(u"entered"_s);
        QTest::newRow("built in wins over Settings")
            << Sources{{}, u"build"_s, {}, u"entered"_s} << std::optional(u"build"_s);
        // A property list that is present but gives no usable ID does not end the lookup.
        QTest::newRow("a plist without an ID leaves Settings")
            << Sources{{}, {}, plist("<key>ClientID</key><integer>42</integer>"), u"entered"_s}
            << std::optional(u"entered"_s);
    }

    void clientIDLookupOrder()
    {
        QFETCH(Sources, sources);
        QTEST(AppConfiguration::spotifyClientID(sources), "clientID");
    }

    // A menu launch has no environment of the user's: the IDs entered in Settings serve then, and the environment still
    // wins.
    void registrationsEnteredInSettingsAreUsed()
    {
        // A variable inherited from the shell would win over the entries made below, so all three
        // are removed first.
        qunsetenv("BREVITO_MICROSOFT_CLIENT_ID");
        qunsetenv("BREVITO_MICROSOFT_TENANT");
        qunsetenv("SPOTIFY_CLIENT_ID");
        using Origin = AppConfiguration::Origin;
        using Registration = AppSettings::Registration;
        EnvironmentFixture f;
        // Writes to the same defaults that the environments below read, as a settings window in an
        // earlier run would have done.
        AppSettings settings(f.sim.defaults);
        settings.setEnteredRegistration(Registration::microsoftClientID, u"  entered-client  "_s);
        settings.setEnteredRegistration(Registration::microsoftTenant, u"contoso.onmicrosoft.com"_s);
        settings.setEnteredRegistration(Registration::spotifyClientID, u"entered-spotify"_s);
        {
            // Each environment has its own block, because a changed variable is tested with a
            // newly created one, and the first has ended by then.
            AppEnvironment environment(f.sim.platform());
            QCOMPARE(environment.microsoftAccount().configurationProblem(), std::nullopt);
            // The value comes with its origin, so that a window can say where it was found. The
            // blanks entered around it are gone.
            QCOMPARE(environment.microsoftClientIDInUse(),
                     std::optional(AppConfiguration::Configured{u"entered-client"_s, Origin::settings}));
            QCOMPARE(environment.microsoftAuth().configuration().tenant, u"contoso.onmicrosoft.com"_s);
            QCOMPARE(environment.microsoftTenantInUse().origin, Origin::settings);
            QCOMPARE(environment.spotifyAccount().configurationProblem(), std::nullopt);
            QCOMPARE(environment.spotifyAuth().configuration().clientID, u"entered-spotify"_s);
            CoordinatorFixture::switchOff(environment.coordinator());
        }
        qputenv("BREVITO_MICROSOFT_CLIENT_ID", "from-environment");
        {
            // The entry in Settings is still stored; the variable takes precedence over it.
            AppEnvironment environment(f.sim.platform());
            QCOMPARE(environment.microsoftClientIDInUse(),
                     std::optional(AppConfiguration::Configured{u"from-environment"_s, Origin::environment}));
            CoordinatorFixture::switchOff(environment.coordinator());
        }
        qunsetenv("BREVITO_MICROSOFT_CLIENT_ID");
        // Only blanks count as no entry: the key is removed from the store, so the lookup finds
        // nothing there.
        settings.setEnteredRegistration(Registration::microsoftClientID, u"   "_s);
        QCOMPARE(f.sim.defaults.string(u"microsoftClientID"_s), std::nullopt);
    }

    void withoutAClientIDTheProblemIsShown()
    {
        qunsetenv("SPOTIFY_CLIENT_ID");
        EnvironmentFixture f;
        f.create();
        QCOMPARE(f.environment->spotifyAccount().configurationProblem(),
                 u"No Spotify client ID is configured. Create an app at developer.spotify.com, add "
                 u"http://127.0.0.1:8888/callback as a redirect URI, then set SPOTIFY_CLIENT_ID before launching. "
                 u"See README.md."_s);
        // A missing ID does not keep the environment from being created; it shows as an empty
        // client ID, and signing in is what fails.
        QVERIFY(f.environment->spotifyAuth().configuration().clientID.isEmpty());
        // Attached after create() and still in time, because the load finishes only once the event
        // loop runs in wait().
        QSignalSpy connected(&f.environment->spotifyAccount(), &AccountConnection::connectedChanged);
        QVERIFY(connected.wait()); // the token load at start
        // A failed connect leaves the flag alone.
        QCOMPARE(failureOf<OAuthSignInError>(f.environment->spotifyAccount().signIn()),
                 OAuthSignInError::notConfigured(u"Spotify"_s));
        // Still the one signal from the load at start.
        QCOMPARE(connected.size(), 1);

        qputenv("SPOTIFY_CLIENT_ID", "abc123");
        EnvironmentFixture configured;
        configured.create();
        // The ID was read during create(), so the variable can go before any check can fail and
        // leave it set.
        qunsetenv("SPOTIFY_CLIENT_ID");
        QCOMPARE(configured.environment->spotifyAccount().configurationProblem(), std::nullopt);
        QCOMPARE(configured.environment->spotifyAuth().configuration().clientID, u"abc123"_s);
        QCOMPARE(configured.environment->spotifyAuth().configuration().redirectURI,
                 QUrl(u"http://127.0.0.1:8888/callback"_s));
    }

    // The account is configured from the environment, chosen in the settings, and signed in against a fake Microsoft.
    void theMicrosoftAccountIsATargetToChoose()
    {
        qunsetenv("BREVITO_MICROSOFT_CLIENT_ID");
        {
            EnvironmentFixture f;
            f.create();
            QVERIFY(f.environment->microsoftAccount().configurationProblem()->startsWith(
                u"No Microsoft client ID is configured."_s));
            QCOMPARE(failureOf<OAuthSignInError>(f.environment->microsoftAccount().signIn()),
                     OAuthSignInError::notConfigured(u"Microsoft"_s));
        }

        // Has to exist before create(), which takes up the Microsoft registration.
        MicrosoftConfigured microsoft;
        EnvironmentFixture f;
        FakeBrowser signedIn(f.sim.desktop);
        // Registered as a default before create(), so the environment starts with the Graph target
        // instead of switching to it.
        AppSettings::registerDefaultStatusTarget(f.sim.defaults, StatusTargetKind::microsoft365);
        f.create();
        QCOMPARE(f.environment->microsoftAccount().configurationProblem(), std::nullopt);
        // Compares addresses: the coordinator must use the environment's own target, not another
        // of the same kind.
        QCOMPARE(&f.environment->coordinator().target(), &f.environment->activeTarget());
        QCOMPARE(&f.environment->activeTarget(), static_cast<PresenceTarget *>(&f.environment->graphTarget()));

        QSignalSpy connected(&f.environment->microsoftAccount(), &AccountConnection::connectedChanged);
        QCoro::waitFor(f.environment->microsoftAccount().signIn());
        // The latest emission counts, and its first argument is the new flag.
        QCOMPARE(connected.last().first().toBool(), true);
        QVERIFY(f.sim.secureItems.stored(MicrosoftAuth::keychainService(), MicrosoftAuth::keychainAccount()));

        f.environment->settings().setStatusTarget(StatusTargetKind::teamsApp);
        // The coordinator may take up the new target later than the setting changes, so the test
        // runs the event loop until it has.
        QVERIFY(CoordinatorFixture::runUntil([&] {
            return &f.environment->coordinator().target() == static_cast<PresenceTarget *>(&f.environment->target());
        }));
        QCOMPARE(QCoro::waitFor(f.environment->disconnectMicrosoft()), std::nullopt);
        QCOMPARE(connected.last().first().toBool(), false);
    }

    // A refused refresh signs the account out behind the windows: the flag follows, so they offer Connect again.
    void aRefusedRefreshShowsTheAccountDisconnected()
    {
        MicrosoftConfigured microsoft;
        EnvironmentFixture f;
        SimSpotify spotify(f.sim.desktop, f.sim.scripts);
        spotify.launch();
        spotify.setQueue({{u"Dreams"_s, u"Fleetwood Mac"_s, u"Rumours"_s, u"spotify:track:1"_s}});
        // A playing track gives the coordinator something to publish, and publishing is what makes
        // it need the Microsoft account.
        spotify.play();
        FakeBrowser signedIn(f.sim.desktop);
        AppSettings::registerDefaultStatusTarget(f.sim.defaults, StatusTargetKind::microsoft365);
        f.sim.defaults.setString(u"sourceKind"_s, u"spotifyLocal"_s);
        f.create();
        QCoro::waitFor(f.environment->microsoftAccount().signIn());
        QVERIFY(f.environment->microsoftAccount().isConnected());

        // Both steps are needed. With only the access token expired, a refresh would succeed; with
        // only the refresh token revoked, the old access token would still work.
        microsoft.graph.expireAccessTokens();
        microsoft.graph.revokeRefreshTokens();
        QList<AppState::Kind> states;
        // Ends before `states`, and before the environment, which still signals as it ends.
        QObject listening;
        // Connected before sync is switched on, so that no state on the way is missed.
        connect(&f.environment->coordinator(), &PresenceCoordinator::stateChanged, &listening,
                [&](const AppState &state) { states.append(state.kind()); });
        f.environment->coordinator().setEnabled(true);
        QVERIFY(CoordinatorFixture::runUntil([&] { return !f.environment->microsoftAccount().isConnected(); }));
        // Looks through all the states seen, since the coordinator may already have moved on from
        // this one.
        QVERIFY(states.contains(AppState::Kind::microsoftAccountNeedsAttention));
    }

    void connectionFollowsTheChosenSource()
    {
        EnvironmentFixture f;
        f.storeTokens();
        // The local source is chosen although Web API tokens are stored, so that being authorized
        // and being connected can be told apart.
        f.sim.defaults.setString(u"sourceKind"_s, u"spotifyLocal"_s);
        auto &environment = f.create();
        QSignalSpy connected(&environment.spotifyAccount(), &AccountConnection::connectedChanged);
        // Tokens are loaded off the main thread, then the flag is recomputed.
        QVERIFY(connected.wait());
        // The tokens are there, but they do not count while the local source is chosen.
        QVERIFY(environment.spotifyAuth().isAuthorized());
        QVERIFY(!environment.spotifyAccount().isConnected()); // local source, Spotify not installed
        QCOMPARE(environment.activeSource().get(), static_cast<PresenceSource *>(&environment.localSource()));

        // The flag follows the switch by itself, both ways.
        environment.settings().setSourceKind(PresenceSourceKind::spotifyWebAPI);
        QCOMPARE(environment.activeSource().get(), static_cast<PresenceSource *>(&environment.webSource()));
        QVERIFY(environment.spotifyAccount().isConnected());

        environment.spotifyAccount().signOut();
        QVERIFY(!environment.spotifyAccount().isConnected());
        // Signing out also deletes the stored tokens, so a later start would not find them.
        QCOMPARE(f.sim.secureItems.itemCount(), 0);
        // For the local source it is enough that Spotify is installed: it is not running here, and
        // the tokens are gone.
        f.sim.desktop.install(
            {SpotifyLocalSource::bundleIdentifier(), QUrl(u"file:///Applications/Spotify.app"_s), {}, {}});
        environment.settings().setSourceKind(PresenceSourceKind::spotifyLocal);
        QVERIFY(environment.spotifyAccount().isConnected());
        // The installed app does not help the Web API, which needs the tokens just deleted.
        environment.settings().setSourceKind(PresenceSourceKind::spotifyWebAPI);
        QVERIFY(!environment.spotifyAccount().isConnected());
    }

    void startupChecksRunOnce()
    {
        EnvironmentFixture f;
        f.storeTokens();
        auto &environment = f.create();
        QSignalSpy connected(&environment.spotifyAccount(), &AccountConnection::connectedChanged);
        QVERIFY(connected.wait()); // the tokens were loaded
        // The load at start reads the secure items once; this is the base for the count below.
        QCOMPARE(f.sim.secureItems.calls(Op::copy), 1);
        QCoro::waitFor(environment.performStartupChecks());
        QCoro::waitFor(environment.performStartupChecks());
        // One read more, not two: the second call did not run the checks again.
        QCOMPARE(f.sim.secureItems.calls(Op::copy), 2);
        // The repair kept the Web API for an install that has credentials, once.
        QCOMPARE(f.log.texts(u"coordinator"_s).filter(u"preserved the Spotify Web API source"_s).size(), 1);
        QCOMPARE(environment.settings().sourceKind(), PresenceSourceKind::spotifyWebAPI);
        QVERIFY(environment.coordinator().lastSelfTest().has_value());
    }

    void settingsChangesReachTheCoordinator()
    {
        EnvironmentFixture f;
        auto &environment = f.create();
        QSignalSpy applied(&environment.coordinator(), &PresenceCoordinator::settingsApplied);
        environment.settings().setDebounce(12);
        // No wait is needed, as the setting reaches the coordinator within the call.
        QCOMPARE(applied.size(), 1);
        environment.settings().setStatusTemplate(StatusTemplate(u"{track}"_s));
        // A new template does not emit settingsApplied, so the count stays at 1.
        QCOMPARE(applied.size(), 1);
        environment.settings().setClearAfter(u"1 hour"_s);
        environment.settings().setShowWhenMessaged(false);
        environment.settings().setPauseGrace(30);
        // Each of the three changes above emits the signal once: 1 + 3 = 4.
        QCOMPARE(applied.size(), 4);
    }

    void theSyncSwitchIsStoredButNotReadBack()
    {
        EnvironmentFixture f;
        f.sim.defaults.setBool(u"syncEnabled"_s, false);
        auto &environment = f.create();
        QVERIFY(!environment.coordinator().isEnabled());
        environment.coordinator().setEnabled(true);
        QVERIFY(environment.settings().syncEnabled());
        environment.coordinator().setEnabled(false);
        // Switching off can leave work to finish, so the stored value is read only when the
        // coordinator is idle.
        CoordinatorFixture::runUntil([&] { return !environment.coordinator().isBusy(); });
        QVERIFY(!environment.settings().syncEnabled());
        // The coordinator writes the setting but does not follow it: a change made to the setting
        // alone must not start sync.
        environment.settings().setSyncEnabled(true);
        QVERIFY(!environment.coordinator().isEnabled());
    }
};

// No windows are created, so a QCoreApplication is enough; the waits in the tests need its event
// loop.
QTEST_GUILESS_MAIN(AppEnvironmentTest)
#include "tst_appenvironment.moc"
