// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/ConnectProxy.h"

#include <QTcpSocket>

namespace brevito {

// Accepts connections on a free loopback port and takes each through two phases: serve() gathers
// the request head in a property of the socket and judges its method and credentials, then
// tunnel() joins the client to a second socket. The property "tunnelled" marks the change of
// phase. All steps run as handlers of socket signals, so nothing moves unless an event loop is
// running. A password set later applies to heads judged from then on and leaves open tunnels
// alone.
ConnectProxy::ConnectProxy(QObject *parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            serve(client);
    });
}

void ConnectProxy::requirePassword(const QByteArray &user, const QByteArray &password)
{
    m_user = user;
    m_password = password;
}

QByteArray ConnectProxy::address() const
{
    const QByteArray credentials = m_user.isEmpty() ? QByteArray() : m_user + ':' + m_password + '@';
    return "http://" + credentials + "127.0.0.1:" + QByteArray::number(m_server.serverPort());
}

bool ConnectProxy::authorized(const QByteArray &head) const
{
    const QByteArray expected = "Basic " + QByteArray(m_user + ':' + m_password).toBase64();
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off
    // before the comparison.
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (line.left(colon).trimmed().toLower() == "proxy-authorization" && line.mid(colon + 1).trimmed() == expected)
            return true;
    }
    return false;
}

void ConnectProxy::serve(QTcpSocket *client)
{
    client->setParent(this);
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, client] {
        // tunnel() connects a second reader to the same signal. This one was connected first, so
        // without the early return it would take the bytes before the relay saw them.
        if (client->property("tunnelled").toBool())
            return;
        QByteArray head = client->property("head").toByteArray() + client->readAll();
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            // The head may arrive in pieces; what has come so far is kept until the blank line
            // that ends it.
            client->setProperty("head", head);
            return;
        }
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        if (requestLine.value(0) != "CONNECT") {
            client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        if (!m_user.isEmpty() && !authorized(head)) {
            ++m_refusals;
            client->write(
                "HTTP/1.1 407 Proxy Authentication Required\r\n"
                "Proxy-Authenticate: Basic realm=\"company\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        client->setProperty("tunnelled", true);
        m_targets.append(requestLine.value(1));
        tunnel(client, requestLine.value(1));
    });
}

void ConnectProxy::tunnel(QTcpSocket *client, const QByteArray &target)
{
    // A child of the client's socket, so it goes when serve() has that socket deleted after its
    // disconnection.
    auto *upstream = new QTcpSocket(client);
    const qsizetype colon = target.lastIndexOf(':');
    // The 200 waits for the upstream connection, so the client starts to speak only when there is
    // someone to relay to.
    connect(upstream, &QTcpSocket::connected, client,
            [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
    connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
    connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
    connect(upstream, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError) {
        if (client->state() == QAbstractSocket::ConnectedState)
            client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        client->disconnectFromHost();
    });
    upstream->connectToHost(QHostAddress(QHostAddress::LocalHost), target.mid(colon + 1).toUShort());
}

} // namespace brevito
