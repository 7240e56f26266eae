// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

namespace brevito {

// A small OAuth provider on 127.0.0.1 with an API behind it, with scripted
// answers and a record of every request. By default it behaves like a real
// one: its authorize path sends the browser back with a code, its token path
// checks the code, its PKCE verifier and refresh tokens, and the API (of the
// subclass) answers whoever holds a live access token. It keeps connections
// open for further requests, as real services do, and counts them.
class FakeOAuthProvider : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QUrlQuery form() const { return QUrlQuery(QString::fromUtf8(body)); }
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        static Answer json(int status, const QByteArray &body);
    };

    FakeOAuthProvider(QString authorizePath, QString tokenPath, QString grantedScope, QObject *parent = nullptr);

    QUrl url() const;
    // Serves HTTPS from now on, on a new port, with this certificate and key.
    void serveTls(const QSslConfiguration &tls);
    int connectionsAccepted() const { return m_connections; }
    QList<Request> requests(const QString &path = {}) const;

    // What /authorize sends back to the redirect URI, given its query (by
    // default a fresh code and the state it was given).
    void setAuthorizeAnswer(std::function<QUrlQuery(const QUrlQuery &authorize)> answer);
    // Answers used, in order, before the default behaviour of the path.
    void enqueue(const QString &path, const Answer &answer);
    // Answers enqueued and not yet used.
    qsizetype queuedCount() const;
    // How long new access tokens live.
    void setTokenLifetime(qint64 seconds) { m_tokenLifetime = seconds; }
    void expireAccessTokens() { m_liveAccessTokens.clear(); }
    void revokeRefreshTokens() { m_liveRefreshTokens.clear(); }
    int tokensIssued() const { return m_issued; }
    // A live access and refresh token, as if a sign-in had happened earlier.
    std::pair<QString, QString> grantTokens();
    // Called with every request as it arrives.
    void setRequestObserver(std::function<void(const Request &)> observer) { m_observer = std::move(observer); }
    // Every access and refresh token handed out, for tests that look for leaks.
    QStringList secretsIssued() const;

protected:
    // The answer of a path that is not the provider's own.
    virtual Answer serveAPI(const Request &request) = 0;
    bool holdsLiveAccessToken(const Request &request) const;

private:
    void listen(std::unique_ptr<QTcpServer> server);
    void serve(QTcpSocket *connection);
    void answerWhatArrived(QTcpSocket *connection);
    Answer answer(const Request &request);
    Answer authorize(const Request &request);
    Answer token(const Request &request);
    Answer issueTokens();

    const QString m_authorizePath;
    const QString m_tokenPath;
    const QString m_grantedScope;

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    int m_connections = 0;
    QList<Request> m_requests;
    QHash<QString, QList<Answer>> m_queued;
    std::function<QUrlQuery(const QUrlQuery &)> m_authorizeAnswer;
    std::function<void(const Request &)> m_observer;
    QHash<QString, QString> m_challengeOfCode;
    QStringList m_liveAccessTokens;
    QStringList m_liveRefreshTokens;
    QStringList m_secrets;
    qint64 m_tokenLifetime = 3600;
    int m_issued = 0;
    int m_codes = 0;
};

} // namespace brevito
