// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/app/AccountConnection.h"

#include "core/common/OffThread.h"
#include "core/oauth/OAuthSession.h"

#include <QPointer>

namespace brevito {

// The default check captures the session by reference, so the session must outlive this object.
// The flag stays false until the first refresh(), whatever the session already holds.
AccountConnection::AccountConnection(OAuthSession &session, std::optional<QString> configurationProblem,
                                     QThreadPool &background, std::function<bool()> connectedNow, QObject *parent)
    : QObject(parent), m_session(session), m_configurationProblem(std::move(configurationProblem)),
      m_background(background),
      m_connectedNow(connectedNow ? std::move(connectedNow) : [&session] { return session.isAuthorized(); })
{ }

std::optional<QString> AccountConnection::storeFailure() const { return m_session.storeFailure(); }

void AccountConnection::refresh()
{
    m_connected = m_connectedNow();
    Q_EMIT connectedChanged(m_connected);
}

void AccountConnection::followSignOut()
{
    // Only a loss is noticed here. While nothing was lost no signal goes out, so this can be
    // called on every state change.
    if (m_connected && !m_connectedNow())
        refresh();
}

QCoro::Task<> AccountConnection::loadStoredTokens()
{
    QPointer<AccountConnection> self(this);
    // The job captures the session and not `this`: the connection may be deleted meanwhile, but
    // the session must last until the job ends.
    auto primed = runOffThread(m_background, [&session = m_session] { session.primeFromKeychain(); });
    co_await primed;
    if (self)
        refresh();
}

QCoro::Task<> AccountConnection::signIn(std::stop_token stop, std::function<void()> keeping)
{
    QPointer<AccountConnection> self(this);
    auto authorized = m_session.authorize(OAuthSession::signInTimeout, stop, std::move(keeping));
    // A failed sign-in throws from here, so neither signal below is sent.
    co_await authorized;
    if (!self)
        co_return;
    refresh();
    Q_EMIT signedInOrOut();
}

void AccountConnection::signOut()
{
    m_session.signOut();
    refresh();
    Q_EMIT signedInOrOut();
}

} // namespace brevito
