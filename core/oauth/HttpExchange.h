#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <stop_token>

namespace brevito {

class Clock;

// What came back from one HTTP request.
struct HttpResponse {
    // 0 when the answer was not HTTP.
    int status = 0;
    QByteArray body;
    // The body was larger than any answer of the services we call, so it was
    // not read to its end; `body` is then empty.
    bool bodyTooLarge = false;
    QByteArray retryAfter;
};

// Sends one request, described by the URL, raw headers, content type and TLS
// configuration of a QNetworkRequest, on the calling thread's event loop. A
// transport failure, a broken answer, or an exchange still running when the
// time limit on the clock has passed (however the bytes trickle in), fails with
// NetworkError; a requested stop with Cancelled. No more than the body cap and
// a small read-ahead is ever held, however fast the server sends.
class HttpExchange {
public:
    static constexpr qint64 maximumBodyBytes = 1024 * 1024;
    // A Retry-After is never taken as longer than this.
    static constexpr double longestBackOff = 3600;

    // Seconds to wait for a Retry-After value: its decimal number, else 5.
    static double backOff(const QByteArray &retryAfter);

    static QCoro::Task<HttpResponse> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                          std::stop_token stop, Clock &clock, double timeLimit);
    // The request as it goes on the wire; fails with NetworkError for a URL or
    // header that cannot be sent as it is.
    static QByteArray requestBytes(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body);
};

} // namespace brevito
