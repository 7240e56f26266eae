// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/app/AppEnvironment.h"

#include "core/app/AccountConnection.h"
#include "core/app/AppConfiguration.h"
#include "core/app/LoginItemService.h"
#include "core/common/OffThread.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/graph/GraphPresenceTarget.h"
#include "core/graph/MicrosoftAuth.h"
#include "core/log/Log.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyAuth.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "core/spotify/SpotifyWebAPISource.h"
#include "core/sync/RestoreStateStore.h"
#include "core/teams/TeamsAXTarget.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsSelectors.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Both keychains use the same secure items and are told apart by their service name alone.
KeychainStore spotifyKeychain(const Platform &platform)
{
    return KeychainStore(platform.secureItems, SpotifyAuth::keychainService());
}

KeychainStore microsoftKeychain(const Platform &platform)
{
    return KeychainStore(platform.secureItems, MicrosoftAuth::keychainService());
}

} // namespace

AppEnvironment::AppEnvironment(const Platform &platform, AppSettings *settings, QObject *parent)
    : QObject(parent), m_platform(platform), m_http(AppConfiguration::extraCertificateAuthorities())
{
    // With one thread, jobs on this pool run one after another in the order they were queued, so
    // two secret store reads from here never overlap.
    m_background.setMaxThreadCount(1);
    // Settings passed in are borrowed and must outlive this object; only the ones created here are
    // owned.
    if (!settings)
        m_ownedSettings = std::make_unique<AppSettings>(m_platform.defaults);
    m_settings = settings ? settings : m_ownedSettings.get();
    m_accessibility = std::make_unique<TeamsAccessibility>(m_platform, TeamsSelectors::profileButton());
    m_target = std::make_unique<TeamsAXTarget>(*m_accessibility);
    m_loginItem = std::make_unique<LoginItemService>(m_platform.loginItems);

    auto sources = AppConfiguration::ClientIDSources::standard();
    // standard() leaves this field out. It is filled before the lookup, so that the user's entry
    // can serve as the last resort.
    sources.settings = m_settings->enteredRegistration(AppSettings::Registration::spotifyClientID);
    m_spotifyClientID = AppConfiguration::spotifyClientIDInUse(sources);
    const auto clientID = m_spotifyClientID ? std::optional(m_spotifyClientID->value) : std::nullopt;
    const SpotifyHosts hosts = SpotifyHosts::fromEnvironment();
    SpotifyAuth::Configuration configuration;
    // The auth object is built even without a client ID, with an empty one. The code below can
    // then rely on it being there, while the account carries the message that says what is
    // missing.
    configuration.clientID = clientID.value_or(QString());
    configuration.redirectURI = AppConfiguration::spotifyRedirectURI();
    configuration.accountsHost = hosts.accounts;
    m_spotifyAuth = std::make_unique<SpotifyAuth>(configuration, spotifyKeychain(m_platform), m_http, m_platform.clock,
                                                  m_platform.workspace);
    m_webSource = std::make_shared<SpotifyWebAPISource>(*m_spotifyAuth, m_platform.clock, hosts.webAPI);
    m_localSource = std::make_shared<SpotifyLocalSource>(m_platform);
    // The check calls activeSource() each time it is asked, so the flag describes whichever source
    // is chosen at that moment, the local one included, and not only the web sign-in.
    m_spotifyAccount = std::make_unique<AccountConnection>(
        *m_spotifyAuth, clientID ? std::nullopt : std::optional(AppConfiguration::missingClientIDMessage()),
        m_background, [this] { return activeSource()->isAuthorized(); });

    // The entered registrations are read during construction. None of the handlers below rebuilds
    // an auth object when one of them changes.
    m_microsoftClientID = AppConfiguration::microsoftClientID(
        m_settings->enteredRegistration(AppSettings::Registration::microsoftClientID));
    m_microsoftTenant =
        AppConfiguration::microsoftTenant(m_settings->enteredRegistration(AppSettings::Registration::microsoftTenant));
    const GraphHosts graphHosts = GraphHosts::fromEnvironment();
    MicrosoftAuth::Configuration microsoft;
    microsoft.clientID = m_microsoftClientID ? m_microsoftClientID->value : QString();
    microsoft.tenant = m_microsoftTenant.value;
    microsoft.loginHost = graphHosts.login;
    m_microsoftAuth = std::make_unique<MicrosoftAuth>(microsoft, microsoftKeychain(m_platform), m_http,
                                                      m_platform.clock, m_platform.workspace);
    m_graphTarget = std::make_unique<GraphPresenceTarget>(*m_microsoftAuth, m_platform.clock, graphHosts.graph);
    m_microsoftAccount = std::make_unique<AccountConnection>(
        *m_microsoftAuth,
        m_microsoftClientID ? std::nullopt : std::optional(AppConfiguration::missingMicrosoftClientIDMessage()),
        m_background);

    // Built after both targets and both sources, because activeTarget() and activeSource() hand
    // out one of each here.
    m_coordinator = std::make_unique<PresenceCoordinator>(activeTarget(), m_platform, activeSource(), *m_settings,
                                                          RestoreStateStore(m_platform.defaults));

    connect(m_settings, &AppSettings::sourceKindChanged, this, [this](PresenceSourceKind) {
        m_coordinator->setSource(activeSource());
        // The flag belongs to the source: the other one may be connected or not.
        m_spotifyAccount->refresh();
    });
    connect(m_settings, &AppSettings::statusTargetChanged, this, [this](StatusTargetKind) {
        // Not awaited: the load runs on by itself while the target is switched at once. When it
        // finishes, the account's refresh() announces the flag.
        loadMicrosoftTokensIfChosen();
        m_coordinator->setTarget(activeTarget());
    });
    // A refused refresh signs out behind the windows' back; the flags follow the sessions.
    connect(m_coordinator.get(), &PresenceCoordinator::stateChanged, this, [this] {
        // Both calls do nothing unless a connected account has lost its sign-in, so running them
        // on every state change costs two checks.
        m_microsoftAccount->followSignOut();
        m_spotifyAccount->followSignOut();
    });
    for (AccountConnection *account : {m_spotifyAccount.get(), m_microsoftAccount.get()})
        connect(account, &AccountConnection::signedInOrOut, this, [this] { m_coordinator->refreshSoon(); });
    const auto reapply = [this] { m_coordinator->applySettings(); };
    connect(m_settings, &AppSettings::debounceChanged, this, reapply);
    connect(m_settings, &AppSettings::pauseGraceChanged, this, reapply);
    connect(m_settings, &AppSettings::clearAfterChanged, this, reapply);
    connect(m_settings, &AppSettings::showWhenMessagedChanged, this, reapply);

    Log::debug(Log::app(), [&]() -> QString {
        return u"AppEnvironment constructed (syncEnabled="_s + (m_settings->syncEnabled() ? u"true"_s : u"false"_s)
            + u")"_s;
    });
    // Begun from the event loop, so that whoever subscribes right after
    // construction still hears the connection flag it ends with.
    QMetaObject::invokeMethod(
        this, [this] { loadSavedTokens(); }, Qt::QueuedConnection);

    // Set before the connection below is made, so the stored value is not written straight back to
    // the settings. Later changes made in the coordinator are saved.
    m_coordinator->setEnabled(m_settings->syncEnabled());
    connect(m_coordinator.get(), &PresenceCoordinator::isEnabledChanged, m_settings,
            [settings = m_settings](bool enabled) { settings->setSyncEnabled(enabled); });
}

AppEnvironment::~AppEnvironment()
{
    // Nothing waits for an unlock prompt on the way out: not a sign-in keeping
    // its tokens, a token load, or a refresh in the coordinator, which goes first.
    m_platform.secureItems.abandonWaits();
    // Reset by hand, so that it goes while the targets, sources and settings it works with still
    // exist.
    m_coordinator.reset();
    // Queued jobs hold references to the sessions, so they must end before the members are
    // destroyed. The waits are abandoned first, since otherwise this could block for as long as an
    // unlock prompt stays open.
    m_background.waitForDone();
}

QCoro::Task<> AppEnvironment::loadSavedTokens()
{
    // The environment can be destroyed during either wait below, so `self` is checked after each
    // one before a member is touched.
    QPointer<AppEnvironment> self(this);
    auto spotifyLoaded = m_spotifyAccount->loadStoredTokens();
    co_await spotifyLoaded;
    if (!self)
        co_return;
    auto microsoftLoaded = loadMicrosoftTokensIfChosen();
    co_await microsoftLoaded;
    if (!self)
        co_return;
    // Needed because loadStoredTokens() announces only the connection flag and not signedInOrOut,
    // the signal that otherwise asks the coordinator to read again.
    m_coordinator->refreshSoon();
}

// Any kind other than spotifyLocal gives the web source. The choice is read from the settings on
// each call and not kept.
std::shared_ptr<PresenceSource> AppEnvironment::activeSource() const
{
    if (m_settings->sourceKind() == PresenceSourceKind::spotifyLocal)
        return m_localSource;
    return m_webSource;
}

QCoro::Task<> AppEnvironment::loadMicrosoftTokensIfChosen()
{
    // The secret store is asked only once the account is the target.
    if (m_settings->statusTarget() != StatusTargetKind::microsoft365)
        co_return;
    // No member is touched after the wait, so this needs no check that the environment is still
    // there.
    auto loaded = m_microsoftAccount->loadStoredTokens();
    co_await loaded;
}

// The reference stays valid for the environment's lifetime: both targets exist from construction
// on, and a switch only changes which one is returned.
PresenceTarget &AppEnvironment::activeTarget() const
{
    if (m_settings->statusTarget() == StatusTargetKind::microsoft365)
        return *m_graphTarget;
    return *m_target;
}

QCoro::Task<std::optional<QString>> AppEnvironment::disconnectMicrosoft()
{
    // Asks the coordinator which target it holds instead of reading the setting. When that is not
    // the account, there is no status to give back through it, and the sign-out happens at once.
    if (&m_coordinator->target() != m_graphTarget.get()) {
        m_microsoftAccount->signOut();
        co_return std::nullopt;
    }
    // The coordinator has logged the failure, if any; the window asks the user.
    auto givenBack = m_coordinator->giveBackThen([this] { m_microsoftAccount->signOut(); });
    // The sign-out was handed to the coordinator instead of being called here, because giving back
    // the status through the account needs the session still signed in.
    co_return co_await givenBack;
}

void AppEnvironment::localPlaybackMayHaveChanged()
{
    // With the web source chosen, a change in a local player says nothing about what that source
    // would report, so no poll is made.
    if (m_settings->sourceKind() == PresenceSourceKind::spotifyLocal)
        m_coordinator->pollNow();
}

QCoro::Task<> AppEnvironment::performStartupChecks()
{
    if (m_hasRunStartupChecks)
        co_return;
    // Set before the first wait, so a second call returns at once even while the first is still
    // checking.
    m_hasRunStartupChecks = true;
    QPointer<AppEnvironment> self(this);
    auto repaired = repairSourceKind();
    co_await repaired;
    if (!self)
        co_return;
    // The source handler refreshes the flag only when the repair changed the kind; this call
    // covers the case where it did not.
    m_spotifyAccount->refresh();
    auto selfTest = m_coordinator->runSelfTestIfNeeded(false);
    co_await selfTest;
}

QCoro::Task<> AppEnvironment::repairSourceKind()
{
    QPointer<AppEnvironment> self(this);
    const KeychainStore keychain = spotifyKeychain(m_platform);
    // The store is captured by value, so the job does not reach into the environment, which may be
    // gone by then. It shares the single background thread and waits behind a token load already
    // running there.
    auto probed = runOffThread(m_background, [keychain] { return SpotifyAuth::hasStoredCredentials(keychain); });
    const bool hasWebAPICredentials = co_await probed;
    if (self)
        m_settings->repairSourceKind(hasWebAPICredentials);
}

} // namespace brevito
