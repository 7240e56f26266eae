// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/PresenceTargetError.h"

#include "core/log/Redact.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Builds each error from one tagged payload: a factory fills in the kind and the fields that kind
// uses, and the private constructor hands the text made by describe to the Error base. The base is
// initialised before m_payload, so describe reads the payload before it is moved away; it is
// static because no object exists yet. Logging takes a separate path for failed verification,
// whose fields hold status text.
PresenceTargetError::PresenceTargetError(Payload payload) : Error(describe(payload)), m_payload(std::move(payload)) { }

QString PresenceTargetError::logDescription() const
{
    if (kind() != Kind::verificationFailed)
        return errorDescription();
    // Both values go into a single arg call, which fills the markers in one pass. Chained calls
    // would treat a "%2" inside the first value as a marker.
    return u"verificationFailed(expected: %1, actual: %2)"_s.arg(Redact::status(expected()), Redact::status(actual()));
}

PresenceTargetError PresenceTargetError::notReady(const TargetAvailability &availability)
{
    return PresenceTargetError({.kind = Kind::notReady, .availability = availability});
}

PresenceTargetError PresenceTargetError::elementNotFound(const QString &selector, const QString &stage)
{
    return PresenceTargetError({.kind = Kind::elementNotFound, .first = selector, .second = stage});
}

PresenceTargetError PresenceTargetError::activationFailed(const QString &control)
{
    return PresenceTargetError({.kind = Kind::activationFailed, .first = control});
}

PresenceTargetError PresenceTargetError::verificationFailed(const QString &expected, const QString &actual)
{
    return PresenceTargetError({.kind = Kind::verificationFailed, .first = expected, .second = actual});
}

PresenceTargetError PresenceTargetError::clearDurationUnavailable(const QString &requested)
{
    return PresenceTargetError({.kind = Kind::clearDurationUnavailable, .first = requested});
}

QString PresenceTargetError::describe(const Payload &p)
{
    // There is no default label, so a compiler with switch warnings on can point out a kind that
    // was added without a text.
    switch (p.kind) {
    // For needsRecovery with the reason "x" the parentheses hold needsRecovery("x").
    case Kind::notReady: return u"Teams is not ready for automation ("_s % p.availability.textualForm() % u")."_s;
    case Kind::elementNotFound:
        return u"Could not find the Teams control '"_s % p.first % u"' while "_s % p.second
            % u". Teams' interface may have changed."_s;
    case Kind::activationFailed: return u"The Teams control '"_s % p.first % u"' did not respond to activation."_s;
    case Kind::verificationFailed:
        return u"Teams did not accept the status. Expected \""_s % p.first % u"\" but read back \""_s % p.second
            % u"\"."_s;
    case Kind::clearDurationUnavailable:
        return u"Could not set the Teams clear-duration to '"_s % p.first % u"'. Teams' interface may have changed."_s;
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace brevito
