// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <stop_token>

class QThreadPool;

namespace brevito {

class OAuthSession;

// One sign-in the program connects and disconnects (Spotify's for the Web API
// source, Microsoft's for the account target): what keeps it from being
// configured, and whether it counts as connected now. Main thread only.
class AccountConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)

public:
    // `connectedNow` says whether it counts as connected; by default, whether the session is signed in.
    AccountConnection(OAuthSession &session, std::optional<QString> configurationProblem, QThreadPool &background,
                      std::function<bool()> connectedNow = {}, QObject *parent = nullptr);

    const std::optional<QString> &configurationProblem() const { return m_configurationProblem; }
    bool isConnected() const { return m_connected; }
    // Why the secret store did not keep the sign-in for the next run; nothing when it did.
    std::optional<QString> storeFailure() const;

    // Reads the flag again and says it, changed or not.
    void refresh();
    // A refused refresh signs out behind the windows' back: the flag follows the session.
    void followSignOut();
    // The tokens the secret store kept, read off the main thread.
    QCoro::Task<> loadStoredTokens();
    // Fails with the sign-in's error; a stop cancels the wait for the browser,
    // or for the secret store's unlock prompt (`keeping` says when that wait begins).
    QCoro::Task<> signIn(std::stop_token stop = {}, std::function<void()> keeping = {});
    void signOut();

Q_SIGNALS:
    // On every refresh, changed or not.
    void connectedChanged(bool connected);
    // After a sign-in or sign-out: what reads through the session may read again.
    void signedInOrOut();

private:
    OAuthSession &m_session;
    const std::optional<QString> m_configurationProblem;
    QThreadPool &m_background;
    const std::function<bool()> m_connectedNow;
    bool m_connected = false;
};

} // namespace brevito
