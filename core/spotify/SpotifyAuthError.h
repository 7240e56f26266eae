/*
 * Carries a sign-in failure as a value that can be compared. The constructor is private, so
 * instances come from the named factories. Text and port default to empty and 0, so they mean
 * something just for the kinds that fill them.
 */
#pragma once

#include "core/common/Error.h"

#include <QtGlobal>

namespace brevito {

// Why a Spotify sign-in did not finish.
class SpotifyAuthError : public Error {
public:
    enum class Kind { denied, tokenExchangeFailed, portUnavailable, notConfigured, cancelled, timedOut, stateMismatch };

    static SpotifyAuthError denied(const QString &reason);
    static SpotifyAuthError tokenExchangeFailed(const QString &message);
    static SpotifyAuthError portUnavailable(quint16 port);
    static SpotifyAuthError notConfigured();
    static SpotifyAuthError cancelled();
    static SpotifyAuthError timedOut();
    static SpotifyAuthError stateMismatch();

    Kind kind() const { return m_kind; }
    // The reason of denied, the message of tokenExchangeFailed.
    const QString &text() const { return m_text; }
    quint16 port() const { return m_port; }

    // The base class is left out of the comparison, so two errors with the same kind, text and
    // port are equal.
    friend bool operator==(const SpotifyAuthError &a, const SpotifyAuthError &b)
    {
        return a.m_kind == b.m_kind && a.m_text == b.m_text && a.m_port == b.m_port;
    }

private:
    SpotifyAuthError(Kind kind, QString description, QString text = {}, quint16 port = 0);

    Kind m_kind;
    QString m_text;
    quint16 m_port;
};

} // namespace brevito
