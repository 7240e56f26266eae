// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QThread>
#include <mutex>
#include <stop_token>

namespace brevito {

class Clock;
class HttpWorker;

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

// The program's one HTTP client: a QNetworkAccessManager on a thread of its
// own, so connections and TLS sessions are kept and reused by every caller,
// whatever thread it runs on. It goes through the desktop's proxies, verifies
// TLS, accepts compressed answers and follows no redirect.
class HttpClient {
public:
    static constexpr qint64 maximumBodyBytes = 1024 * 1024;
    // How far reading may run ahead of the body taken, so a server that
    // never stops sending is held back by TCP rather than buffered.
    static constexpr qint64 readAhead = 64 * 1024;
    // A Retry-After is never taken as longer than this.
    static constexpr double longestBackOff = 3600;

    // Trusts these certificate authorities besides the system's.
    explicit HttpClient(QList<QSslCertificate> extraAuthorities = {});
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Seconds to wait for a Retry-After value: its decimal number, else 5.
    static double backOff(const QByteArray &retryAfter);

    // Sends one request and resumes on the calling thread's event loop. A
    // transport failure, a refused certificate, a request that
    // cannot be sent as it is, or an exchange still running when the time limit
    // on the clock has passed (however the bytes trickle in), fails with
    // NetworkError; a requested stop with Cancelled. No more than the body cap
    // and the read-ahead is ever held, however fast the server sends.
    QCoro::Task<HttpResponse> send(QNetworkRequest request, QByteArray verb, QByteArray body, std::stop_token stop,
                                   Clock &clock, double timeLimit);

private:
    // The thread starts with the first request: a program that never sends one has none.
    HttpWorker *worker();

    const QList<QSslCertificate> m_extraAuthorities;
    QThread m_thread;
    HttpWorker *m_worker;
    std::once_flag m_started;
};

} // namespace brevito
