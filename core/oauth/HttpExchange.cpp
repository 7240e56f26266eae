/*
 * Turns a QNetworkRequest into HTTP/1.1 bytes, runs them over a connection made for this one
 * request, and maps the result to a response or an exception. While send() waits for the
 * connection to finish, two things can close it early: a watchdog coroutine at the deadline and a
 * callback on the caller's stop token. Both refer to locals of send(), so both are wound down
 * before it looks at the outcome. A separate helper turns a Retry-After value into a bounded wait.
 */
#include "core/oauth/HttpExchange.h"

#include "core/common/Cancelled.h"
#include "core/common/NetworkError.h"
#include "core/oauth/HttpConnection.h"
#include "core/platform/Clock.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Ends the exchange once the clock has passed the deadline, unless stopped first.
QCoro::Task<> closeAtDeadline(QPointer<HttpConnection> connection, Clock &clock, TimePoint deadline,
                              std::stop_token stop, bool &expired)
{
    auto waited = clock.waitForDeadline(deadline, stop);
    // The connection is tracked by a QPointer because it could be gone after the wait. The flag is
    // set before close(), which emits finished() and can resume the waiting code at once.
    if (co_await waited && connection) {
        expired = true;
        connection->close();
    }
}

bool breaksLines(QByteArrayView text) { return text.contains('\r') || text.contains('\n'); }

} // namespace

QByteArray HttpExchange::requestBytes(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body)
{
    const QUrl url = request.url();
    const bool tls = url.scheme() == u"https"_s;
    if ((!tls && url.scheme() != u"http"_s) || url.host().isEmpty())
        throw NetworkError(u"cannot send a request to %1"_s.arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    // The encoded form turns an international name into ASCII. QUrl gives an IPv6 address without
    // its brackets, so ::1 has to become [::1] or its colons would run into the port.
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = tls ? 443 : 80;
    // Only an unusual port is named: 8443 is added for https, while 443, given or implied, is not.
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());

    QList<std::pair<QByteArray, QByteArray>> headers;
    for (const QByteArray &name : request.rawHeaderList())
        headers.append({name, request.rawHeader(name)});
    const QByteArray contentType = request.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // A raw Content-Type header is already in the list, so adding this one too would send it
    // twice.
    if (!contentType.isEmpty() && !request.hasRawHeader("Content-Type"))
        headers.append({"Content-Type", contentType});

    QByteArray bytes = verb + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : headers) {
        // A value from outside (a token a server sent) must not add headers of its own.
        if (breaksLines(name) || breaksLines(value) || name.contains(':'))
            throw NetworkError(u"the request header %1 holds a line break"_s.arg(QString::fromLatin1(name.left(64))));
        bytes += name + ": " + value + "\r\n";
    }
    // These verbs state a length even for an empty body, as "Content-Length: 0", so the server
    // does not wait for one or refuse the request. A GET without a body sends none.
    if (!body.isEmpty() || verb == "POST" || verb == "PUT" || verb == "PATCH")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The parser undoes no compression, hence identity. Each connection serves one exchange, hence
    // close.
    bytes += "User-Agent: Brevito\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n" + body;
    return bytes;
}

QCoro::Task<HttpResponse> HttpExchange::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                             std::stop_token stop, Clock &clock, double timeLimit)
{
    if (stop.stop_requested())
        throw Cancelled();
    // A request that cannot be sent throws here, before a socket is opened. HEAD is flagged
    // because its answer may state a length yet carries no body.
    HttpConnection connection(requestBytes(request, verb, body), maximumBodyBytes, verb == "HEAD");
    bool expired = false;
    std::stop_source watchdogStop;
    // The time limit runs from here to the last byte, connecting included, so a slow trickle of
    // data does not extend it.
    auto watchdog = closeAtDeadline(&connection, clock, addSeconds(clock.now(), timeLimit), watchdogStop.get_token(),
                                    expired);
    {
        // A stop may come from any thread; the connection is closed on its own.
        const std::stop_callback cancel(stop, [&connection] {
            // Destroying the callback at the end of this block waits for one running on another
            // thread, so none can touch the connection later. A queued close still pending when
            // the connection is destroyed is dropped by Qt.
            QMetaObject::invokeMethod(&connection, [&connection] { connection.close(); }, Qt::QueuedConnection);
        });
        connection.open(request.url(), request.sslConfiguration());
        // If the connection has already ended, finished() has been emitted and waiting for it
        // would never return.
        if (!connection.isFinished()) {
            auto finished = qCoro(&connection, &HttpConnection::finished);
            co_await finished;
        }
    }
    // The watchdog ends here, so it never outlives the clock it waits on.
    watchdogStop.request_stop();
    co_await watchdog;
    // The order matters: close() records a failure text of its own, so a stop and an expired limit
    // must be recognised before the failure is reported. A stop wins even over a complete answer.
    if (stop.stop_requested())
        throw Cancelled();
    if (expired)
        throw NetworkError(u"no complete answer within %1 seconds"_s.arg(timeLimit));
    if (!connection.failure().isEmpty())
        throw NetworkError(connection.failure());

    const HttpResponseParser &answer = connection.answer();
    if (answer.state() == HttpResponseParser::State::notHttp)
        co_return HttpResponse{};
    if (answer.state() == HttpResponseParser::State::malformed)
        throw NetworkError(answer.problem());
    HttpResponse response;
    response.status = answer.status();
    response.bodyTooLarge = answer.state() == HttpResponseParser::State::tooLarge;
    response.body = answer.body();
    response.retryAfter = answer.retryAfter();
    co_return response;
}

double HttpExchange::backOff(const QByteArray &retryAfter)
{
    constexpr double fallback = 5;
    QByteArrayView text(retryAfter);
    // from_chars accepts no leading plus, so "+5" is read as "5". "+-5" is left alone and so fails
    // to parse.
    if (text.startsWith('+') && text.size() > 1 && text[1] != '-' && text[1] != '+')
        text = text.sliced(1);
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), seconds);
    // The whole value must be a number: "10s", a date or an empty value gives 5. With the clamp
    // below, "7200" gives 3600 and "-3" gives 0.
    if (text.isEmpty() || error != std::errc() || end != text.end() || std::isnan(seconds))
        return fallback;
    // An infinite, negative or absurd value must neither stop polling for good nor hammer the service.
    return std::clamp(seconds, 0.0, longestBackOff);
}

} // namespace brevito
