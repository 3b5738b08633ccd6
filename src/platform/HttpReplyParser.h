#pragma once
// The bytes of one HTTP/1.x reply, read without a socket: fed what arrived, it reads the status
// line and headers (interim 1xx replies passed over), takes the body's framing from them (none,
// a length, chunks with their extensions and trailers, or until the server closes) and hands
// the body over in pieces. Every part is bounded as it arrives: the status lines, headers and
// trailers together kMaxHeaderBytes and kMaxHeaderLines, a chunk-size line kMaxChunkLineBytes,
// the body maxBodyBytes whatever its framing (a length above it is refused at the headers).
// The numbers that frame it are digits and nothing else: a status of three, a chunk size in
// hexadecimal (blanks around it allowed), a length in decimal (lengths given more than once
// must agree).
// The header bound may be given smaller (the fuzz target does, to reach it with short input).
// The same bytes give the same reply however they are split.
//
// Use: feed() what arrived and call next() until it says NeedMore; after Headers, the owner may
// stop (a redirect it follows) or go on for the body. closed() says the server closed, after
// which next() ends in Done (a reply until close) or Failed. Done and Failed stay.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class HttpReplyParser {
public:
    static constexpr qint64 kMaxHeaderBytes = 64 * 1024;
    static constexpr int kMaxHeaderLines = 128;
    static constexpr qint64 kMaxChunkLineBytes = 1024;

    enum class Event {
        NeedMore,   // every byte fed is used; feed more, or say closed()
        Headers,    // the final reply's headers are complete
        Body,       // the next piece of the body
        Done,
        Failed,
    };
    enum class Failure {
        None,
        Closed,     // the server closed before the reply was complete
        TooLarge,   // the body passed maxBodyBytes, or the headers their bounds
        BadReply,   // not HTTP, or malformed framing
    };

    // `noBody`: the reply to a HEAD request, whose headers are all there is.
    explicit HttpReplyParser(qint64 maxBodyBytes = 1 << 20, bool noBody = false, qint64 maxHeaderBytes = kMaxHeaderBytes);

    void feed(const QByteArray& bytes);
    void closed() { m_closed = true; }
    // The next event; `body` receives the piece of a Body event.
    Event next(QByteArray* body);

    [[nodiscard]] int status() const { return m_status; }   // 0 until a status line arrived
    [[nodiscard]] const QByteArray& reasonPhrase() const { return m_reason; }
    [[nodiscard]] const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    // The last value of the header (names compare without case); empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray& name) const { return lastHeader(m_headers, name); }
    // The same in any list of headers.
    [[nodiscard]] static QByteArray lastHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name);
    // Past the final headers: what arrives now is body.
    [[nodiscard]] bool inBody() const { return m_stage > Stage::Headers && m_stage < Stage::Done; }
    [[nodiscard]] qint64 received() const { return m_received; }       // body bytes handed over
    [[nodiscard]] qint64 headerBytes() const { return m_headerBytes; }   // status lines, headers, trailers
    [[nodiscard]] Failure failure() const { return m_failure; }
    [[nodiscard]] const QString& errorText() const { return m_errorText; }

private:
    enum class Stage { Status, Headers, Framing, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };
    enum class Framing { Length, Chunked, UntilClose };

    // The next line without its line end; false when it is not all there yet or it passes
    // `bound` (then the reply has failed).
    bool takeLine(QByteArray* line, qint64 bound);
    Event statusLine(const QByteArray& line);
    Event headerLine(const QByteArray& line);
    Event framing();
    Event chunkSize(const QByteArray& line);
    Event bodyPiece(QByteArray* body);
    Event needMore();
    Event done();
    Event fail(Failure failure, const QString& text);

    qint64 m_maxBodyBytes;
    bool m_noBody;
    qint64 m_maxHeaderBytes;
    QByteArray m_in;
    qsizetype m_at = 0;        // bytes of m_in already read
    qsizetype m_scanned = 0;   // bytes of m_in known to hold no line end
    bool m_closed = false;
    Stage m_stage = Stage::Status;
    Framing m_framing = Framing::UntilClose;
    qint64 m_headerBytes = 0;
    int m_headerLines = 0;
    qint64 m_left = 0;   // of the length or the chunk
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_received = 0;
    Failure m_failure = Failure::None;
    QString m_errorText;
};
