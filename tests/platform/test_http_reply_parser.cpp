// The byte level of an HTTP reply without a socket: the numbers that frame it, its bounds at
// their very edge, and the same reply however its bytes are split.
#include "platform/HttpReplyParser.h"

#include <gtest/gtest.h>

namespace {

using Event = HttpReplyParser::Event;
using Failure = HttpReplyParser::Failure;

struct Parsed {
    Event end = Event::NeedMore;
    Failure failure = Failure::None;
    int status = 0;
    QByteArray body;
};

// Feeds `bytes` in pieces of `piece` bytes (0: in one), then the server closes.
Parsed parse(const QByteArray& bytes, qint64 maxBody = 1000, qsizetype piece = 0,
             qint64 maxHeader = HttpReplyParser::kMaxHeaderBytes) {
    HttpReplyParser parser(maxBody, false, maxHeader);
    Parsed parsed;
    auto drain = [&] {
        for (;;) {
            QByteArray bytes;
            const Event e = parser.next(&bytes);
            if (e == Event::Body) parsed.body += bytes;
            if (e == Event::Done || e == Event::Failed) parsed.end = e;
            if (e == Event::NeedMore || e == Event::Done || e == Event::Failed) return e == Event::NeedMore;
        }
    };
    for (qsizetype at = 0; at < bytes.size(); at += piece ? piece : bytes.size()) {
        parser.feed(bytes.mid(at, piece ? piece : bytes.size()));
        if (!drain()) break;
    }
    if (parsed.end == Event::NeedMore) {
        parser.closed();
        drain();
    }
    parsed.failure = parser.failure();
    parsed.status = parser.status();
    return parsed;
}

// A literal with the NULs inside it.
template <qsizetype N> QByteArray raw(const char (&text)[N]) { return QByteArray(text, N - 1); }
QByteArray chunked(const QByteArray& chunks) { return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks; }
QByteArray withLength(const QByteArray& lines, const QByteArray& body) { return "HTTP/1.1 200 OK\r\n" + lines + "\r\n" + body; }

}  // namespace

// Chunk sizes are hexadecimal digits, lengths and statuses decimal ones: nothing else frames a
// reply, so a sign, a 0x, a NUL and what follows it, or lengths that disagree make it malformed.
TEST(HttpReplyParser, NumbersThatFrameTheReply) {
    const struct {
        const char* what;
        QByteArray reply;
        Failure failure;
        QByteArray body;
    } cases[] = {
        {"chunk sizes in either case, zeros first, an extension", chunked("A\r\n0123456789\r\n0002;x=\"y\"\r\nab\r\n0\r\n\r\n"),
         Failure::None, "0123456789ab"},
        {"a space before the extension", chunked("3 ;x\r\nabc\r\n0\r\n\r\n"), Failure::None, "abc"},
        {"a chunk size with 0x", chunked("0x3\r\nabc\r\n0\r\n\r\n"), Failure::BadReply, {}},
        {"a chunk size with a sign", chunked("+3\r\nabc\r\n0\r\n\r\n"), Failure::BadReply, {}},
        {"a negative chunk size", chunked("-1\r\nabc\r\n0\r\n\r\n"), Failure::BadReply, {}},
        {"a chunk size cut by a NUL", chunked(raw("3\0zz\r\nabc\r\n0\r\n\r\n")), Failure::BadReply, {}},
        {"a chunk size past 64 bits", chunked("10000000000000000\r\nabc\r\n0\r\n\r\n"), Failure::BadReply, {}},
        {"no chunk size", chunked("\r\nabc\r\n0\r\n\r\n"), Failure::BadReply, {}},
        {"a length with a zero first", withLength("Content-Length: 05\r\n", "hello"), Failure::None, "hello"},
        {"the same length twice", withLength("Content-Length: 5\r\nContent-Length: 5\r\n", "hello"), Failure::None, "hello"},
        {"two lengths that differ", withLength("Content-Length: 5\r\nContent-Length: 3\r\n", "hello"), Failure::BadReply, {}},
        {"a length with a sign", withLength("Content-Length: +5\r\n", "hello"), Failure::BadReply, {}},
        {"a length cut by a NUL", withLength(raw("Content-Length: 5\0 9\r\n"), "hello"), Failure::BadReply, {}},
        {"an empty length", withLength("Content-Length:\r\n", "hello"), Failure::BadReply, {}},
        {"a length past 64 bits", withLength("Content-Length: 99999999999999999999\r\n", "hello"), Failure::BadReply, {}},
        {"a status with a sign", "HTTP/1.1 +200 OK\r\n\r\nx", Failure::BadReply, {}},
        {"a status of four digits", "HTTP/1.1 0200 OK\r\n\r\nx", Failure::BadReply, {}},
        {"a status below 100", "HTTP/1.1 099 OK\r\n\r\nx", Failure::BadReply, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed parsed = parse(c.reply);
        EXPECT_EQ(parsed.failure, c.failure);
        if (c.failure == Failure::None) {
            EXPECT_EQ(parsed.end, Event::Done);
            EXPECT_EQ(parsed.body, c.body);
        }
    }
}

// Each bound holds at its edge: the headers up to and including the blank line that ends them
// (17 + 6 + 2 bytes here), the body whatever its framing.
TEST(HttpReplyParser, BoundsAtTheirEdge) {
    const QByteArray head = "HTTP/1.1 200 OK\r\nA: b\r\n\r\n";
    EXPECT_EQ(parse(head, 1000, 0, 25).failure, Failure::None);
    EXPECT_EQ(parse(head, 1000, 0, 24).failure, Failure::TooLarge);
    EXPECT_EQ(parse(head, 1000, 1, 24).failure, Failure::TooLarge);

    const QByteArray five = "hello";
    const QByteArray replies[] = {withLength("Content-Length: 5\r\n", five), chunked("2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n"),
                                  withLength({}, five)};
    for (const QByteArray& reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        for (const qsizetype piece : {0, 1}) {
            const Parsed fits = parse(reply, 5, piece);
            EXPECT_EQ(fits.failure, Failure::None);
            EXPECT_EQ(fits.body, five);
            EXPECT_EQ(parse(reply, 4, piece).failure, Failure::TooLarge);
        }
    }
}

// The server's close ends every reply: a body until close is complete, anything else is cut.
TEST(HttpReplyParser, TheCloseEndsTheReply) {
    const struct {
        QByteArray reply;
        Failure failure;
    } cases[] = {
        {"", Failure::Closed},
        {"HTTP/1.1 200 OK\r\nContent-Le", Failure::Closed},
        {"HTTP/1.1 100 Continue\r\n\r\n", Failure::Closed},
        {"HTTP/1.1 200 OK\r\n\r\n", Failure::None},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nab", Failure::Closed},
        {chunked("3\r\nabc\r\n"), Failure::Closed},
        {chunked("3\r\nabc\r\n0\r\nT: 1\r\n"), Failure::Closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        const Parsed parsed = parse(c.reply);
        EXPECT_EQ(parsed.failure, c.failure);
        EXPECT_EQ(parsed.end, c.failure == Failure::None ? Event::Done : Event::Failed);
    }
}

// One piece, single bytes and pieces of three give the same reply.
TEST(HttpReplyParser, TheSameReplyHoweverSplit) {
    const QByteArray replies[] = {
        withLength("Content-Length: 5\r\n", "hello and more"),
        chunked("3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n"),
        "\r\nHTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\n\r\nthe rest",
        "HTTP/1.1 200 OK\r\n" + QByteArray("X: y\r\n").repeated(200) + "\r\n",
        chunked(QByteArray(2000, '1')),
        chunked("3\r\nabcX\r\n0\r\n\r\n"),
    };
    for (const QByteArray& reply : replies) {
        SCOPED_TRACE(reply.left(60).toStdString());
        const Parsed whole = parse(reply);
        for (const qsizetype piece : {1, 3}) {
            const Parsed split = parse(reply, 1000, piece);
            EXPECT_EQ(split.end, whole.end);
            EXPECT_EQ(split.failure, whole.failure);
            EXPECT_EQ(split.status, whole.status);
            EXPECT_EQ(split.body, whole.body);
        }
    }
}
