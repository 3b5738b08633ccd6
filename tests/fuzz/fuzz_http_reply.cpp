// An HTTP reply as any server may write it, read by the parser every HTTP exchange uses. The
// first byte picks the bounds: bits 0-2 the body bound (a table below), bit 3 a HEAD request,
// bit 4 a small header bound; the second seeds the splits; the rest is the reply, after which
// the server closes. The same bytes fed in one piece, byte by byte and in pieces of varied
// sizes must give the same reply: status, headers, ending and body (a body cut for passing
// its bound may stop at a different piece, one being the start of the other). Nothing may read
// outside the bytes; the body never passes its bound, nor the headers theirs, and a closed
// connection always ends the reply.
#include "platform/HttpReplyParser.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

constexpr qint64 kBodyBounds[] = {1 << 20, 0, 1, 5, 100, 4096, 16 << 20, std::numeric_limits<qint64>::max()};
constexpr qint64 kSmallHeaderBound = 200;

struct Reply {
    HttpReplyParser::Event end = HttpReplyParser::Event::NeedMore;
    HttpReplyParser::Failure failure = HttpReplyParser::Failure::None;
    QString error;
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

void check(bool holds) {
    if (!holds) __builtin_trap();
}

struct Bounds {
    qint64 body;
    bool noBody;
    qint64 header;
};

// Reads events until the parser needs more; false once the reply ended.
bool drain(HttpReplyParser& parser, const Bounds& bounds, Reply* reply, bool* sawHeaders) {
    for (;;) {
        QByteArray piece;
        const HttpReplyParser::Event e = parser.next(&piece);
        check(parser.headerBytes() <= bounds.header);
        check(parser.headers().size() <= HttpReplyParser::kMaxHeaderLines);
        check(parser.received() <= bounds.body);
        switch (e) {
        case HttpReplyParser::Event::NeedMore: return true;
        case HttpReplyParser::Event::Headers:
            check(!*sawHeaders && parser.status() >= 200);
            *sawHeaders = true;
            continue;
        case HttpReplyParser::Event::Body:
            check(*sawHeaders && !piece.isEmpty() && !bounds.noBody);
            reply->body += piece;
            check(parser.received() == reply->body.size());
            continue;
        case HttpReplyParser::Event::Done:
        case HttpReplyParser::Event::Failed:
            check((e == HttpReplyParser::Event::Done) == (parser.failure() == HttpReplyParser::Failure::None));
            check(e == HttpReplyParser::Event::Failed || *sawHeaders);
            reply->end = e;
            reply->failure = parser.failure();
            reply->error = parser.errorText();
            reply->status = parser.status();
            reply->reason = parser.reasonPhrase();
            reply->headers = parser.headers();
            // An ending stays, whatever comes after it.
            parser.feed("HTTP/1.1 200 OK\r\n\r\n");
            check(parser.next(&piece) == e && parser.next(&piece) == e);
            return false;
        }
    }
}

// `sizes` gives the length of each piece in turn (0: all that is left).
template <class NextSize> Reply read(const QByteArray& bytes, const Bounds& bounds, NextSize sizes) {
    HttpReplyParser parser(bounds.body, bounds.noBody, bounds.header);
    Reply reply;
    bool sawHeaders = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype n = sizes();
        const qsizetype take = n <= 0 ? bytes.size() - at : qMin(n, bytes.size() - at);
        parser.feed(bytes.mid(at, take));
        at += take;
        if (!drain(parser, bounds, &reply, &sawHeaders)) return reply;
    }
    parser.closed();
    check(!drain(parser, bounds, &reply, &sawHeaders));   // never waits once closed
    return reply;
}

void same(const Reply& a, const Reply& b) {
    check(a.end == b.end && a.failure == b.failure && a.error == b.error);
    check(a.status == b.status && a.reason == b.reason && a.headers == b.headers);
    if (a.failure == HttpReplyParser::Failure::TooLarge) {
        const qsizetype n = qMin(a.body.size(), b.body.size());
        check(a.body.left(n) == b.body.left(n));
    } else {
        check(a.body == b.body);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Bounds bounds{kBodyBounds[data[0] & 7], (data[0] & 8) != 0,
                        (data[0] & 16) ? kSmallHeaderBound : HttpReplyParser::kMaxHeaderBytes};
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, static_cast<qsizetype>(size - 2));
    const Reply whole = read(bytes, bounds, [] { return qsizetype(0); });
    same(whole, read(bytes, bounds, [] { return qsizetype(1); }));
    uint32_t state = data[1] * 2654435761u + 1;
    same(whole, read(bytes, bounds, [&state] {
        state = state * 1664525u + 1013904223u;
        return qsizetype(1 + (state >> 24) % 64);
    }));
    return 0;
}
