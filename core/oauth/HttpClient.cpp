// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/HttpClient.h"

#include "core/common/Cancelled.h"
#include "core/common/NetworkError.h"
#include "core/platform/Clock.h"

#include <QCoro/QCoroFuture>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Why an exchange was ended from the caller's side.
enum class Ending { none, expired, cancelled };

struct Outcome {
    std::optional<HttpResponse> response;
    QString failure;
    Ending ending = Ending::none;
};

// One request in flight. The network thread owns it; the caller keeps only a
// weak handle and the future, so an exchange the network thread drops (the
// client shutting down) still reports.
struct Exchange {
    QPromise<Outcome> promise;
    std::atomic<Ending> ending = Ending::none;
    // Network thread only.
    QPointer<QNetworkReply> reply;
    QByteArray body;
    bool tooLarge = false;
    bool reported = false;

    Exchange() { promise.start(); }
    ~Exchange() { report({std::nullopt, u"the connection was closed before an answer"_s, ending}); }

    void report(Outcome outcome)
    {
        if (std::exchange(reported, true))
            return;
        promise.addResult(std::move(outcome));
        promise.finish();
    }

    void take(QNetworkReply &from)
    {
        if (tooLarge || !from.isOpen())
            return;
        body += from.readAll();
        if (body.size() > HttpClient::maximumBodyBytes) {
            tooLarge = true;
            body.clear();
            from.abort();
        }
    }

    void complete(QNetworkReply &from)
    {
        Outcome outcome = answerOf(from);
        outcome.ending = ending.load();
        report(std::move(outcome));
    }

    Outcome answerOf(QNetworkReply &from)
    {
        const QVariant status = from.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = from.error();
        if (status.isValid())
            return {HttpResponse{status.toInt(), std::move(body), tooLarge, from.rawHeader("Retry-After")}, {}};
        if (error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError)
            return {HttpResponse{}, {}}; // an answer, but not HTTP
        return {std::nullopt, from.errorString()};
    }
};

bool breaksLines(QByteArrayView text) { return text.contains('\r') || text.contains('\n'); }

// Fails with NetworkError for a request that cannot go out as it stands.
void checkSendable(const QNetworkRequest &request)
{
    const QUrl url = request.url();
    if ((url.scheme() != u"https"_s && url.scheme() != u"http"_s) || url.host().isEmpty())
        throw NetworkError(u"cannot send a request to %1"_s.arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    for (const QByteArray &name : request.rawHeaderList()) {
        // A value from outside (a token a server sent) must not add headers of its own.
        if (breaksLines(name) || breaksLines(request.rawHeader(name)) || name.contains(':'))
            throw NetworkError(u"the request header %1 holds a line break"_s.arg(QString::fromLatin1(name.left(64))));
    }
}

} // namespace

// Lives on the client's thread, with the manager it makes there on first use.
class HttpWorker : public QObject {
public:
    void start(const std::shared_ptr<Exchange> &exchange, const QNetworkRequest &request, const QByteArray &verb,
               const QByteArray &body)
    {
        if (exchange->ending != Ending::none)
            return; // the exchange reports its ending as it goes
        QNetworkReply *reply =
            verb == "GET" && body.isEmpty() ? manager().get(request) : manager().sendCustomRequest(request, verb, body);
        exchange->reply = reply;
        // The manager's HTTP thread hears of a read-ahead only once the request
        // has begun, which a request with a body does on a later turn of the loop.
        reply->setReadBufferSize(HttpClient::readAhead);
        QMetaObject::invokeMethod(
            reply, [reply] { reply->setReadBufferSize(HttpClient::readAhead); }, Qt::QueuedConnection);
        connect(reply, &QIODevice::readyRead, reply, [exchange, reply] { exchange->take(*reply); });
        connect(reply, &QNetworkReply::finished, reply, [exchange, reply] {
            exchange->take(*reply);
            exchange->complete(*reply);
            reply->deleteLater();
        });
    }

private:
    QNetworkAccessManager &manager()
    {
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            // No service we call redirects: a 3xx goes back to the caller as it
            // is, so a token never follows one anywhere, least of all to plain HTTP.
            m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        }
        return *m_manager;
    }

    QNetworkAccessManager *m_manager = nullptr;
};

namespace {

// Ends the exchange from the caller's side; the network thread aborts its reply.
void end(HttpWorker *worker, const std::weak_ptr<Exchange> &handle, Ending why)
{
    const auto exchange = handle.lock();
    Ending none = Ending::none;
    if (!exchange || !exchange->ending.compare_exchange_strong(none, why))
        return;
    QMetaObject::invokeMethod(
        worker,
        [exchange] {
            if (exchange->reply)
                exchange->reply->abort();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> endAtDeadline(HttpWorker *worker, std::weak_ptr<Exchange> exchange, Clock &clock, TimePoint deadline,
                            std::stop_token stop)
{
    auto waited = clock.waitForDeadline(deadline, stop);
    if (co_await waited)
        end(worker, exchange, Ending::expired);
}

} // namespace

HttpClient::HttpClient(QList<QSslCertificate> extraAuthorities)
    : m_extraAuthorities(std::move(extraAuthorities)), m_worker(new HttpWorker)
{
    // The desktop's proxies: the *_proxy variables, no_proxy, and the desktop's own settings.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_thread.setObjectName(u"io.brevito.Brevito.network"_s);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
}

HttpClient::~HttpClient()
{
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    } else {
        delete m_worker;
    }
}

HttpWorker *HttpClient::worker()
{
    std::call_once(m_started, [this] { m_thread.start(); });
    return m_worker;
}

QCoro::Task<HttpResponse> HttpClient::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                           std::stop_token stop, Clock &clock, double timeLimit)
{
    if (stop.stop_requested())
        throw Cancelled();
    checkSendable(request);
    request.setHeader(QNetworkRequest::UserAgentHeader, u"Brevito"_s);
    if (!m_extraAuthorities.isEmpty()) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.addCaCertificates(m_extraAuthorities);
        request.setSslConfiguration(tls);
    }
    // Decoded answers are held to the body cap anyway; this stops a small
    // compressed one from growing to the cap's worth at an absurd ratio.
    request.setDecompressedSafetyCheckThreshold(maximumBodyBytes / 4);

    auto exchange = std::make_shared<Exchange>();
    QFuture<Outcome> answered = exchange->promise.future();
    const std::weak_ptr<Exchange> handle = exchange;
    HttpWorker *worker = this->worker();
    QMetaObject::invokeMethod(
        worker,
        [worker, exchange = std::move(exchange), request, verb, body] { worker->start(exchange, request, verb, body); },
        Qt::QueuedConnection);

    std::stop_source watchdogStop;
    auto watchdog = endAtDeadline(worker, handle, clock, addSeconds(clock.now(), timeLimit), watchdogStop.get_token());
    std::optional<Outcome> outcome;
    {
        // A stop may come from any thread.
        const std::stop_callback cancel(stop, [worker, handle] { end(worker, handle, Ending::cancelled); });
        outcome = co_await answered;
    }
    // The watchdog ends here, so it never outlives the clock it waits on.
    watchdogStop.request_stop();
    co_await watchdog;
    if (stop.stop_requested() || outcome->ending == Ending::cancelled)
        throw Cancelled();
    if (outcome->ending == Ending::expired)
        throw NetworkError(u"no complete answer within %1 seconds"_s.arg(timeLimit));
    if (!outcome->response)
        throw NetworkError(outcome->failure);
    co_return std::move(*outcome->response);
}

double HttpClient::backOff(const QByteArray &retryAfter)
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
