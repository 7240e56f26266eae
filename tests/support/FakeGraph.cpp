// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/FakeGraph.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Adds the presence API to the OAuth provider, whose authorize and token endpoints it sets up with
// its own paths and scope. A request that reaches serveAPI() passes the route check, then the
// token check, and then reads or replaces the one stored message and its expiry. A message set by
// POST is therefore what the next GET shows.
FakeGraph::FakeGraph(QObject *parent)
    : FakeOAuthProvider(u"/organizations/oauth2/v2.0/authorize"_s, tokenPath, u"Presence.ReadWrite"_s, parent)
{ }

FakeGraph::Answer FakeGraph::serveAPI(const Request &request)
{
    const bool known = (request.path == presencePath && request.method == "GET")
        || (request.path == setMessagePath && request.method == "POST");
    // The route is checked before the token, so an unknown path or a wrong method gets a 404 even
    // without credentials.
    if (!known)
        return Answer::json(404, R"({"error":{"code":"UnknownError","message":"Resource not found"}})");
    if (!holdsLiveAccessToken(request))
        return Answer::json(
            401,
            R"({"error":{"code":"InvalidAuthenticationToken","message":"Access token has expired or is not yet valid."}})");
    if (request.path == setMessagePath)
        return setStatusMessage(request);
    QJsonObject presence{{u"id"_s, u"fa8bf3dc-eca7-46b7-bad1-db199b62afc3"_s},
                         {u"availability"_s, u"Available"_s},
                         {u"activity"_s, u"Available"_s}};
    // An empty message counts as no message: the answer then carries a null statusMessage, and a
    // stored expiry is not shown.
    if (!m_message.isEmpty()) {
        QJsonObject statusMessage{{u"message"_s, QJsonObject{{u"content"_s, m_message}, {u"contentType"_s, u"text"_s}}},
                                  {u"publishedDateTime"_s, u"2026-12-16T08:00:00.0000000Z"_s}};
        if (m_expiry)
            statusMessage.insert(u"expiryDateTime"_s, *m_expiry);
        presence.insert(u"statusMessage"_s, statusMessage);
    } else {
        presence.insert(u"statusMessage"_s, QJsonValue::Null);
    }
    return Answer::json(200, QJsonDocument(presence).toJson(QJsonDocument::Compact));
}

FakeGraph::Answer FakeGraph::setStatusMessage(const Request &request)
{
    const QJsonObject statusMessage =
        QJsonDocument::fromJson(request.body).object().value(u"statusMessage"_s).toObject();
    const QJsonObject message = statusMessage.value(u"message"_s).toObject();
    // A refused body returns before anything is stored, so the earlier message and expiry stay. An
    // empty string as content is accepted and clears the message.
    if (!message.value(u"content"_s).isString() || message.value(u"contentType"_s).toString() != u"text")
        return Answer::json(400, R"({"error":{"code":"BadRequest","message":"Invalid request body"}})");
    m_message = message.value(u"content"_s).toString();
    const QJsonValue expiry = statusMessage.value(u"expiryDateTime"_s);
    // A message sent without an expiry also removes the expiry of the one before.
    m_expiry = expiry.isObject() ? std::optional(expiry.toObject()) : std::nullopt;
    // Comes after the message is stored, so the caller sees a failure although the change took
    // effect. The exchange disarms the switch, so one accepted message uses it up; a body refused
    // above leaves it armed.
    if (std::exchange(m_loseNextSetAnswer, false))
        return Answer::json(504, R"({"error":{"code":"GatewayTimeout","message":"The answer was lost"}})");
    return {200, {}, {}};
}

} // namespace brevito
