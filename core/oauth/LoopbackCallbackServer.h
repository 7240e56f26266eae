// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/oauth/OAuthSignInError.h"
#include "core/platform/Clock.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>
#include <stop_token>
#include <variant>

namespace brevito {

// The small HTTP server that catches the browser's redirect at the end of a
// sign-in at a provider ("Spotify", "Microsoft"). It listens on 127.0.0.1
// only, answers every request with a small page, and hands the query of the
// first request for its path to the one waiter. A callback that carries a code
// is answered only once the sign-in has ended (answerSignIn()), so that the
// page tells the truth. One server serves one sign-in attempt; it lives on the
// thread that created it.
class LoopbackCallbackServer : public QObject {
    Q_OBJECT

public:
    using Parameters = QMap<QString, QString>;
    static constexpr qint64 maximumRequestBytes = 16384;
    // Any web page can open connections here: at most this many stay open,
    // the oldest making way, and none that has sent nothing for this long.
    static constexpr int maximumOpenConnections = 32;
    static constexpr double idleLimit = 10;

    LoopbackCallbackServer(Clock &clock, QString provider, quint16 port, const QString &path,
                           QObject *parent = nullptr);
    ~LoopbackCallbackServer() override;

    quint16 port() const { return m_port; }
    const QString &path() const { return m_path; }
    // The port actually listened on: the given one, or the system's pick for 0.
    quint16 listeningPort() const;

    // What to answer to the first chunk of a request, and the callback it
    // carries when it is for `path`; nothing when it is to be closed unanswered.
    // A callback with a code has no body yet: the sign-in's end gives it.
    struct Reply {
        QByteArray statusLine;
        QByteArray contentType;
        QString body;
        std::optional<Parameters> callback;
        bool awaitsSignIn = false;
    };
    static std::optional<Reply> judge(const QByteArray &chunk, const QString &path);

    // Fails with portUnavailable when the port cannot be listened on.
    void start();
    // The callback's query, name to value; fails with timedOut once the clock
    // has passed the limit, or cancelled once a stop is requested. A callback
    // that came before the wait began is kept for it.
    QCoro::Task<Parameters> waitForCallback(double timeout, std::stop_token stop);
    // Answers the callback that carried a code: connected, or why not. The
    // page is the same for every provider but names it.
    void answerSignIn(const std::optional<QString> &refusal);
    static QString signInPage(const QString &provider, const std::optional<QString> &refusal);
    // Closes every connection and the listener. A wait still running ends by
    // its time limit or its stop. Answers on their way are let through.
    void stop();

Q_SIGNALS:
    void finished();

private:
    using Outcome = std::variant<Parameters, OAuthSignInError>;

    struct Connection {
        QPointer<QTcpSocket> socket;
        TimePoint openedAt;
        bool answered = false;
        // The callback's own connection, answered when the sign-in ends.
        bool held = false;
        // Sent nothing useful yet: the first to make way.
        bool idle() const { return socket && !answered && !held; }
    };

    void accept();
    void acceptFailed();
    void handle(QTcpSocket *connection, const QByteArray &chunk);
    void answer(QTcpSocket *connection, const QByteArray &statusLine, const QByteArray &contentType,
                const QString &body);
    // Ends a connection that was never answered, freeing its descriptor.
    void drop(QTcpSocket *connection);
    void dropIdleConnections();
    void forget(QTcpSocket *connection);
    void finish(Outcome outcome);
    static QCoro::Task<> resumeAcceptingAt(QPointer<LoopbackCallbackServer> server, Clock &clock, TimePoint when,
                                           std::stop_token stop);
    static QCoro::Task<> expireAt(QPointer<LoopbackCallbackServer> server, Clock &clock, TimePoint deadline,
                                  std::stop_token stop);

    Clock &m_clock;
    const QString m_provider;
    const quint16 m_port;
    const QString m_path;
    QTcpServer *m_listener = nullptr;
    QList<Connection> m_connections;
    bool m_acceptingPaused = false;
    std::optional<Outcome> m_outcome;
    std::stop_source m_timerStop;
    std::stop_source m_acceptStop;
};

} // namespace brevito
