// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/graph/GraphError.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Graph's own words after a colon; the sentence ends with ours.
QString withMessage(const std::optional<QString> &message)
{
    // A missing message and an empty one both add nothing, so no colon is left dangling before the
    // closing words.
    if (!message || message->isEmpty())
        return {};
    // One trailing full stop is dropped because the callers add their own: "Denied." becomes ":
    // Denied".
    return u": "_s + (message->endsWith(u'.') ? message->chopped(1) : *message);
}

} // namespace

GraphError GraphError::notSignedIn()
{
    return {Kind::notSignedIn,
            u"No Microsoft 365 account is connected. Connect a work or school account to set "
            u"your Teams status."_s};
}

GraphError GraphError::signInExpired()
{
    return {Kind::signInExpired, u"Your Microsoft sign-in has expired. Sign in again to continue."_s};
}

GraphError GraphError::forbidden(const std::optional<QString> &message)
{
    return {Kind::forbidden,
            u"Microsoft Graph refused access to your status"_s + withMessage(message)
                + u". Setting the Teams status needs a work or school account with the "
                  u"Presence.ReadWrite permission; personal Microsoft accounts are not supported."_s};
}

GraphError GraphError::rateLimited(double seconds)
{
    // Rounded up, so that the wait shown is not shorter than the real one: 0.2 reads as 1s and
    // 29.5 as 30s.
    return {Kind::rateLimited,
            u"Microsoft Graph asked to wait; trying again in "_s
                + QString::number(static_cast<qint64>(std::ceil(seconds))) + u"s."_s};
}

GraphError GraphError::serviceError(int status, const std::optional<QString> &message)
{
    // Status 500 with the message "Try later." ends in "(500): Try later."; without a message it
    // ends in "(500).".
    return {Kind::serviceError,
            u"Microsoft Graph returned an error ("_s + QString::number(status) + u")"_s + withMessage(message)
                + u"."_s};
}

GraphError GraphError::network(const QString &text)
{
    // The text ends the sentence as it stands: no full stop is added or removed, so the caller's
    // wording decides the punctuation.
    return {Kind::network, u"Could not reach Microsoft Graph: "_s + text};
}

GraphError GraphError::malformedAnswer(const QString &text)
{
    return {Kind::malformedAnswer, u"Could not understand Microsoft Graph's answer: "_s + text};
}

} // namespace brevito
