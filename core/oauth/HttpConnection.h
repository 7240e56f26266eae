#pragma once

#include "core/oauth/HttpResponseParser.h"

#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

namespace brevito {

// One HTTP/1.1 exchange on a connection of its own, closed after it. The
// socket reads only a little ahead of the parser, so once the parser has had
// enough the server is held back by TCP rather than buffered here.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 readAhead = 64 * 1024;

    HttpConnection(QByteArray request, qint64 maximumBodyBytes, bool bodyless, QObject *parent = nullptr);

    // Connects (with TLS for https) and sends the request.
    void open(const QUrl &url, const QSslConfiguration &tls);
    // Ends the exchange where it stands; isFinished() is true after it.
    void close();

    bool isFinished() const { return m_finished; }
    const HttpResponseParser &answer() const { return m_parser; }
    // Why the connection failed; empty when it did not.
    const QString &failure() const { return m_failure; }

Q_SIGNALS:
    void finished();

private:
    void send();
    void readAvailable();
    void onError(QAbstractSocket::SocketError error);
    void end(const QString &failure = {});

    QSslSocket m_socket;
    QByteArray m_request;
    HttpResponseParser m_parser;
    QString m_failure;
    bool m_finished = false;
};

} // namespace brevito
