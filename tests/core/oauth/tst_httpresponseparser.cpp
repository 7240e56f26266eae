// Answers as servers send them, and as hostile or broken ones do; each is read
// whole and byte by byte, which must come to the same.
#include "core/oauth/HttpResponseParser.h"

#include <QTest>

using namespace brevito;
using State = HttpResponseParser::State;

// Lets State be used as a column type in the test table. The macro has to stand at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(HttpResponseParser::State)

namespace {

// Small enough for the rows to reach it exactly and pass it by one byte: 16 bytes are allowed, 17
// are too many.
constexpr qint64 cap = 16;

struct Read {
    State state;
    int status;
    QByteArray body;
    QByteArray retryAfter;
};

// finish() tells the parser that the server has closed the connection. A body without a length is
// complete only then, so the same bytes can end as done or stay in reading, depending on closed.
Read readWhole(const QByteArray &answer, bool closed, bool bodyless)
{
    HttpResponseParser parser(cap, bodyless);
    parser.feed(answer);
    if (closed)
        parser.finish();
    return {parser.state(), parser.status(), parser.body(), parser.retryAfter()};
}

// Puts a break between any two bytes, so line ends, chunk sizes and header names all arrive split.
// The view points at the loop's own variable, so the parser must take what it needs before feed()
// returns.
Read readByteByByte(const QByteArray &answer, bool closed, bool bodyless)
{
    HttpResponseParser parser(cap, bodyless);
    for (const char byte : answer)
        parser.feed(QByteArrayView(&byte, 1));
    if (closed)
        parser.finish();
    return {parser.state(), parser.status(), parser.body(), parser.retryAfter()};
}

} // namespace

class HttpResponseParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("bodyless");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}extra") << false << false
                                << State::done << 200 << QByteArray("{}");
        QTest::newRow("chunks, extensions, trailers")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3;a=b\r\n{\"a\r\n2\r\n\":\r\n"
                          "0\r\nX-Trailer: 1\r\n\r\n")
            << false << false << State::done << 200 << QByteArray("{\"a\":");
        // Lines may end in a bare line feed. With neither a length nor chunks, the body runs until
        // the close.
        QTest::newRow("up to the close") << QByteArray("HTTP/1.0 200 OK\nRetry-After: 7\n\nall of it") << true << false
                                         << State::done << 200 << QByteArray("all of it");
        QTest::newRow("still open") << QByteArray("HTTP/1.0 200 OK\r\n\r\nsome") << false << false << State::reading
                                    << 200 << QByteArray("some");
        // The interim answer's head is read and discarded, and parsing starts afresh, so the
        // status is 201 and not 100.
        QTest::newRow("interim answer first")
            << QByteArray("HTTP/1.1 100 Continue\r\nRetry-After: 9\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx")
            << false << false << State::done << 201 << QByteArray("x");
        // A 204 has no body whatever its length says. Waiting for the 5 bytes would hang until the
        // time limit.
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n") << false
                                    << false << State::done << 204 << QByteArray();
        QTest::newRow("answer to HEAD") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n") << false << true
                                        << State::done << 200 << QByteArray();
        // The announced length of 17 is enough to refuse the answer, before any of the body has
        // come.
        QTest::newRow("length past the cap") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n") << false
                                             << false << State::tooLarge << 200 << QByteArray();
        // Chunk sizes are hexadecimal: 10 means 16 bytes, which just fills the cap, and the next
        // chunk would make 17. The 16 bytes already taken are dropped, so the body is empty.
        QTest::newRow("chunks past the cap")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n1\r\nx")
            << false << false << State::tooLarge << 200 << QByteArray();
        QTest::newRow("close past the cap") << QByteArray("HTTP/1.1 200 OK\r\n\r\n0123456789abcdefg") << false << false
                                            << State::tooLarge << 200 << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << false << false << State::notHttp << 0
                                  << QByteArray();
        QTest::newRow("status not three digits") << QByteArray("HTTP/1.1 2000 OK\r\n") << false << false
                                                 << State::notHttp << 0 << QByteArray();
        QTest::newRow("closed before answering") << QByteArray() << true << false << State::malformed << 0
                                                 << QByteArray();
        // Only 4 of 9 bytes came. Unlike an answer that is too large, a malformed one keeps the
        // part of its body that was read.
        QTest::newRow("closed inside the body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf") << true
                                                << false << State::malformed << 200 << QByteArray("half");
        QTest::newRow("chunk size not hex") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                            << false << false << State::malformed << 200 << QByteArray();
        // Number parsing that takes a sign would accept this as -1, so a size has to be refused
        // unless it is made of hex digits.
        QTest::newRow("negative chunk size")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n") << false << false
            << State::malformed << 200 << QByteArray();
        // After the one announced byte a line end is due, but b comes. The a before it has already
        // been added to the body.
        QTest::newRow("chunk longer than it said")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n") << false << false
            << State::malformed << 200 << QByteArray("a");
        QTest::newRow("two lengths") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
                                     << false << false << State::malformed << 200 << QByteArray();
        // Twenty nines exceed what 64 bits can hold. The length is refused as unreadable, not
        // taken as a large number, so the state is malformed and not tooLarge.
        QTest::newRow("length overflows") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n")
                                          << false << false << State::malformed << 200 << QByteArray();
        QTest::newRow("header without a colon") << QByteArray("HTTP/1.1 200 OK\r\nnonsense\r\n\r\n") << false << false
                                                << State::malformed << 200 << QByteArray();
        // The line never ends, so the parser must give up on the number of bytes held. The first
        // line and the header's name take the head past maximumHeadBytes.
        QTest::newRow("endless header") << QByteArray("HTTP/1.1 200 OK\r\nX: ")
                + QByteArray(HttpResponseParser::maximumHeadBytes, 'a')
                                        << false << false << State::malformed << 200 << QByteArray();
        QTest::newRow("endless chunk size line")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1") + QByteArray(2000, ' ') << false
            << false << State::malformed << 200 << QByteArray();
    }

    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closed);
        QFETCH(bool, bodyless);
        const Read whole = readWhole(answer, closed, bodyless);
        QTEST(whole.state, "state");
        QTEST(whole.status, "status");
        QTEST(whole.body, "body");
        // Compared with the whole read and not with the table, which also covers retryAfter, a
        // field that has no column.
        const Read bytes = readByteByByte(answer, closed, bodyless);
        QCOMPARE(bytes.state, whole.state);
        QCOMPARE(bytes.status, whole.status);
        QCOMPARE(bytes.body, whole.body);
        QCOMPARE(bytes.retryAfter, whole.retryAfter);
    }

    void retryAfterComesFromTheFinalAnswer()
    {
        // The 9 of the interim answer must not carry over. The final header is found despite its
        // lower-case name, and the spaces around 30 are trimmed.
        const Read read = readWhole("HTTP/1.1 100 Continue\r\nRetry-After: 9\r\n\r\n"
                                    "HTTP/1.1 429 Too Many Requests\r\nretry-after:  30 \r\nContent-Length: 0\r\n\r\n",
                                    false, false);
        QCOMPARE(read.status, 429);
        QCOMPARE(read.retryAfter, QByteArray("30"));
    }
};

QTEST_GUILESS_MAIN(HttpResponseParserTest)
#include "tst_httpresponseparser.moc"
