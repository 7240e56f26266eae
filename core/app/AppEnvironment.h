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
// at login and the Spotify connection, built in a fixed order and wired so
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
    const std::optional<QString> &configurationProblem() const { return m_configurationProblem; }
    const std::optional<QString> &microsoftConfigurationProblem() const { return m_microsoftConfigurationProblem; }
    // The app registrations signed in with since start-up, and where each came from.
    const std::optional<AppConfiguration::Configured> &spotifyClientIDInUse() const { return m_spotifyClientID; }
    const std::optional<AppConfiguration::Configured> &microsoftClientIDInUse() const { return m_microsoftClientID; }
    const AppConfiguration::Configured &microsoftTenantInUse() const { return m_microsoftTenant; }
    bool isSpotifyConnected() const { return m_spotifyConnected; }
    bool isMicrosoftConnected() const { return m_microsoftConnected; }

    void refreshSpotifyConnection();
    // The local player says playback may have changed: read it now when it is the source.
    void localPlaybackMayHaveChanged();
    // Only the first call does anything.
    QCoro::Task<> performStartupChecks();
    // Asks the secret store, off the main thread, whether Web API tokens are
    // kept, and repairs the stored source choice by the answer.
    QCoro::Task<> repairSourceKind();
    // Fails with the sign-in's error; a stop cancels the wait for the browser.
    QCoro::Task<> connectSpotify(std::stop_token stop = {});
    void disconnectSpotify();
    // The Microsoft 365 account: the same, for the status target.
    QCoro::Task<> connectMicrosoft(std::stop_token stop = {});
    // While the account shows the app's text, gives the user's own message back
    // first. Nothing when disconnected; otherwise why the message could not be
    // given back, and the account stays connected.
    QCoro::Task<std::optional<QString>> disconnectMicrosoft();
    // Disconnects at once; the account keeps whatever it shows.
    void disconnectMicrosoftAnyway();
    void refreshMicrosoftConnection();

Q_SIGNALS:
    // On every assignment, changed or not.
    void spotifyConnectedChanged(bool connected);
    void microsoftConnectedChanged(bool connected);

private:
    QCoro::Task<> loadSavedTokens();
    QCoro::Task<> loadMicrosoftTokensIfChosen();
    // A refused refresh signs out behind the windows' back; the flags follow the sessions.
    void followSignOuts();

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
    std::optional<QString> m_configurationProblem;
    std::unique_ptr<SpotifyAuth> m_spotifyAuth;
    std::optional<QString> m_microsoftConfigurationProblem;
    std::unique_ptr<MicrosoftAuth> m_microsoftAuth;
    std::unique_ptr<GraphPresenceTarget> m_graphTarget;
    std::shared_ptr<SpotifyWebAPISource> m_webSource;
    std::shared_ptr<SpotifyLocalSource> m_localSource;
    std::unique_ptr<PresenceCoordinator> m_coordinator;
    bool m_spotifyConnected = false;
    bool m_microsoftConnected = false;
    bool m_hasRunStartupChecks = false;
};

} // namespace brevito
