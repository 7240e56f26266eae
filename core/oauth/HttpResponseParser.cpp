/*
 * Parses an HTTP/1.x answer piece by piece, however the network splits it. feed() collects bytes
 * in a pending buffer and runs a phase machine over them: status line, headers, then a body that
 * is chunked, of fixed length or lasting until the connection closes. The state stays at reading
 * until finishWith() settles it, and after that further input is ignored. The owner must call
 * finish() when the server closes, since only then can a body without a stated length be complete.
 * Head and body sizes are both capped along the way.
 */
#include "core/oauth/HttpResponseParser.h"

#include <QList>

#include <charconv>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// A chunk-size line is a few hex digits and perhaps extensions; anything longer is not one.
constexpr qsizetype longestChunkSizeLine = 1024;

// Accepts only text that is a number from end to end and not negative, so "12x", "+5", "-1", an
// empty text and a value too large for 64 bits all give nothing.
std::optional<qint64> number(QByteArrayView text, int base)
{
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value, base);
    if (text.isEmpty() || error != std::errc() || end != text.end() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

HttpResponseParser::HttpResponseParser(qint64 maximumBodyBytes, bool bodyless)
    : m_maximumBodyBytes(maximumBodyBytes), m_bodyless(bodyless)
{
}

HttpResponseParser::State HttpResponseParser::feed(QByteArrayView bytes)
{
    if (m_state != State::reading)
        return m_state;
    m_pending.append(bytes);
    QByteArray line;
    while (m_state == State::reading && !m_pending.isEmpty()) {
        switch (m_phase) {
        case Phase::statusLine:
        case Phase::headers:
            // A false result means either that the line is still incomplete or that it broke a
            // limit; the returned state tells the two apart. An incomplete line stays pending for
            // the next call.
            if (!takeLine(line))
                return m_state;
            m_phase == Phase::statusLine ? onStatusLine(line) : onHeaderLine(line);
            break;
        case Phase::chunkSize:
            if (!takeLine(line))
                return m_state;
            onChunkSize(line);
            break;
        case Phase::chunkData:
            // A chunk may span several calls: with size 5, feeding "hel" leaves 2 to go, and "lo"
            // then completes it. The line break after the data is checked in the next phase.
            m_remaining -= takeBody(m_remaining);
            if (m_remaining == 0 && m_state == State::reading)
                m_phase = Phase::chunkEnd;
            break;
        case Phase::chunkEnd:
            if (!takeLine(line))
                return m_state;
            if (!line.isEmpty())
                fail(u"a chunk of the answer is longer than it said"_s);
            m_phase = Phase::chunkSize;
            break;
        case Phase::trailers:
            if (!takeLine(line))
                return m_state;
            if (line.isEmpty())
                finishWith(State::done);
            break;
        case Phase::fixedBody:
            m_remaining -= takeBody(m_remaining);
            if (m_remaining == 0 && m_state == State::reading)
                finishWith(State::done);
            break;
        case Phase::untilClose:
            takeBody(m_pending.size());
            break;
        case Phase::finished:
            // Bytes after a complete answer are not part of it.
            m_pending.clear();
            break;
        }
    }
    return m_state;
}

HttpResponseParser::State HttpResponseParser::finish()
{
    if (m_state != State::reading)
        return m_state;
    // Only a body with no stated length may end with the connection. Closing after 3 of 10
    // promised bytes is an error, not a short answer.
    if (m_phase == Phase::untilClose)
        finishWith(State::done);
    else
        fail(m_phase == Phase::statusLine && m_headBytes == 0 && m_pending.isEmpty()
                 ? u"the server closed the connection without answering"_s
                 : u"the server closed the connection in the middle of its answer"_s);
    return m_state;
}

bool HttpResponseParser::takeLine(QByteArray &line)
{
    const bool inHead = m_phase == Phase::statusLine || m_phase == Phase::headers || m_phase == Phase::trailers;
    // Status line, headers and trailers share one budget, which interim answers use up too because
    // it is not reset for them. Chunk size lines each have their own limit.
    const qsizetype limit = inHead ? maximumHeadBytes - m_headBytes : longestChunkSizeLine;
    const qsizetype end = m_pending.indexOf('\n');
    // An unfinished line counts with all its pending bytes, so a server that never sends a line
    // break cannot make the buffer grow without end.
    if ((end < 0 ? m_pending.size() : end + 1) > limit) {
        fail(inHead ? u"the answer's headers are too large"_s : u"a chunk size line is too long"_s);
        return false;
    }
    if (end < 0)
        return false;
    if (inHead)
        m_headBytes += end + 1;
    line = m_pending.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    m_pending.remove(0, end + 1);
    return true;
}

void HttpResponseParser::onStatusLine(const QByteArray &line)
{
    // "HTTP/1.1 200 OK": a version, a three-digit status, and a reason that may be empty.
    const QList<QByteArray> parts = line.split(' ');
    // The reason is not needed: "HTTP/1.1 200" gives 200. A code such as "20" or "2000" counts as
    // 0 and so as no HTTP answer.
    const qint64 status = parts.size() >= 2 && parts[1].size() == 3 ? number(parts[1], 10).value_or(0) : 0;
    if (!line.startsWith("HTTP/1.") || status < 100) {
        m_problem = u"the server's answer is not HTTP"_s;
        finishWith(State::notHttp);
        return;
    }
    m_status = int(status);
    m_phase = Phase::headers;
}

void HttpResponseParser::onHeaderLine(const QByteArray &line)
{
    if (line.isEmpty()) {
        onHeadEnd();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
        fail(u"the answer has a malformed header"_s);
        return;
    }
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length") {
        const auto length = number(value, 10);
        // A repeated length is accepted if it is the same; two different ones would leave the end
        // of the body in doubt. A negative stored length means that none was seen yet.
        if (!length || (m_contentLength >= 0 && *length != m_contentLength)) {
            fail(u"the answer's length is malformed"_s);
            return;
        }
        m_contentLength = *length;
    } else if (name == "transfer-encoding") {
        // Only the last coding listed shows how the body is framed, so "gzip, chunked" is chunked.
        m_chunked = value.toLower().split(',').last().trimmed() == "chunked";
    } else if (name == "retry-after") {
        m_retryAfter = value;
    }
}

void HttpResponseParser::onHeadEnd()
{
    if (m_status < 200) {
        // An interim answer; the real one follows.
        m_status = 0;
        // Nothing may carry over from the interim answer; a leftover length, for one, would clash
        // with that of the real answer.
        m_contentLength = -1;
        m_chunked = false;
        m_retryAfter.clear();
        m_phase = Phase::statusLine;
        return;
    }
    // These answers have no body even if their headers state a length, so waiting for one would
    // hang until the connection closes. Below, chunked framing takes precedence over a stated
    // length.
    if (m_bodyless || m_status == 204 || m_status == 304) {
        finishWith(State::done);
    } else if (m_chunked) {
        m_phase = Phase::chunkSize;
    } else if (m_contentLength > m_maximumBodyBytes) {
        // A stated length over the cap ends the exchange before any body is taken; one equal to
        // the cap is accepted.
        finishWith(State::tooLarge);
    } else if (m_contentLength >= 0) {
        m_remaining = m_contentLength;
        m_phase = Phase::fixedBody;
        // An empty body has to finish here, because feed() leaves its loop once no bytes are
        // pending and would otherwise wait for more.
        if (m_remaining == 0)
            finishWith(State::done);
    } else {
        m_phase = Phase::untilClose;
    }
}

void HttpResponseParser::onChunkSize(const QByteArray &line)
{
    const qsizetype extension = line.indexOf(';');
    // Sizes are hexadecimal and extensions are ignored: "1a;x=y" means 26 bytes. A size of 0 marks
    // the last chunk, after which trailers run up to an empty line.
    const auto size = number(line.left(extension < 0 ? line.size() : extension).trimmed(), 16);
    if (!size) {
        fail(u"a chunk of the answer has a malformed size"_s);
        return;
    }
    if (*size == 0) {
        m_phase = Phase::trailers;
        return;
    }
    m_remaining = *size;
    m_phase = Phase::chunkData;
}

qint64 HttpResponseParser::takeBody(qint64 count)
{
    const qint64 taken = std::min<qint64>(count, m_pending.size());
    // Checked before appending, so the stored body never exceeds the cap, even when chunks or an
    // open-ended body gave no total in advance.
    if (m_body.size() + taken > m_maximumBodyBytes) {
        finishWith(State::tooLarge);
        return 0;
    }
    m_body.append(m_pending.constData(), taken);
    m_pending.remove(0, taken);
    return taken;
}

void HttpResponseParser::fail(const QString &problem)
{
    m_problem = problem;
    finishWith(State::malformed);
}

void HttpResponseParser::finishWith(State state)
{
    m_state = state;
    m_phase = Phase::finished;
    m_pending.clear();
    if (state == State::tooLarge)
        m_body.clear();
}

} // namespace brevito
