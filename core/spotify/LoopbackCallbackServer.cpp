/*
 * Receives the browser's redirect at the end of a Spotify sign-in through a small HTTP server on
 * the local machine. After start(), each connection has its first chunk parsed; a request for the
 * expected path is answered with a page, and its query parameters become the outcome. Callback,
 * timeout and cancellation all meet in finish(), where the first one wins and wakes
 * waitForCallback(), which returns the parameters or throws the error. An outcome is never reset,
 * so one object serves one sign-in.
 */
#include "core/spotify/LoopbackCallbackServer.h"

#include <QCoro/QCoroSignal>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Set on a socket once its answer is written; stop() reads it to tell which connections may still
// finish sending.
constexpr const char *answeredProperty = "brevitoAnswered";

void answer(QTcpSocket *connection, const QByteArray &statusLine, const QByteArray &contentType, const QString &body)
{
    // Content-Length counts bytes, so the text is encoded first: "é" is one character but two
    // bytes.
    const QByteArray bytes = body.toUtf8();
    connection->write("HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType
                      + "\r\nContent-Length: " + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n"
                      + bytes);
    connection->setProperty(answeredProperty, true);
    // Closes once everything is sent.
    connection->disconnectFromHost();
}

QString page(const QString &message)
{
    return u"<!doctype html><html><head><meta charset=\"utf-8\"><title>Brevito</title></head>"
           u"<body style=\"font:16px -apple-system,system-ui,sans-serif;padding:3rem;color:#1d1d1f\">"
           u"<h2 style=\"font-weight:600\">Brevito</h2><p>"_s
        + message + u"</p></body></html>"_s;
}

} // namespace

LoopbackCallbackServer::LoopbackCallbackServer(Clock &clock, quint16 port, const QString &path, QObject *parent)
    : QObject(parent), m_clock(clock), m_port(port), m_path(path.isEmpty() ? u"/"_s : path)
{
}

LoopbackCallbackServer::~LoopbackCallbackServer()
{
    // Ends the wait in expireAt, which would otherwise run on to its deadline.
    m_timerStop.request_stop();
    stop();
}

quint16 LoopbackCallbackServer::listeningPort() const { return m_listener ? m_listener->serverPort() : 0; }

void LoopbackCallbackServer::start()
{
    auto *listener = new QTcpServer(this);
    // Bound to the loopback address, so no other interface can reach it.
    if (!listener->listen(QHostAddress::LocalHost, m_port)) {
        delete listener;
        throw SpotifyAuthError::portUnavailable(m_port);
    }
    // m_listener is set only once listening has succeeded, so after a failure listeningPort()
    // still gives 0.
    connect(listener, &QTcpServer::newConnection, this, &LoopbackCallbackServer::accept);
    m_listener = listener;
}

void LoopbackCallbackServer::accept()
{
    // One signal can stand for several waiting connections, so the queue is emptied. Each socket
    // is moved from the listener to this object, so that deleting the listener does not delete it.
    while (QTcpSocket *connection = m_listener ? m_listener->nextPendingConnection() : nullptr) {
        connection->setParent(this);
        m_connections.append(connection);
        // Only the first chunk is ever read; the request must fit in it.
        auto firstChunk = std::make_shared<QMetaObject::Connection>();
        *firstChunk = connect(connection, &QTcpSocket::readyRead, this, [this, connection, firstChunk] {
            // The handler needs its own connection handle to detach itself, but connect() returns
            // that only after the lambda exists; hence the shared pointer.
            disconnect(*firstChunk);
            handle(connection, connection->read(maximumRequestBytes));
        });
    }
}

void LoopbackCallbackServer::handle(QTcpSocket *connection, const QByteArray &chunk)
{
    // Stateless makes a character cut off at the end of the chunk an error instead of being held
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(chunk);
    if (chunk.isEmpty() || decoder.hasError()) {
        connection->abort();
        return;
    }
    const QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    const QStringList requestLine = lines.isEmpty() ? QStringList() : lines.first().split(u' ', Qt::SkipEmptyParts);
    if (requestLine.size() < 2) {
        answer(connection, "400 Bad Request", "text/plain; charset=utf-8", u"Malformed request."_s);
        return;
    }
    // From "GET /callback?code=abc HTTP/1.1" the second word is taken, giving the path "/callback"
    // and the parameter code = "abc". Any other path gets a 404 and leaves the wait running, so a
    // browser's extra request for an icon does not end the sign-in.
    const QUrl url(u"http://127.0.0.1"_s + requestLine.at(1), QUrl::StrictMode);
    if (!url.isValid() || url.path() != m_path) {
        answer(connection, "404 Not Found", "text/plain; charset=utf-8", u"Not found."_s);
        return;
    }
    Parameters parameters;
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        parameters.insert(name, value);
    answer(connection, "200 OK", "text/html; charset=utf-8",
           page(parameters.contains(u"code"_s)
                    ? u"Spotify connected. You can close this tab and return to Brevito."_s
                    : u"Sign-in was not completed. You can close this tab and try again."_s));
    finish(std::move(parameters));
}

void LoopbackCallbackServer::finish(Outcome outcome)
{
    if (m_outcome)
        return;
    m_outcome = std::move(outcome);
    m_timerStop.request_stop();
    // Resumed from the event loop, not from inside a connection's handler:
    // the waiter may end, and take this server with it, at once.
    QMetaObject::invokeMethod(this, &LoopbackCallbackServer::finished, Qt::QueuedConnection);
}

// The coroutine can outlast the server, so it holds a QPointer and checks it after the wait; the
// clock must live until then.
QCoro::Task<> LoopbackCallbackServer::expireAt(QPointer<LoopbackCallbackServer> server, Clock &clock,
                                               TimePoint deadline, std::stop_token stop)
{
    auto waited = clock.waitForDeadline(deadline, stop);
    if (co_await waited && server)
        server->finish(SpotifyAuthError::timedOut());
}

QCoro::Task<LoopbackCallbackServer::Parameters> LoopbackCallbackServer::waitForCallback(double timeout,
                                                                                     std::stop_token stop)
{
    // The callback may come before anyone waits; its signal would then be missed, so the stored
    // outcome is looked at first.
    if (!m_outcome) {
        expireAt(this, m_clock, addSeconds(m_clock.now(), timeout), m_timerStop.get_token());
        // A stop can come from another thread, or already be set and run this at once. Queuing
        // puts finish() on the server's thread, after the wait below has begun.
        const std::stop_callback cancelled(stop, [this] {
            QMetaObject::invokeMethod(this, [this] { finish(SpotifyAuthError::cancelled()); }, Qt::QueuedConnection);
        });
        co_await qCoro(this, &LoopbackCallbackServer::finished);
    }
    if (const auto *error = std::get_if<SpotifyAuthError>(&*m_outcome))
        throw *error;
    co_return std::get<Parameters>(*m_outcome);
}

// Can be called again, as the destructor does: the list is emptied and the listener cleared, so a
// second call finds nothing to do.
void LoopbackCallbackServer::stop()
{
    const auto connections = std::exchange(m_connections, {});
    for (const auto &connection : connections) {
        if (!connection)
            continue;
        if (!connection->property(answeredProperty).toBool()) {
            connection->abort();
            continue;
        }
        // An answer on its way is let through: the browser still shows its page.
        connection->setParent(nullptr);
        // A socket that is already closed will send no further disconnected signal, so it is
        // deleted directly.
        if (connection->state() == QAbstractSocket::UnconnectedState)
            connection->deleteLater();
        else
            connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    }
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
}

} // namespace brevito
