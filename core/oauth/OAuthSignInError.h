// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"

#include <QtGlobal>

namespace brevito {

// Why a sign-in at a provider ("Spotify", "Microsoft") did not finish, or why
// its tokens cannot be used.
class OAuthSignInError : public Error {
public:
    enum class Kind {
        denied,
        tokenExchangeFailed,
        portUnavailable,
        notConfigured,
        cancelled,
        timedOut,
        stateMismatch,
        notSignedIn,
        signInExpired,
        browserUnavailable,
    };

    static OAuthSignInError denied(const QString &provider, const QString &reason);
    static OAuthSignInError tokenExchangeFailed(const QString &provider, const QString &message);
    static OAuthSignInError portUnavailable(const QString &provider, quint16 port);
    static OAuthSignInError notConfigured(const QString &provider);
    static OAuthSignInError cancelled(const QString &provider);
    static OAuthSignInError timedOut(const QString &provider);
    static OAuthSignInError stateMismatch(const QString &provider);
    static OAuthSignInError notSignedIn(const QString &provider);
    static OAuthSignInError signInExpired(const QString &provider);
    // Nothing on this desktop could open the sign-in page.
    static OAuthSignInError browserUnavailable(const QString &provider);

    Kind kind() const { return m_kind; }
    // The reason of denied, the message of tokenExchangeFailed.
    const QString &text() const { return m_text; }
    quint16 port() const { return m_port; }

    friend bool operator==(const OAuthSignInError &a, const OAuthSignInError &b)
    {
        return a.m_kind == b.m_kind && a.errorDescription() == b.errorDescription() && a.m_text == b.m_text
            && a.m_port == b.m_port;
    }

private:
    OAuthSignInError(Kind kind, QString description, QString text = {}, quint16 port = 0);

    Kind m_kind;
    QString m_text;
    quint16 m_port;
};

} // namespace brevito
