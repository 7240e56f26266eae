/*
 * Builds the errors of the Spotify sign-in, each joining a kind that code can test with a sentence
 * for the user. The named functions choose both and pass them to one constructor, which gives the
 * sentence to the base class and keeps the raw text and port separately.
 */
#include "core/spotify/SpotifyAuthError.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

SpotifyAuthError::SpotifyAuthError(Kind kind, QString description, QString text, quint16 port)
    : Error(std::move(description)), m_kind(kind), m_text(std::move(text)), m_port(port)
{
}

// The reason is kept on its own as well as in the sentence: "access_denied" gives "Spotify sign-in
// was declined (access_denied)."
SpotifyAuthError SpotifyAuthError::denied(const QString &reason)
{
    return {Kind::denied, u"Spotify sign-in was declined ("_s + reason + u")."_s, reason};
}

SpotifyAuthError SpotifyAuthError::tokenExchangeFailed(const QString &message)
{
    return {Kind::tokenExchangeFailed, u"Spotify rejected the sign-in: "_s + message, message};
}

// Carries the port as a number and leaves the text empty.
SpotifyAuthError SpotifyAuthError::portUnavailable(quint16 port)
{
    return {Kind::portUnavailable,
            u"Port "_s + QString::number(port)
                + u" is already in use, so the Spotify sign-in could not receive its response. "
                  u"Close whatever is using it and try again."_s,
            {}, port};
}

SpotifyAuthError SpotifyAuthError::notConfigured()
{
    return {Kind::notConfigured, u"No Spotify client ID is configured. See docs/README for setup."_s};
}

SpotifyAuthError SpotifyAuthError::cancelled() { return {Kind::cancelled, u"Spotify sign-in was cancelled."_s}; }

SpotifyAuthError SpotifyAuthError::timedOut()
{
    return {Kind::timedOut, u"Spotify sign-in timed out. Please try again."_s};
}

SpotifyAuthError SpotifyAuthError::stateMismatch()
{
    return {Kind::stateMismatch, u"Spotify sign-in failed a security check and was aborted."_s};
}

} // namespace brevito
