// What a server answers, cut anywhere: read whole or in two pieces, it must
// read the same, never keep more body than the cap, and end when closed.
#include "core/oauth/HttpResponseParser.h"
#include "fuzz/FuzzSupport.h"

using namespace brevito;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    constexpr qint64 cap = 4096;
    const QByteArray answer = fuzz::bytes(data + 1, size - 1);
    const qsizetype cut = qsizetype(data[0]) * answer.size() / 256;

    HttpResponseParser whole(cap);
    whole.feed(answer);
    whole.finish();
    HttpResponseParser pieces(cap);
    pieces.feed(QByteArrayView(answer).first(cut));
    pieces.feed(QByteArrayView(answer).sliced(cut));
    pieces.finish();

    fuzz::require(whole.state() != HttpResponseParser::State::reading);
    fuzz::require(whole.state() == pieces.state() && whole.status() == pieces.status()
                  && whole.body() == pieces.body() && whole.retryAfter() == pieces.retryAfter());
    fuzz::require(whole.body().size() <= cap);
    fuzz::require(whole.state() != HttpResponseParser::State::done || whole.status() >= 200);
    return 0;
}
