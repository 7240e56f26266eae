#include "tests/support/FloodingHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace brevito {

FloodingHttpServer::FloodingHttpServer()
{
    m_thread.start();
    QObject context;
    context.moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        &context,
        [this] {
            auto *server = new QTcpServer;
            server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
            m_server = server;
            QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
                QTcpSocket *client = server->nextPendingConnection();
                client->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                const auto pour = [this, client] {
                    static const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
                    // Only a little at a time, so that what is written is what the client took in.
                    while (client->state() == QAbstractSocket::ConnectedState && client->bytesToWrite() < chunk.size()) {
                        client->write(chunk);
                        m_written += chunk.size();
                    }
                };
                QObject::connect(client, &QTcpSocket::bytesWritten, client, pour);
                QObject::connect(client, &QTcpSocket::disconnected, client, [this, client] {
                    m_clientGone = true;
                    client->deleteLater();
                });
                pour();
            });
        },
        Qt::BlockingQueuedConnection);
}

FloodingHttpServer::~FloodingHttpServer()
{
    QMetaObject::invokeMethod(m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl FloodingHttpServer::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }

} // namespace brevito
