// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// How much memory one HTTP exchange can be made to hold by a server whose
// chunked body never ends, served from a thread of its own as fast as the
// loopback carries it. Prints the process's peak resident memory before and
// after the exchange, and how much the server got written.
#include "core/oauth/HttpClient.h"
#include "platform/linux/SystemClock.h"
#include "tests/support/FloodingHttpServer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTextStream>

using namespace brevito;

namespace {

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    FloodingHttpServer server;
    QTextStream out(stdout);
    const qint64 before = peakResidentKiB();
    SystemClock clock;
    HttpClient http;
    const HttpResponse response = QCoro::waitFor(http.send(QNetworkRequest(server.url()), "GET", {}, {}, clock, 15));
    const qint64 after = peakResidentKiB();
    out << "endless chunked body: status " << response.status
        << ", too large: " << (response.bodyTooLarge ? "yes" : "no") << "; peak resident " << before / 1024
        << " MiB before, " << after / 1024 << " MiB after; the server wrote " << server.bytesWritten() / 1024 / 1024
        << " MiB (cap " << HttpClient::maximumBodyBytes / 1024 / 1024 << " MiB)\n";
    return 0;
}
