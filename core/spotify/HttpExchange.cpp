/*
 * Sends one request and waits for its reply without blocking, then returns the status, body and
 * Retry-After header. A stop request ends in Cancelled, and a failure without any HTTP status ends
 * in a network error; a status such as 404 is an ordinary response. The reply may vanish during
 * the wait, so it is checked again afterwards.
 */
#include "core/spotify/HttpExchange.h"

#include "core/common/Cancelled.h"
#include "core/presence/PresenceSourceError.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

QCoro::Task<HttpResponse> HttpExchange::send(QNetworkAccessManager &session, QNetworkRequest request,
                                             QByteArray verb, QByteArray body, std::stop_token stop)
{
    if (stop.stop_requested())
        throw Cancelled();
    // The session owns its replies and may go first, so the reply is only watched.
    const QPointer<QNetworkReply> reply = session.sendCustomRequest(request, verb, body);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    bool tooLarge = false;
    // Nothing is read before the end, so bytesAvailable is the whole body so far. Aborting also
    // ends the wait below.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &tooLarge] {
        if (reply->bytesAvailable() > maximumBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    {
        // The callback runs on whichever thread requests the stop, so the abort is queued to the
        // reply's own thread.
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
    if (!reply || stop.stop_requested())
        throw Cancelled();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw PresenceSourceError::network(reply->errorString());
        co_return HttpResponse{};
    }
    HttpResponse response;
    response.status = status.toInt();
    response.bodyTooLarge = tooLarge;
    if (!tooLarge)
        response.body = reply->readAll();
    response.retryAfter = reply->rawHeader("Retry-After");
    co_return response;
}

} // namespace brevito
