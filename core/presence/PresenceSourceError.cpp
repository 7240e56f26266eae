// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/PresenceSourceError.h"

#include "core/common/DesktopTexts.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Whole seconds, fraction dropped.
QString wholeSeconds(double seconds) { return QString::number(static_cast<qint64>(std::trunc(seconds))); }

} // namespace

// Each factory below fills a Payload and passes it here, where the user's text is built once and
// given to the base class. The order matters: the base is initialised before m_payload, so
// describe() reads the payload before it is moved from. Because the text is fixed here, a later
// change of DesktopTexts does not reach an existing error.
PresenceSourceError::PresenceSourceError(Payload payload) : Error(describe(payload)), m_payload(std::move(payload)) { }

PresenceSourceError PresenceSourceError::permissionsMissing(const QString &permission)
{
    return PresenceSourceError({.kind = Kind::permissionsMissing, .text = permission});
}

PresenceSourceError PresenceSourceError::rateLimited(double retryAfter)
{
    // Fields that are not named keep their defaults, so two errors of one kind differ only in what
    // that kind carries.
    return PresenceSourceError({.kind = Kind::rateLimited, .seconds = retryAfter});
}

PresenceSourceError PresenceSourceError::network(const QString &message)
{
    return PresenceSourceError({.kind = Kind::network, .text = message});
}

PresenceSourceError PresenceSourceError::serviceError(int status, const std::optional<QString> &message)
{
    // The message stays optional, apart from text, so that describe() can leave out the colon when
    // there is none.
    return PresenceSourceError({.kind = Kind::serviceError, .message = message, .code = status});
}

PresenceSourceError PresenceSourceError::appleEventFailure(int code, const QString &message)
{
    return PresenceSourceError({.kind = Kind::appleEventFailure, .text = message, .code = code});
}

PresenceSourceError PresenceSourceError::timedOut(double seconds)
{
    // Shares the seconds field with rateLimited; only the kind tells a time limit from a retry
    // delay.
    return PresenceSourceError({.kind = Kind::timedOut, .seconds = seconds});
}

PresenceSourceError PresenceSourceError::parseFailure(const QString &what)
{
    return PresenceSourceError({.kind = Kind::parseFailure, .text = what});
}

PresenceSourceError PresenceSourceError::notAuthorized() { return PresenceSourceError({.kind = Kind::notAuthorized}); }

PresenceSourceError PresenceSourceError::authorizationExpired()
{
    return PresenceSourceError({.kind = Kind::authorizationExpired});
}

PresenceSourceError PresenceSourceError::appNotRunning() { return PresenceSourceError({.kind = Kind::appNotRunning}); }

PresenceSourceError PresenceSourceError::automationPermissionDenied()
{
    return PresenceSourceError({.kind = Kind::automationPermissionDenied});
}

// Works on the payload alone, since it runs before the error object has any members to read.
QString PresenceSourceError::describe(const Payload &p)
{
    switch (p.kind) {
    case Kind::permissionsMissing:
        return u"Spotify refused the request because a permission is missing ("_s % p.text
            % u"). Reconnect Spotify to grant it."_s;
    case Kind::rateLimited:
        // The fraction is dropped, not rounded: a delay of 12.9 reads "Retrying in 12s."
        return u"Spotify is rate limiting requests. Retrying in "_s % wholeSeconds(p.seconds) % u"s."_s;
    case Kind::network: return u"Could not reach Spotify: "_s % p.text;
    case Kind::serviceError:
        // Status 503 with the message "Down" gives "Spotify returned an error (503): Down.", and
        // without a message "Spotify returned an error (503)."
        return u"Spotify returned an error ("_s % QString::number(p.code) % u")"_s
            % (p.message ? u": "_s % *p.message : QString()) % u"."_s;
    case Kind::appleEventFailure:
        return u"Could not read Spotify (Apple Event error "_s % QString::number(p.code) % u"): "_s % p.text;
    case Kind::timedOut: return u"Spotify did not answer within "_s % wholeSeconds(p.seconds) % u"s."_s;
    case Kind::parseFailure: return u"Could not understand Spotify's answer: "_s % p.text;
    case Kind::notAuthorized: return u"Spotify is not connected."_s;
    case Kind::authorizationExpired: return u"Your Spotify sign-in has expired. Reconnect Spotify to continue."_s;
    case Kind::appNotRunning: return DesktopTexts::current().sourceAppNotRunning;
    case Kind::automationPermissionDenied:
        return u"Permission to control Spotify was denied. Grant it in System Settings \u25B8 Privacy & Security "
               u"\u25B8 Automation, then reopen this app."_s;
    }
    // Reaching this point is undefined behaviour, so a new kind must get its own case above; the
    // return after it only satisfies the signature.
    Q_UNREACHABLE();
    return {};
}

// Sorts the kinds into failures that may pass without the user granting or reconnecting anything,
// and the rest. An answer that could not be parsed counts as lasting. A kind left out of the
// switch would read as lasting too.
bool PresenceSourceError::isTransient() const
{
    switch (kind()) {
    case Kind::rateLimited:
    case Kind::network:
    case Kind::serviceError:
    case Kind::appleEventFailure:
    case Kind::timedOut:
    case Kind::appNotRunning: return true;
    case Kind::permissionsMissing:
    case Kind::parseFailure:
    case Kind::notAuthorized:
    case Kind::authorizationExpired:
    case Kind::automationPermissionDenied: return false;
    }
    return false;
}

bool PresenceSourceError::requiresReauthorization() const
{
    // These are the two kinds whose text tells the user to reconnect Spotify. notAuthorized stays
    // out, as does a denied automation permission, which is granted in System Settings instead.
    return kind() == Kind::permissionsMissing || kind() == Kind::authorizationExpired;
}

} // namespace brevito
