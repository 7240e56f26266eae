// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/LoopbackCallbackServer.h"

#include <QCoro/QCoroSignal>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// The chunk without a UTF-8 sequence that the chunk's end cut short.
QByteArray withoutCutSequence(const QByteArray &chunk)
{
    // Three bytes back are enough: a cut four-byte sequence has at most three of its bytes here.
    // When all three are continuation bytes, the loop runs out and the chunk stays whole.
    for (qsizetype back = 1; back <= 3 && back <= chunk.size(); ++back) {
        const auto byte = static_cast<unsigned char>(chunk[chunk.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the lead
        // The lead byte tells how long its sequence should be. A chunk ending in E2 82 finds E2 at
        // back = 2 with length 3, so two bytes go; ending in E2 82 AC it finds E2 at back = 3, and
        // nothing goes.
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? chunk.chopped(back) : chunk;
    }
    return chunk;
}

QString page(const QString &message)
{
    return u"<!doctype html><html><head><meta charset=\"utf-8\"><title>Brevito</title></head>"
           u"<body style=\"font:16px -apple-system,system-ui,sans-serif;padding:3rem;color:#1d1d1f\">"
           u"<h2 style=\"font-weight:600\">Brevito</h2><p>"_s
        + message + u"</p></body></html>"_s;
}

} // namespace

LoopbackCallbackServer::LoopbackCallbackServer(Clock &clock, QString provider, quint16 port, const QString &path,
                                               QObject *parent)
    : QObject(parent), m_clock(clock), m_provider(std::move(provider)), m_port(port),
      m_path(path.isEmpty() ? u"/"_s : path)
{ }

LoopbackCallbackServer::~LoopbackCallbackServer()
{
    // Both stops end the clock waits still running for this server. Their coroutines hold it by
    // QPointer, so one that resumes later finds it gone.
    m_timerStop.request_stop();
    m_acceptStop.request_stop();
    stop();
}

quint16 LoopbackCallbackServer::listeningPort() const { return m_listener ? m_listener->serverPort() : 0; }

void LoopbackCallbackServer::start()
{
    auto *listener = new QTcpServer(this);
    // Bound to the loopback address, so no other interface can reach it.
    if (!listener->listen(QHostAddress::LocalHost, m_port)) {
        // m_listener is set only after everything has succeeded, so a failed start leaves the
        // server as not listening.
        delete listener;
        throw OAuthSignInError::portUnavailable(m_provider, m_port);
    }
    connect(listener, &QTcpServer::newConnection, this, &LoopbackCallbackServer::accept);
    connect(listener, &QTcpServer::acceptError, this, &LoopbackCallbackServer::acceptFailed);
    m_listener = listener;
}

void LoopbackCallbackServer::accept()
{
    // One newConnection may stand for several waiting sockets, so the queue is emptied. m_listener
    // is looked at again on each round, as it is null after stop().
    while (QTcpSocket *connection = m_listener ? m_listener->nextPendingConnection() : nullptr) {
        connection->setParent(this);
        dropIdleConnections();
        const auto open = [this] {
            return std::count_if(m_connections.cbegin(), m_connections.cend(),
                                 [](const Connection &c) { return c.idle(); });
        };
        // The longest waiting makes way, so a real redirect always gets in.
        // Over a copy: dropping one takes it off the list.
        const auto waiting = m_connections;
        // The list is in order of arrival, so the walk starts at the oldest. With 32 idle
        // connections one is dropped, leaving 31, and the new one makes 32 again. Held and
        // answered connections neither count nor make way.
        for (const Connection &oldest : waiting) {
            if (open() < maximumOpenConnections)
                break;
            if (oldest.idle())
                drop(oldest.socket);
        }
        m_connections.append({connection, m_clock.now()});
        // Any connection that closes frees a descriptor, so this is also where accepting resumes
        // after acceptFailed() paused it. The exchange clears the flag, so it resumes once for
        // each pause.
        connect(connection, &QTcpSocket::disconnected, this, [this, connection] {
            forget(connection);
            if (std::exchange(m_acceptingPaused, false) && m_listener)
                m_listener->resumeAccepting();
        });
        // Only the first chunk is ever read; the request must fit in it.
        auto firstChunk = std::make_shared<QMetaObject::Connection>();
        *firstChunk = connect(connection, &QTcpSocket::readyRead, this, [this, connection, firstChunk] {
            // Disconnected before the chunk is handled, so later bytes on this connection never
            // reach handle() a second time.
            disconnect(*firstChunk);
            handle(connection, connection->read(maximumRequestBytes));
        });
    }
}

void LoopbackCallbackServer::acceptFailed()
{
    // Out of descriptors: the listener would report the waiting connection
    // again and again. Wait for one of ours to close, and free one now.
    if (!m_listener)
        return;
    m_listener->pauseAccepting();
    // Set before drop() below: aborting the socket emits disconnected, and that handler resumes
    // accepting only if it finds this flag.
    m_acceptingPaused = true;
    const auto oldest =
        std::find_if(m_connections.cbegin(), m_connections.cend(), [](const Connection &c) { return c.idle(); });
    if (oldest != m_connections.cend()) {
        drop(oldest->socket);
        return;
    }
    // None of ours to free: try again in a second.
    resumeAcceptingAt(this, m_clock, addSeconds(m_clock.now(), 1), m_acceptStop.get_token());
}

// Static, with the server behind a QPointer, because the wait can end after the server is gone: no
// member is touched before the pointer is checked. If a closing connection has already resumed
// accepting, the flag is clear and this does nothing.
QCoro::Task<> LoopbackCallbackServer::resumeAcceptingAt(QPointer<LoopbackCallbackServer> server, Clock &clock,
                                                        TimePoint when, std::stop_token stop)
{
    auto waited = clock.waitForDeadline(when, stop);
    if (co_await waited && server && std::exchange(server->m_acceptingPaused, false) && server->m_listener)
        server->m_listener->resumeAccepting();
}

void LoopbackCallbackServer::dropIdleConnections()
{
    const TimePoint now = m_clock.now();
    // A copy, because drop() removes entries from m_connections while this loop runs.
    const auto connections = m_connections;
    for (const Connection &connection : connections) {
        if (connection.idle() && secondsBetween(connection.openedAt, now) >= idleLimit)
            drop(connection.socket);
    }
}

void LoopbackCallbackServer::drop(QTcpSocket *connection)
{
    // Forgotten first, so the entry is off the list before abort() emits disconnected. That
    // handler calls forget() again, which then finds nothing to remove, and a second deleteLater()
    // does no harm.
    forget(connection);
    connection->abort();
}

void LoopbackCallbackServer::forget(QTcpSocket *connection)
{
    // Entries whose socket has already been destroyed are cleared out along the way.
    m_connections.removeIf([connection](const Connection &c) { return !c.socket || c.socket == connection; });
    // A socket that stop() has let go no longer has this parent, and sees to its own deletion.
    if (connection->parent() == this)
        connection->deleteLater();
}

void LoopbackCallbackServer::answer(QTcpSocket *connection, const QByteArray &statusLine, const QByteArray &contentType,
                                    const QString &body)
{
    // Content-Length counts bytes, not characters, so the body is encoded before it is measured.
    const QByteArray bytes = body.toUtf8();
    connection->write("HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                      + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n" + bytes);
    // Marked before the disconnect below, whose handler takes the entry off the list. From here on
    // the connection is no longer idle, so it is not dropped to make room while its answer is
    // being sent.
    for (Connection &known : m_connections) {
        if (known.socket == connection)
            known.answered = true;
    }
    // Closes once everything is sent; the socket goes with the connection.
    connection->disconnectFromHost();
}

std::optional<LoopbackCallbackServer::Reply> LoopbackCallbackServer::judge(const QByteArray &chunk, const QString &path)
{
    // A stateless decoder takes an unfinished sequence at the end as an error. That is why the cut
    // one is removed first, and what still fails is invalid UTF-8 within the chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(withoutCutSequence(chunk));
    if (chunk.isEmpty() || decoder.hasError())
        return std::nullopt;
    const QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    // In "GET /callback?code=x HTTP/1.1" the second word is the target. The method and the version
    // are not looked at.
    const QStringList requestLine = lines.isEmpty() ? QStringList() : lines.first().split(u' ', Qt::SkipEmptyParts);
    if (requestLine.size() < 2)
        return Reply{"400 Bad Request", "text/plain; charset=utf-8", u"Malformed request."_s, std::nullopt};
    // The target has only a path and a query; the fixed host in front makes it a full URL that
    // QUrl can take apart. A browser's request for /favicon.ico gets the 404 and carries no
    // callback, so the wait goes on.
    const QUrl url(u"http://127.0.0.1"_s + requestLine.at(1), QUrl::StrictMode);
    if (!url.isValid() || url.path() != path)
        return Reply{"404 Not Found", "text/plain; charset=utf-8", u"Not found."_s, std::nullopt};
    Parameters parameters;
    // A name that appears twice keeps its last value.
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        parameters.insert(name, value);
    if (parameters.contains(u"code"_s))
        return Reply{"200 OK", "text/html; charset=utf-8", {}, std::move(parameters), true};
    // Without a code there is no sign-in to wait for, so the page is ready now. The parameters
    // still count as the callback, even when there are none, and end the wait.
    return Reply{"200 OK", "text/html; charset=utf-8",
                 page(u"Sign-in was not completed. You can close this tab and try again."_s), std::move(parameters)};
}

QString LoopbackCallbackServer::signInPage(const QString &provider, const std::optional<QString> &refusal)
{
    if (!refusal)
        return page(provider + u" connected. You can close this tab and return to Brevito."_s);
    // The refusal can hold text from elsewhere, so it is escaped before it goes into the page. The
    // full stop is added only when missing, as another sentence follows.
    const QString why = refusal->endsWith(u'.') ? *refusal : *refusal + u'.';
    return page(provider + u" not connected: "_s + why.toHtmlEscaped() + u" You can close this tab and try again."_s);
}

void LoopbackCallbackServer::answerSignIn(const std::optional<QString> &refusal)
{
    // Finds nothing when no callback with a code came, when the browser has closed the connection,
    // or when the answer was already given; the call then does nothing.
    const auto held = std::find_if(m_connections.cbegin(), m_connections.cend(),
                                   [](const Connection &c) { return c.socket && c.held && !c.answered; });
    if (held != m_connections.cend())
        answer(held->socket, "200 OK", "text/html; charset=utf-8", signInPage(m_provider, refusal));
}

void LoopbackCallbackServer::handle(QTcpSocket *connection, const QByteArray &chunk)
{
    auto reply = judge(chunk, m_path);
    if (!reply) {
        drop(connection);
        return;
    }
    // m_outcome is still empty for the first callback, as finish() is called only below. One that
    // comes after a timeout or a cancel finds it set, and is told that the sign-in has ended.
    if (reply->awaitsSignIn && !m_outcome) {
        for (Connection &known : m_connections) {
            if (known.socket == connection)
                known.held = true;
        }
    } else if (reply->awaitsSignIn) {
        // A second callback: the sign-in it could belong to is already decided.
        answer(connection, reply->statusLine, reply->contentType,
               page(u"This sign-in has already ended. You can close this tab."_s));
    } else {
        answer(connection, reply->statusLine, reply->contentType, reply->body);
    }
    if (reply->callback)
        finish(std::move(*reply->callback));
}

void LoopbackCallbackServer::finish(Outcome outcome)
{
    // The first outcome wins, be it a callback, the time limit or a cancel; later ones are
    // ignored.
    if (m_outcome)
        return;
    m_outcome = std::move(outcome);
    m_timerStop.request_stop();
    // Resumed from the event loop, not from inside a connection's handler:
    // the waiter may end, and take this server with it, at once.
    QMetaObject::invokeMethod(this, &LoopbackCallbackServer::finished, Qt::QueuedConnection);
}

QCoro::Task<> LoopbackCallbackServer::expireAt(QPointer<LoopbackCallbackServer> server, Clock &clock,
                                               TimePoint deadline, std::stop_token stop)
{
    auto waited = clock.waitForDeadline(deadline, stop);
    if (co_await waited && server)
        server->finish(OAuthSignInError::timedOut(server->m_provider));
}

QCoro::Task<LoopbackCallbackServer::Parameters> LoopbackCallbackServer::waitForCallback(double timeout,
                                                                                        std::stop_token stop)
{
    // A callback that came early has already set the outcome, and its finished signal may be gone,
    // so waiting for it here could last forever.
    if (!m_outcome) {
        auto expiry = expireAt(this, m_clock, addSeconds(m_clock.now(), timeout), m_timerStop.get_token());
        {
            // The callback runs on the thread that requests the stop, or right here if that has
            // already happened. Queueing brings finish() to the server's thread, and lets the wait
            // below begin first.
            const std::stop_callback cancelled(stop, [this] {
                QMetaObject::invokeMethod(
                    this, [this] { finish(OAuthSignInError::cancelled(m_provider)); }, Qt::QueuedConnection);
            });
            co_await qCoro(this, &LoopbackCallbackServer::finished);
        }
        // The time limit's wait ends before this one, so it never outlives the clock.
        m_timerStop.request_stop();
        co_await expiry;
    }
    // The outcome is set by now, as finished is emitted only after finish() stored it. It is
    // copied out, not moved, so handle() and finish() still see that the attempt is decided.
    if (const auto *error = std::get_if<OAuthSignInError>(&*m_outcome))
        throw *error;
    co_return std::get<Parameters>(*m_outcome);
}

void LoopbackCallbackServer::stop()
{
    // The list is emptied first, so answer() below marks nothing in it; the entries of this copy
    // keep their flags from before.
    const auto connections = std::exchange(m_connections, {});
    for (const Connection &connection : connections) {
        QTcpSocket *socket = connection.socket;
        if (!socket)
            continue;
        // Cuts the handlers made in accept(), so closing a socket here cannot call back into this
        // server.
        disconnect(socket, nullptr, this, nullptr);
        // The browser is still waiting on a held connection, so it is told that the sign-in ended.
        // It then takes the same way out as an answered one.
        if (connection.held && !connection.answered)
            answer(socket, "200 OK", "text/html; charset=utf-8",
                   signInPage(m_provider, u"the sign-in ended before it was complete."_s));
        if (!connection.answered && !connection.held) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // An answer on its way is let through: the browser still shows its page.
        socket->setParent(nullptr);
        // A socket that is already closed emits no further disconnected signal, so it must be
        // deleted here. The others have no parent now and delete themselves once their answer is
        // sent.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        else
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        // Null stands for not listening: accept(), acceptFailed() and listeningPort() check it,
        // and a second stop() finds nothing to do.
        m_listener = nullptr;
    }
}

} // namespace brevito
