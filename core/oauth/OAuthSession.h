// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/oauth/KeychainStore.h"
#include "core/oauth/OAuthClient.h"
#include "core/oauth/OAuthSignInError.h"
#include "core/oauth/OAuthTokens.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace brevito {

class Clock;
class HttpClient;
class Workspace;

// The user's sign-in at one provider, as a public OAuth client: signs in once
// through the browser (authorization code with PKCE, no client secret, a
// loopback redirect), keeps the tokens in memory and in the secret store, and
// hands out access tokens, refreshing them shortly before they expire. Its
// exchanges resume on the calling thread's event loop.
class OAuthSession {
public:
    struct Provider {
        // In texts and log lines: "Spotify", "Microsoft".
        QString name;
        // The client; an empty client ID means not configured. A redirect to
        // port 0 takes whatever port the system gives the loopback server.
        OAuthClient client;
        // The secret store's item for the tokens.
        QString keychainAccount;
    };

    using Tokens = OAuthTokens;
    static constexpr double signInTimeout = 180;

    OAuthSession(Provider provider, KeychainStore keychain, HttpClient &http, Clock &clock, Workspace &workspace);
    virtual ~OAuthSession() = default;

    const Provider &provider() const { return m_provider; }
    // The client its exchanges, and the calls made with its tokens, go through.
    HttpClient &http() const { return m_http; }
    bool isAuthorized() const;
    QStringList grantedScopes() const;
    bool hasAllRequiredScopes() const;

    void primeFromKeychain();
    // The whole sign-in through the browser; ends with the tokens stored. The
    // store may wait for its unlock prompt: `keeping` is told when that wait
    // begins, and a stop then ends the wait with the sign-in kept for this run
    // only (said by storeFailure() until the store answers after all).
    QCoro::Task<> authorize(double timeout, std::stop_token stop = {}, std::function<void()> keeping = {});
    // An access token valid for at least another minute. Fails with
    // notSignedIn, signInExpired (the refresh was refused, and the tokens are
    // gone) or NetworkError.
    QCoro::Task<QString> validAccessToken();
    QCoro::Task<Tokens> refresh();
    void signOut();
    // Why the secret store did not keep the last tokens: the connection then
    // lasts only as long as this run. Nothing when they were kept.
    std::optional<QString> storeFailure() const;

private:
    std::optional<Tokens> cached() const;
    QCoro::Task<Tokens> requestTokens(OAuthClient client, QByteArray body, std::optional<QString> previousRefreshToken);
    // Stores the sign-in's tokens off the calling thread, until stored or stopped.
    QCoro::Task<> keep(Tokens tokens, std::stop_token stop);
    // Kept only while the tokens it replaces still stand: a sign-out or a new
    // sign-in meanwhile wins. False when it was not kept.
    bool persistRefreshed(const Tokens &previous, const Tokens &fresh);
    void store(const Tokens &tokens);
    // Nothing when stored, else why not.
    std::optional<QString> storeItem(const Tokens &tokens);

    const Provider m_provider;
    const KeychainStore m_keychain;
    HttpClient &m_http;
    Clock &m_clock;
    Workspace &m_workspace;
    mutable std::mutex m_lock;
    std::optional<Tokens> m_cachedTokens;
    std::optional<QString> m_storeFailure;
    // Where a sign-in's tokens wait for the store. Last, so that it is gone
    // before what its work uses; going away waits for it, unless the store's
    // waits were abandoned first.
    QThreadPool m_keeping;
};

} // namespace brevito
