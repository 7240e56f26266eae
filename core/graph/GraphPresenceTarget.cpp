// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/graph/GraphPresenceTarget.h"

#include "core/common/DecodingError.h"
#include "core/common/JsonFields.h"
#include "core/common/NetworkError.h"
#include "core/common/WaitForTask.h"
#include "core/graph/GraphDateTime.h"
#include "core/graph/GraphError.h"
#include "core/log/Log.h"
#include "core/oauth/OAuthSession.h"
#include "core/oauth/ServiceHosts.h"
#include "core/platform/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Reads and writes the status message through two Graph paths. Network operations go through
// perform, which refuses to send during a back-off, blocks on the exchange coroutine, turns
// sign-in and network errors into GraphError and lets judge sort the answer by status. A read
// stores the message with its expiry until apply marks our text as possibly showing; restore then
// uses that copy to put the expiry back. One mutex guards the clear-after label, the back-off
// deadline, the stored message and the flag, and it is not held across network calls.
const auto presencePath = u"/v1.0/me/presence"_s;
const auto setMessagePath = u"/v1.0/me/presence/setStatusMessage"_s;

// The message of a Graph error envelope, when the body is one and has it.
std::optional<QString> envelopeMessage(const HttpResponse &response)
{
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (response.bodyTooLarge || !document.isObject())
        return std::nullopt;
    // The envelope only adds detail to a failure already being reported, so one without a usable
    // "error" object counts as having no message instead of raising a second error.
    try {
        const QJsonObject error =
            JsonFields::requiredValue(document.object(), u"error"_s, QJsonValue::Object).toObject();
        return JsonFields::optionalString(error, u"message"_s);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// A message whose expiry cannot be read is still the user's message; it is given back without one.
std::optional<QDateTime> expiryOf(const QJsonObject &expiry)
{
    try {
        return GraphDateTime::parse(expiry);
    } catch (const DecodingError &error) {
        Log::graph().error(u"the status message's expiry is unreadable: %1"_s.arg(error.errorDescription()));
        return std::nullopt;
    }
}

QDateTime dateTimeOf(TimePoint point)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(point.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count());
}

} // namespace

GraphPresenceTarget::GraphPresenceTarget(OAuthSession &auth, Clock &clock, QUrl graphHost)
    : m_auth(auth), m_clock(clock), m_host(std::move(graphHost))
{ }

QString GraphPresenceTarget::id() const { return u"graph"_s; }

QString GraphPresenceTarget::displayName() const { return u"Microsoft 365 account"_s; }

TargetAvailability GraphPresenceTarget::availability()
{
    if (!m_auth.isAuthorized())
        return TargetAvailability::needsRecovery(u"no Microsoft 365 account is connected"_s);
    std::lock_guard guard(m_lock);
    // The deadline is not reset once it has passed; it simply stops matching, from the exact
    // instant it names.
    if (m_quietUntil && m_clock.now() < *m_quietUntil)
        return TargetAvailability::needsRecovery(u"Microsoft Graph asked to wait"_s);
    return TargetAvailability::ready();
}

TargetFailure GraphPresenceTarget::classify(const std::exception &error) const
{
    const auto *graph = dynamic_cast<const GraphError *>(&error);
    if (!graph)
        return TargetFailure::of(error);
    // These need the user to sign in or get access. Rate limits, service errors, network failures
    // and malformed answers fall through to transient.
    if (graph->needsSignIn() || graph->kind() == GraphError::Kind::forbidden)
        return {TargetFailure::Kind::accountNeedsAttention, graph->errorDescription()};
    return {TargetFailure::Kind::transient, graph->errorDescription(), true};
}

void GraphPresenceTarget::setClearAfter(const QString &label)
{
    std::lock_guard guard(m_lock);
    m_clearAfter = label;
}

std::optional<QString> GraphPresenceTarget::readCurrentStatus()
{
    const auto message = messageOf(perform("GET", presencePath, {}).body);
    std::lock_guard guard(m_lock);
    // Once our text may be showing, a read could return it, so the stored copy stays as it was.
    // Until then each read replaces the copy, and a read that finds no message empties it.
    if (!m_mayShowOurText)
        m_usersMessage = message;
    return message ? std::optional(message->content) : std::nullopt;
}

void GraphPresenceTarget::apply(const QString &status)
{
    QString clearAfter;
    {
        // The label is copied out so that the lock can be released before the write: perform locks
        // the same non-recursive mutex and would deadlock if it were still held.
        std::lock_guard guard(m_lock);
        clearAfter = m_clearAfter;
        // From the attempt on: a write of unknown effect may have taken.
        m_mayShowOurText = true;
    }
    setMessage(status, expiryFor(clearAfter, m_clock.now()));
}

void GraphPresenceTarget::restore(const QString &status)
{
    if (const auto expired = passedExpiry(status)) {
        Log::graph().info(u"the status message to give back expired at %1; clearing it instead"_s.arg(
            expired->toString(Qt::ISODate)));
        clearStatus();
        return;
    }
    // If the text differs from the stored message there is no expiry to match it with, and it is
    // set without one.
    setMessage(status, expiryReadFor(status));
    // Reached only when the write did not throw. After a failure the flag stays set, so a later
    // read cannot record our text as the user's.
    std::lock_guard guard(m_lock);
    m_mayShowOurText = false;
}

QString GraphPresenceTarget::restoredForm(const QString &status) const
{
    // Applies the same test as restore, but at the time of this call, so an expiry that passes in
    // between makes the two differ.
    return passedExpiry(status) ? QString() : status;
}

std::optional<QDateTime> GraphPresenceTarget::expiryReadFor(const QString &status) const
{
    // The lock is taken here, so neither this nor passedExpiry, which calls it, may be called with
    // the lock held.
    std::lock_guard guard(m_lock);
    return m_usersMessage && m_usersMessage->content == status ? m_usersMessage->expiry : std::nullopt;
}

std::optional<QDateTime> GraphPresenceTarget::passedExpiry(const QString &status) const
{
    const auto expiry = expiryReadFor(status);
    // An expiry equal to the current time already counts as passed. A message without an expiry
    // never does.
    if (expiry && *expiry <= dateTimeOf(m_clock.now()))
        return expiry;
    return std::nullopt;
}

void GraphPresenceTarget::clearStatus()
{
    setMessage(QString(), std::nullopt);
    std::lock_guard guard(m_lock);
    m_mayShowOurText = false;
}

void GraphPresenceTarget::setMessage(const QString &message, const std::optional<QDateTime> &expiry)
{
    // An empty message is a clear and goes out without an expiry, whatever the caller passed.
    perform("POST", setMessagePath, setStatusBody(message, message.isEmpty() ? std::nullopt : expiry));
}

std::optional<QDateTime> GraphPresenceTarget::expiryFor(const QString &label, TimePoint now)
{
    const QDateTime local = dateTimeOf(now).toLocalTime();
    if (label == u"1 hour")
        return local.addSecs(3600).toUTC();
    if (label == u"4 hours")
        return local.addSecs(4 * 3600).toUTC();
    // Midnight comes from the local calendar date rather than from adding 24 hours, so it stays
    // right on days that a clock change makes 23 or 25 hours long.
    if (label == u"Today")
        return QDateTime(local.date().addDays(1), QTime(0, 0)).toUTC();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday: Monday adds 7 days, Wednesday 5 and Sunday
    // 1, so the result is the coming Monday and never today.
    if (label == u"This week")
        return QDateTime(local.date().addDays(8 - local.date().dayOfWeek()), QTime(0, 0)).toUTC();
    return std::nullopt;
}

QByteArray GraphPresenceTarget::setStatusBody(const QString &message, const std::optional<QDateTime> &expiry)
{
    QJsonObject statusMessage{{u"message"_s, QJsonObject{{u"content"_s, message}, {u"contentType"_s, u"text"_s}}}};
    // Without an expiry the field is left out altogether rather than sent as null.
    if (expiry)
        statusMessage.insert(u"expiryDateTime"_s, GraphDateTime::format(*expiry));
    return QJsonDocument(QJsonObject{{u"statusMessage"_s, statusMessage}}).toJson(QJsonDocument::Compact);
}

std::optional<GraphPresenceTarget::StatusMessage> GraphPresenceTarget::messageOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw GraphError::malformedAnswer(u"the presence is not a JSON object"_s);
    try {
        // Each level is looked up only if the one above it was found, so a gap anywhere ends the
        // same way as empty content: no message is set.
        const auto statusMessage = JsonFields::optionalObject(document.object(), u"statusMessage"_s);
        const auto message = statusMessage ? JsonFields::optionalObject(*statusMessage, u"message"_s) : std::nullopt;
        const auto content = message ? JsonFields::optionalString(*message, u"content"_s) : std::nullopt;
        if (!content || content->isEmpty())
            return std::nullopt;
        // statusMessage can be dereferenced here because content can only have been found inside
        // it.
        const auto expiry = JsonFields::optionalObject(*statusMessage, u"expiryDateTime"_s);
        return StatusMessage{*content, expiry ? expiryOf(*expiry) : std::nullopt};
    } catch (const DecodingError &error) {
        throw GraphError::malformedAnswer(error.errorDescription());
    }
}

HttpResponse GraphPresenceTarget::perform(const QByteArray &verb, const QString &path, const QByteArray &body)
{
    {
        // The check has a scope of its own because judge may lock the mutex again after the
        // exchange.
        std::lock_guard guard(m_lock);
        const TimePoint now = m_clock.now();
        if (m_quietUntil && now < *m_quietUntil)
            throw GraphError::rateLimited(secondsBetween(now, *m_quietUntil));
    }
    // The exchange runs on this thread's own event loop: the target runs on whatever worker calls it.
    HttpResponse response;
    // A GraphError thrown inside exchange, as after a second 401, matches neither handler and
    // reaches the caller unchanged.
    try {
        response = waitForTask(exchange(verb, path, body));
    } catch (const OAuthSignInError &error) {
        if (error.kind() == OAuthSignInError::Kind::notSignedIn)
            throw GraphError::notSignedIn();
        throw GraphError::signInExpired();
    } catch (const NetworkError &error) {
        throw GraphError::network(error.errorDescription());
    }
    // Throws for anything but 200 and 204, so callers of perform can use the response without
    // checking its status.
    judge(response);
    return response;
}

// The arguments are taken by value so that the coroutine keeps its own copies across suspensions;
// the retry needs verb, path and body again after the first send.
QCoro::Task<HttpResponse> GraphPresenceTarget::exchange(QByteArray verb, QString path, QByteArray body)
{
    auto tokenRequested = m_auth.validAccessToken();
    const QString accessToken = co_await tokenRequested;
    auto first = send(accessToken, verb, path, body);
    const HttpResponse response = co_await first;
    if (response.status != 401)
        co_return response;
    // One refresh and one more try; a second refusal needs a new sign-in.
    auto refreshed = m_auth.refresh();
    const OAuthSession::Tokens tokens = co_await refreshed;
    auto second = send(tokens.accessToken, verb, path, body);
    const HttpResponse retried = co_await second;
    if (retried.status == 401)
        throw GraphError::signInExpired();
    co_return retried;
}

QCoro::Task<HttpResponse> GraphPresenceTarget::send(QString accessToken, QByteArray verb, QString path, QByteArray body)
{
    QNetworkRequest request(ServiceHosts::endpoint(m_host, path));
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    // A read passes an empty body and so declares no content type.
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    auto sent = m_auth.http().send(request, verb, body, {}, m_clock, timeLimit);
    co_return co_await sent;
}

void GraphPresenceTarget::judge(const HttpResponse &response)
{
    const int status = response.status;
    if (status == 200 || status == 204)
        return;
    if (status == 0)
        throw GraphError::malformedAnswer(u"not an HTTP answer"_s);
    if (status == 403)
        throw GraphError::forbidden(envelopeMessage(response));
    if (status == 429 || status == 503) {
        const double seconds = HttpClient::backOff(response.retryAfter);
        {
            // The deadline is stored before the throw, so later calls fail in perform without
            // sending and availability reports the wait. With a back-off of 30 seconds set at
            // 12:00:00, nothing goes out before 12:00:30.
            std::lock_guard guard(m_lock);
            m_quietUntil = addSeconds(m_clock.now(), seconds);
        }
        Log::graph().error(u"Microsoft Graph answered %1; waiting %2s"_s.arg(status).arg(std::ceil(seconds)));
        throw GraphError::rateLimited(seconds);
    }
    // Other success codes, such as 202, also end here as errors.
    throw GraphError::serviceError(status, envelopeMessage(response));
}

} // namespace brevito
