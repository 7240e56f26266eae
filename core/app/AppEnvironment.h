// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/app/AppConfiguration.h"
#include "core/oauth/HttpClient.h"
#include "core/platform/Platform.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <stop_token>

namespace brevito {

class AccountConnection;
class AppSettings;
class GraphPresenceTarget;
class LoginItemService;
class MicrosoftAuth;
class PresenceCoordinator;
class PresenceSource;
class PresenceTarget;
class SpotifyAuth;
class SpotifyLocalSource;
class SpotifyWebAPISource;
class TeamsAXTarget;
class TeamsAccessibility;

// The root of the object graph, created once at launch and handed to every
// window: the settings, the Teams session and target, the coordinator, launch
// at login and the two accounts, built in a fixed order and wired so
// that settings changes reach the coordinator. Main thread only.
class AppEnvironment : public QObject {
    Q_OBJECT

public:
    // Without settings, it makes its own over the platform's defaults.
    explicit AppEnvironment(const Platform &platform, AppSettings *settings = nullptr, QObject *parent = nullptr);
    ~AppEnvironment() override;

    AppSettings &settings() const { return *m_settings; }
    TeamsAccessibility &accessibility() const { return *m_accessibility; }
    TeamsAXTarget &target() const { return *m_target; }
    LoginItemService &loginItem() const { return *m_loginItem; }
    SpotifyAuth &spotifyAuth() const { return *m_spotifyAuth; }
    MicrosoftAuth &microsoftAuth() const { return *m_microsoftAuth; }
    GraphPresenceTarget &graphTarget() const { return *m_graphTarget; }
    SpotifyWebAPISource &webSource() const { return *m_webSource; }
    SpotifyLocalSource &localSource() const { return *m_localSource; }
    PresenceCoordinator &coordinator() const { return *m_coordinator; }
    const Platform &platform() const { return m_platform; }

    // The source the settings choose.
    std::shared_ptr<PresenceSource> activeSource() const;
    // The status target the settings choose.
    PresenceTarget &activeTarget() const;
    // Spotify's sign-in, connected when the source the settings choose can read.
    AccountConnection &spotifyAccount() const { return *m_spotifyAccount; }
    // The Microsoft 365 account's sign-in, for the status target.
    AccountConnection &microsoftAccount() const { return *m_microsoftAccount; }
    // The app registrations signed in with since start-up, and where each came from.
    const std::optional<AppConfiguration::Configured> &spotifyClientIDInUse() const { return m_spotifyClientID; }
    const std::optional<AppConfiguration::Configured> &microsoftClientIDInUse() const { return m_microsoftClientID; }
    const AppConfiguration::Configured &microsoftTenantInUse() const { return m_microsoftTenant; }

    // The local player says playback may have changed: read it now when it is the source.
    void localPlaybackMayHaveChanged();
    // Only the first call does anything.
    QCoro::Task<> performStartupChecks();
    // Asks the secret store, off the main thread, whether Web API tokens are
    // kept, and repairs the stored source choice by the answer.
    QCoro::Task<> repairSourceKind();
    // While the account shows the app's text, gives the user's own message back
    // first. Nothing when disconnected; otherwise why the message could not be
    // given back, and the account stays connected. Signing out of the account
    // at once leaves it showing whatever it shows.
    QCoro::Task<std::optional<QString>> disconnectMicrosoft();

private:
    QCoro::Task<> loadSavedTokens();
    QCoro::Task<> loadMicrosoftTokensIfChosen();

    const Platform m_platform;
    // Before everything that sends through it, so it goes last.
    HttpClient m_http;
    QThreadPool m_background;
    std::unique_ptr<AppSettings> m_ownedSettings;
    AppSettings *m_settings;
    std::unique_ptr<TeamsAccessibility> m_accessibility;
    std::unique_ptr<TeamsAXTarget> m_target;
    std::unique_ptr<LoginItemService> m_loginItem;
    std::optional<AppConfiguration::Configured> m_spotifyClientID;
    std::optional<AppConfiguration::Configured> m_microsoftClientID;
    AppConfiguration::Configured m_microsoftTenant;
    std::unique_ptr<SpotifyAuth> m_spotifyAuth;
    std::unique_ptr<MicrosoftAuth> m_microsoftAuth;
    std::unique_ptr<GraphPresenceTarget> m_graphTarget;
    std::shared_ptr<SpotifyWebAPISource> m_webSource;
    std::shared_ptr<SpotifyLocalSource> m_localSource;
    std::unique_ptr<AccountConnection> m_spotifyAccount;
    std::unique_ptr<AccountConnection> m_microsoftAccount;
    std::unique_ptr<PresenceCoordinator> m_coordinator;
    bool m_hasRunStartupChecks = false;
};

} // namespace brevito
