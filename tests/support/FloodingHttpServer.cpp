// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/FloodingHttpServer.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace brevito {

namespace {

// What the server still holds for the client, before or after encryption.
qint64 heldFor(QTcpSocket *client)
{
    // On a TLS socket, bytes leave bytesToWrite() once they are encrypted, so that count alone
    // could look empty while much still waits to be sent.
    const auto *tls = qobject_cast<QSslSocket *>(client);
    return client->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

} // namespace

FloodingHttpServer::FloodingHttpServer(const std::optional<QSslConfiguration> &tls) : m_tls(tls.has_value())
{
    m_thread.start();
    // A receiver on the worker thread, so that the server and its sockets are made there. The call
    // below blocks, which keeps this local object alive and has the port set before the
    // constructor returns.
    QObject context;
    context.moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        &context,
        [this, tls] {
            QTcpServer *server = nullptr;
            if (tls) {
                auto *secure = new QSslServer;
                secure->setSslConfiguration(*tls);
                server = secure;
            } else {
                server = new QTcpServer;
            }
            // Port 0 lets the system choose a free one, which is read back for url().
            server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
            m_server = server;
            // A TLS server offers its connections once their handshake is done.
            QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server, [this, server] {
                QTcpSocket *client = server->nextPendingConnection();
                if (!client)
                    return;
                client->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                const auto pour = [this, client] {
                    // Hexadecimal 10000 is 65536 bytes of data; with its size line and line ends a
                    // chunk is 65545 bytes, and that is what the count grows by.
                    static const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
                    // Only a little at a time, so that what is written is what the client took in.
                    while (client->state() == QAbstractSocket::ConnectedState && heldFor(client) < chunk.size()) {
                        client->write(chunk);
                        m_written += chunk.size();
                    }
                };
                // Each time some bytes leave, the pour tops the socket up again.
                QObject::connect(client, &QTcpSocket::bytesWritten, client, pour);
                if (auto *secure = qobject_cast<QSslSocket *>(client))
                    QObject::connect(secure, &QSslSocket::encryptedBytesWritten, client, pour);
                QObject::connect(client, &QTcpSocket::disconnected, client, [this, client] {
                    m_clientGone = true;
                    // Deleted later because the socket is still emitting this signal.
                    client->deleteLater();
                });
                pour();
            });
        },
        Qt::BlockingQueuedConnection);
}

FloodingHttpServer::~FloodingHttpServer()
{
    // The server has to be deleted on its own thread, and the sockets it handed out go with it as
    // its children. The blocking call needs the event loop, so the thread quits afterwards.
    QMetaObject::invokeMethod(
        m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl FloodingHttpServer::url() const
{
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2/").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port));
}

} // namespace brevito
