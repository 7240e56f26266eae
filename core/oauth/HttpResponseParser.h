#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace brevito {

// Reads an HTTP/1.1 answer as its bytes arrive: the status, the headers the
// program uses, and the body by its length, in chunks, or up to the close.
// Keeps no more of the body than the cap allows, and no head larger than
// `maximumHeadBytes`; interim (1xx) answers are skipped.
class HttpResponseParser {
public:
    static constexpr qsizetype maximumHeadBytes = 64 * 1024;

    enum class State {
        reading,
        // The whole answer has been read.
        done,
        // The body is longer than the cap: reading stops there.
        tooLarge,
        // The answer is not HTTP/1.x.
        notHttp,
        // An HTTP answer that breaks its own framing, or ends too soon; see problem().
        malformed,
    };

    // `bodyless`: the answer to a HEAD request, whose head announces a body that never comes.
    explicit HttpResponseParser(qint64 maximumBodyBytes, bool bodyless = false);

    // Takes the next bytes of the answer.
    State feed(QByteArrayView bytes);
    // The server closed the connection: ends a body that runs to the close.
    State finish();

    State state() const { return m_state; }
    int status() const { return m_status; }
    const QByteArray &body() const { return m_body; }
    const QByteArray &retryAfter() const { return m_retryAfter; }
    const QString &problem() const { return m_problem; }

private:
    enum class Phase { statusLine, headers, chunkSize, chunkData, chunkEnd, trailers, fixedBody, untilClose, finished };

    // Takes one line (without its line break) from the pending bytes, if a whole one is there.
    bool takeLine(QByteArray &line);
    void onStatusLine(const QByteArray &line);
    void onHeaderLine(const QByteArray &line);
    void onHeadEnd();
    void onChunkSize(const QByteArray &line);
    // Moves up to `count` pending bytes into the body.
    qint64 takeBody(qint64 count);
    void fail(const QString &problem);
    void finishWith(State state);

    qint64 m_maximumBodyBytes;
    bool m_bodyless;
    State m_state = State::reading;
    Phase m_phase = Phase::statusLine;
    QByteArray m_pending;
    qsizetype m_headBytes = 0;
    int m_status = 0;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    qint64 m_remaining = 0;
    QByteArray m_body;
    QByteArray m_retryAfter;
    QString m_problem;
};

} // namespace brevito
