#include "core/oauth/HttpExchange.h"

#include "core/common/Cancelled.h"
#include "core/common/NetworkError.h"
#include "core/platform/Clock.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Aborts the reply once the clock has passed the deadline, unless stopped first.
QCoro::Task<> abortAtDeadline(QPointer<QNetworkReply> reply, Clock &clock, TimePoint deadline, std::stop_token stop,
                              bool &expired)
{
    auto waited = clock.waitForDeadline(deadline, stop);
    if (co_await waited && reply) {
        expired = true;
        reply->abort();
    }
}

} // namespace

QCoro::Task<HttpResponse> HttpExchange::send(QNetworkAccessManager &session, QNetworkRequest request,
                                             QByteArray verb, QByteArray body, std::stop_token stop, Clock &clock,
                                             double timeLimit)
{
    if (stop.stop_requested())
        throw Cancelled();
    // The session owns its replies and may go first, so the reply is only watched.
    const QPointer<QNetworkReply> reply = session.sendCustomRequest(request, verb, body);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    // Read as it comes, so that no more than the cap is ever kept.
    QByteArray received;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &received, &tooLarge] {
        received += reply->read(maximumBodyBytes + 1 - received.size());
        if (received.size() > maximumBodyBytes) {
            tooLarge = true;
            received.clear();
            reply->abort();
        }
    });
    bool expired = false;
    std::stop_source watchdogStop;
    auto watchdog = abortAtDeadline(reply, clock, addSeconds(clock.now(), timeLimit), watchdogStop.get_token(), expired);
    {
        const std::stop_callback cancel(stop, [reply] {
            if (QNetworkReply *target = reply)
                QMetaObject::invokeMethod(target, [reply] {
                    if (reply)
                        reply->abort();
                }, Qt::QueuedConnection);
        });
        if (!reply->isFinished()) {
            auto finished = qCoro(reply.data()).waitForFinished();
            co_await finished;
        }
    }
    // The watchdog ends here, so it never outlives the clock it waits on.
    watchdogStop.request_stop();
    co_await watchdog;
    if (!reply || stop.stop_requested())
        throw Cancelled();
    if (expired)
        throw NetworkError(u"no complete answer within %1 seconds"_s.arg(timeLimit));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw NetworkError(reply->errorString());
        co_return HttpResponse{};
    }
    HttpResponse response;
    response.status = status.toInt();
    response.bodyTooLarge = tooLarge;
    if (!tooLarge) {
        received += reply->read(maximumBodyBytes + 1 - received.size());
        response.bodyTooLarge = received.size() > maximumBodyBytes;
        if (!response.bodyTooLarge)
            response.body = std::move(received);
    }
    response.retryAfter = reply->rawHeader("Retry-After");
    co_return response;
}

double HttpExchange::backOff(const QByteArray &retryAfter)
{
    constexpr double fallback = 5;
    QByteArrayView text(retryAfter);
    if (text.startsWith('+') && text.size() > 1 && text[1] != '-' && text[1] != '+')
        text = text.sliced(1);
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), seconds);
    if (text.isEmpty() || error != std::errc() || end != text.end() || std::isnan(seconds))
        return fallback;
    // An infinite, negative or absurd value must neither stop polling for good nor hammer the service.
    return std::clamp(seconds, 0.0, longestBackOff);
}

} // namespace brevito
