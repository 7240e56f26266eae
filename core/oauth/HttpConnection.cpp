/*
 * Carries one HTTP exchange over a socket: once connected it writes the request, hands arriving
 * bytes to the parser and drops the socket as soon as the parser reaches a verdict. A full answer,
 * an error, a close by the server and a call to close() all go through end(), which emits
 * finished() just once.
 */
#include "core/oauth/HttpConnection.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

HttpConnection::HttpConnection(QByteArray request, qint64 maximumBodyBytes, bool bodyless, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_parser(maximumBodyBytes, bodyless)
{
    m_socket.setReadBufferSize(readAhead);
    // Over TLS the request waits for encrypted instead, so it is not written before the handshake
    // is done.
    connect(&m_socket, &QAbstractSocket::connected, this, [this] {
        if (m_socket.mode() == QSslSocket::UnencryptedMode)
            send();
    });
    connect(&m_socket, &QSslSocket::encrypted, this, &HttpConnection::send);
    connect(&m_socket, &QIODevice::readyRead, this, &HttpConnection::readAvailable);
    connect(&m_socket, &QAbstractSocket::disconnected, this, [this] { onError(QAbstractSocket::RemoteHostClosedError); });
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &HttpConnection::onError);
}

void HttpConnection::open(const QUrl &url, const QSslConfiguration &tls)
{
    if (url.scheme() == u"https"_s) {
        m_socket.setSslConfiguration(tls);
        m_socket.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        m_socket.connectToHost(url.host(), quint16(url.port(80)));
    }
}

void HttpConnection::close() { end(u"the exchange was ended"_s); }

void HttpConnection::send() { m_socket.write(m_request); }

void HttpConnection::readAvailable()
{
    while (!m_finished && m_socket.bytesAvailable() > 0) {
        if (m_parser.feed(m_socket.read(readAhead)) != HttpResponseParser::State::reading)
            end();
    }
}

void HttpConnection::onError(QAbstractSocket::SocketError error)
{
    if (m_finished)
        return;
    if (error != QAbstractSocket::RemoteHostClosedError) {
        end(m_socket.errorString());
        return;
    }
    // What arrived before the close is still the answer's.
    readAvailable();
    // readAvailable() may have completed the answer. If not, the parser decides whether the close
    // is a valid end, as it is for a body with no stated length.
    if (!m_finished) {
        m_parser.finish();
        end();
    }
}

void HttpConnection::end(const QString &failure)
{
    // The flag is set before abort(), which can emit disconnected and so call onError() again.
    if (std::exchange(m_finished, true))
        return;
    m_failure = failure;
    m_socket.abort();
    Q_EMIT finished();
}

} // namespace brevito
