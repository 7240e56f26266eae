// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <future>

namespace brevito {

// Sends raw bytes to a TCP port from a thread of its own (so a server on the
// test's thread keeps serving) and collects everything answered until the
// server closes. "refused" when no connection could be made.
std::future<QByteArray> sendRaw(quint16 port, QByteArray request,
                                QHostAddress address = QHostAddress(QHostAddress::LocalHost));

// Keeps the test's event loop running until the answer is in.
QByteArray awaitAnswer(std::future<QByteArray> &answer);

struct RawHttpAnswer {
    QByteArray statusLine;
    QByteArray contentType;
    qint64 contentLength = -1;
    QByteArray body;
};
RawHttpAnswer parseAnswer(const QByteArray &bytes);

} // namespace brevito
