// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/OAuthSignInError.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Builds sign-in errors through one named function per kind, each composing the user's sentence
// from the provider's name. The constructor is private, so kind, sentence and extra data always
// come from here and fit together. The sentence goes to the Error base; callers branch on kind(),
// as OAuthSession::refresh() does.
OAuthSignInError::OAuthSignInError(Kind kind, QString description, QString text, quint16 port)
    : Error(std::move(description)), m_kind(kind), m_text(std::move(text)), m_port(port)
{ }

// The provider's code ends up in the sentence and, on its own, in text(): "access_denied" from
// Spotify reads "Spotify sign-in was declined (access_denied)."
OAuthSignInError OAuthSignInError::denied(const QString &provider, const QString &reason)
{
    return {Kind::denied, provider + u" sign-in was declined ("_s + reason + u")."_s, reason};
}

OAuthSignInError OAuthSignInError::tokenExchangeFailed(const QString &provider, const QString &message)
{
    return {Kind::tokenExchangeFailed, provider + u" rejected the sign-in: "_s + message, message};
}

// The one kind that carries a port; text() stays empty, and the other kinds report port 0.
OAuthSignInError OAuthSignInError::portUnavailable(const QString &provider, quint16 port)
{
    return {Kind::portUnavailable,
            u"Port "_s + QString::number(port) + u" is already in use, so the "_s + provider
                + u" sign-in could not receive its response. Close whatever is using it and try again."_s,
            {},
            port};
}

OAuthSignInError OAuthSignInError::notConfigured(const QString &provider)
{
    return {Kind::notConfigured, u"No "_s + provider + u" client ID is configured. See docs/README for setup."_s};
}

OAuthSignInError OAuthSignInError::cancelled(const QString &provider)
{
    return {Kind::cancelled, provider + u" sign-in was cancelled."_s};
}

OAuthSignInError OAuthSignInError::browserUnavailable(const QString &provider)
{
    return {Kind::browserUnavailable,
            u"Brevito could not open a web browser for the "_s + provider
                + u" sign-in. Set a default browser, then try again."_s};
}

OAuthSignInError OAuthSignInError::timedOut(const QString &provider)
{
    return {Kind::timedOut, provider + u" sign-in timed out. Please try again."_s};
}

OAuthSignInError OAuthSignInError::stateMismatch(const QString &provider)
{
    return {Kind::stateMismatch, provider + u" sign-in failed a security check and was aborted."_s};
}

// Also the outcome when the user signs out while a refresh is still running.
OAuthSignInError OAuthSignInError::notSignedIn(const QString &provider)
{
    return {Kind::notSignedIn, provider + u" is not connected."_s};
}

// Thrown by OAuthSession::refresh() after signOut(), so the tokens are already gone from the cache
// and only a new sign-in helps.
OAuthSignInError OAuthSignInError::signInExpired(const QString &provider)
{
    return {Kind::signInExpired,
            u"Your "_s + provider + u" sign-in has expired. Reconnect "_s + provider + u" to continue."_s};
}

} // namespace brevito
