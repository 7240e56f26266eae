// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QSslConfiguration>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <optional>

class QObject;

namespace brevito {

// An HTTP server on 127.0.0.1 whose chunked body never ends, pouring it out
// from a thread of its own as fast as the client's side of the connection
// takes it. Counts what it got written, which is as much as the client let in.
// With a TLS configuration it speaks HTTPS.
class FloodingHttpServer {
public:
    explicit FloodingHttpServer(const std::optional<QSslConfiguration> &tls = std::nullopt);
    ~FloodingHttpServer();

    QUrl url() const;
    qint64 bytesWritten() const { return m_written; }
    bool clientGone() const { return m_clientGone; }

private:
    QThread m_thread;
    QObject *m_server = nullptr;
    quint16 m_port = 0;
    bool m_tls = false;
    std::atomic<qint64> m_written = 0;
    std::atomic<bool> m_clientGone = false;
};

} // namespace brevito
