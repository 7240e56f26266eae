// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

namespace brevito {

// A small HTTP proxy on 127.0.0.1, as a company network has one: it opens a
// tunnel for CONNECT and relays the bytes both ways. Every host name it is
// asked for leads to this machine, so a test can name its servers as the
// world would (a client never proxies a loopback address). It records every
// target it was asked for ("host:port").
class ConnectProxy : public QObject {
    Q_OBJECT

public:
    explicit ConnectProxy(QObject *parent = nullptr);

    // From now on a tunnel needs these credentials (Basic); a request without
    // them gets a 407 and the connection is closed, as many proxies do.
    void requirePassword(const QByteArray &user, const QByteArray &password);
    // The address to put in https_proxy, with the credentials if any.
    QByteArray address() const;
    int refusals() const { return m_refusals; }
    const QList<QByteArray> &targets() const { return m_targets; }

private:
    bool authorized(const QByteArray &head) const;
    void serve(QTcpSocket *client);
    void tunnel(QTcpSocket *client, const QByteArray &target);

    QTcpServer m_server;
    QList<QByteArray> m_targets;
    QByteArray m_user;
    QByteArray m_password;
    int m_refusals = 0;
};

} // namespace brevito
