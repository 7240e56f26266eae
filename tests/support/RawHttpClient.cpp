// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/RawHttpClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace brevito {

// A worker thread does the blocking socket work, the calling thread pumps its event loop until the
// worker's future is ready, and the bytes collected can then be split into status, two headers and
// body. awaitAnswer() belongs on the thread whose event loop drives the server, and is called once
// for each future, since get() empties it.
std::future<QByteArray> sendRaw(quint16 port, QByteArray request, QHostAddress address)
{
    // The captures are copies because the thread outlives this call. Destroying the unfinished
    // future would block until the thread ends.
    return std::async(std::launch::async, [port, request = std::move(request), address]() -> QByteArray {
        QTcpSocket socket;
        socket.connectToHost(address, port);
        if (!socket.waitForConnected(5000))
            return QByteArray("refused");
        socket.write(request);
        socket.waitForBytesWritten(5000);
        QByteArray answer;
        // A guard against a server that never answers, not a time-out under test.
        const QDeadlineTimer guard(10000);
        while (!guard.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
            if (socket.waitForReadyRead(100))
                answer += socket.readAll();
        }
        // Bytes that came in together with the close may still be buffered when the loop ends.
        answer += socket.readAll();
        return answer;
    });
}

QByteArray awaitAnswer(std::future<QByteArray> &answer)
{
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return answer.get();
}

RawHttpAnswer parseAnswer(const QByteArray &bytes)
{
    RawHttpAnswer parsed;
    const qsizetype headerEnd = bytes.indexOf("\r\n\r\n");
    // Without a blank line the headers are incomplete, so the defaults are returned, with
    // contentLength at -1.
    if (headerEnd < 0)
        return parsed;
    const QList<QByteArray> lines = bytes.left(headerEnd).split('\n');
    // Splitting at the newline leaves a carriage return, which trimmed() drops: "HTTP/1.1 200 OK"
    // becomes "200 OK".
    parsed.statusLine = lines.first().trimmed().mid(9); // after "HTTP/1.1 "
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            parsed.contentType = value;
        else if (name == "content-length")
            parsed.contentLength = value.toLongLong();
    }
    parsed.body = bytes.mid(headerEnd + 4);
    return parsed;
}

} // namespace brevito
