/*
 * Parses an HTTP/1.1 reply incrementally from whatever bytes are fed to it. Fed bytes go into
 * m_in; m_at marks how far they were consumed and m_scanned how far a newline was looked for, so a
 * line arriving in pieces is not searched again from its start. Each next call advances the stages
 * from status line and headers through the framing choice to the body (by length, chunks or until
 * close) and returns one event. A failure or the end moves to Done and clears the buffer; from
 * then on next keeps returning the same Done or Failed.
 */
#include "platform/HttpReplyParser.h"

#include <limits>
#include <optional>
#include <utility>

namespace {

// Digits of `base` and nothing else: no sign, prefix or space; none past qint64.
std::optional<qint64> number(QByteArrayView digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    qint64 n = 0;
    for (const char c : digits) {
        // d starts at base so a character that is no digit is rejected: in base 10 'a' gives 10 ≥
        // 10, and hex letters pass only in base 16.
        int d = base;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // n·base + d ≤ max exactly when n ≤ (max − d)/base, checked before multiplying:
        // "9223372036854775808" fails at its last digit.
        if (d >= base || n > (std::numeric_limits<qint64>::max() - d) / base) return std::nullopt;
        n = n * base + d;
    }
    return n;
}

}  // namespace

HttpReplyParser::HttpReplyParser(qint64 maxBodyBytes, bool noBody, qint64 maxHeaderBytes)
    : m_maxBodyBytes(maxBodyBytes), m_noBody(noBody), m_maxHeaderBytes(maxHeaderBytes) {}

QByteArray HttpReplyParser::lastHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    // Searched from the end so a repeated header's last value wins.
    for (auto it = headers.crbegin(); it != headers.crend(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) return it->second;
    return {};
}

void HttpReplyParser::feed(const QByteArray& bytes) {
    // After Done every feed is ignored; an empty feed does not compact either.
    if (m_stage == Stage::Done || bytes.isEmpty()) return;
    // Consumed bytes are dropped in one shift per feed rather than one per line, and m_scanned
    // moves with them.
    if (m_at > 0) {   // what was read goes, once per feed
        m_in.remove(0, m_at);
        m_scanned = qMax<qsizetype>(0, m_scanned - m_at);
        m_at = 0;
    }
    m_in += bytes;
}

HttpReplyParser::Event HttpReplyParser::next(QByteArray* body) {
    QByteArray line;
    for (;;) {
        switch (m_stage) {
        case Stage::Status:
            // The bound shrinks by the header bytes already taken, so the status line, all headers
            // and any interim replies share one budget of m_maxHeaderBytes.
            if (!takeLine(&line, m_maxHeaderBytes - m_headerBytes)) return needMore();
            if (line.isEmpty()) continue;   // blank lines before a status line are tolerated
            if (const Event e = statusLine(line); e != Event::NeedMore) return e;
            continue;
        case Stage::Headers:
        case Stage::Trailers:
            if (!takeLine(&line, m_maxHeaderBytes - m_headerBytes)) return needMore();
            if (const Event e = headerLine(line); e != Event::NeedMore) return e;
            continue;
        case Stage::Framing:
            if (const Event e = framing(); e != Event::NeedMore) return e;
            continue;
        case Stage::ChunkSize:
            // Chunk-size lines have their own bound and do not draw on the header budget.
            if (!takeLine(&line, kMaxChunkLineBytes)) return needMore();
            if (const Event e = chunkSize(line); e != Event::NeedMore) return e;
            continue;
        case Stage::ChunkEnd:
            if (!takeLine(&line, kMaxChunkLineBytes)) return needMore();
            // Chunk data must be followed by an empty line (CRLF or bare LF).
            if (!line.isEmpty()) return fail(Failure::BadReply, QStringLiteral("malformed chunk"));
            m_stage = Stage::ChunkSize;
            continue;
        case Stage::Body:
        case Stage::ChunkData: return bodyPiece(body);
        case Stage::Done: return m_failure == Failure::None ? Event::Done : Event::Failed;
        }
    }
}

bool HttpReplyParser::takeLine(QByteArray* line, qint64 bound) {
    const qsizetype at = m_in.indexOf('\n', qMax(m_at, m_scanned));
    m_scanned = at < 0 ? m_in.size() : at + 1;
    const bool header = m_stage == Stage::Status || m_stage == Stage::Headers || m_stage == Stage::Trailers;
    const qint64 length = m_scanned - m_at;
    // The length includes the newline and also counts a line still without one, so with a bound of
    // 100 a 101-byte unfinished line fails before its newline arrives.
    if (length > bound) {
        // fail has already moved to Done, so the caller's needMore returns Failed.
        if (header) fail(Failure::TooLarge, QStringLiteral("reply headers larger than %1 bytes").arg(m_maxHeaderBytes));
        else fail(Failure::BadReply, QStringLiteral("malformed chunk"));
        return false;
    }
    if (at < 0) return false;
    *line = m_in.mid(m_at, at - m_at);
    if (line->endsWith('\r')) line->chop(1);
    m_at = at + 1;
    if (header) m_headerBytes += length;
    return true;
}

HttpReplyParser::Event HttpReplyParser::statusLine(const QByteArray& line) {
    const QList<QByteArray> parts = line.split(' ');
    // The status must be exactly three digits: "HTTP/1.1 200 OK" gives 200, "HTTP/1.1 2000" gives
    // 0 and is rejected, as is "099".
    const qint64 status = parts.size() >= 2 && parts.at(1).size() == 3 ? number(parts.at(1), 10).value_or(0) : 0;
    if (!line.startsWith("HTTP/1.") || status < 100) return fail(Failure::BadReply, QStringLiteral("not an HTTP reply"));
    m_status = int(status);
    // The reason is the rest of the line after the second space, inner spaces kept: "HTTP/1.1 404
    // Not  Found" gives "Not  Found".
    m_reason = parts.size() > 2 ? line.mid(parts.at(0).size() + parts.at(1).size() + 2) : QByteArray();
    m_stage = Stage::Headers;
    return Event::NeedMore;
}

HttpReplyParser::Event HttpReplyParser::headerLine(const QByteArray& line) {
    if (line.isEmpty()) {
        if (m_stage == Stage::Trailers) return done();
        // The headers of a 1xx reply are dropped, but its header bytes and lines stay counted
        // against the bounds.
        if (m_status < 200) {   // an interim reply: the real one follows
            m_stage = Stage::Status;
            m_headers.clear();
            return Event::NeedMore;
        }
        m_stage = Stage::Framing;
        return Event::Headers;
    }
    // Trailer lines count toward kMaxHeaderLines as well.
    if (++m_headerLines > kMaxHeaderLines)
        return fail(Failure::TooLarge, QStringLiteral("more than %1 reply headers").arg(kMaxHeaderLines));
    const qsizetype colon = line.indexOf(':');
    // Continuation lines starting with a space or tab and lines without a name before the colon
    // are rejected.
    if (colon <= 0 || line.at(0) == ' ' || line.at(0) == '\t')
        return fail(Failure::BadReply, QStringLiteral("malformed reply header"));
    // Trailers are checked but not kept.
    if (m_stage == Stage::Headers) m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return Event::NeedMore;
}

HttpReplyParser::Event HttpReplyParser::framing() {
    // HEAD replies, 204 and 304 have no body whatever their headers announce.
    if (m_noBody || m_status == 204 || m_status == 304) return done();
    // Chunked framing takes precedence over any Content-Length.
    if (header("transfer-encoding").toLower().contains("chunked")) {
        m_framing = Framing::Chunked;
        m_stage = Stage::ChunkSize;
        return Event::NeedMore;
    }
    std::optional<qint64> length;   // every length given must be the same number
    for (const auto& [name, value] : std::as_const(m_headers)) {
        if (name.compare("content-length", Qt::CaseInsensitive) != 0) continue;
        const std::optional<qint64> n = number(value, 10);
        // Two Content-Length headers of 5 pass; 5 and 6, or a value with a sign or spaces, fail.
        if (!n || (length && *length != *n)) return fail(Failure::BadReply, QStringLiteral("malformed reply length"));
        length = n;
    }
    if (!length) {
        m_framing = Framing::UntilClose;
        m_stage = Stage::Body;
        return Event::NeedMore;
    }
    const qint64 n = *length;
    // A declared length over the limit fails before any body byte is handed out.
    if (n > m_maxBodyBytes) return fail(Failure::TooLarge, QStringLiteral("reply larger than %1 bytes").arg(m_maxBodyBytes));
    if (n == 0) return done();
    m_framing = Framing::Length;
    m_left = n;
    m_stage = Stage::Body;
    return Event::NeedMore;
}

HttpReplyParser::Event HttpReplyParser::chunkSize(const QByteArray& line) {
    const qsizetype extension = line.indexOf(';');
    // The size is hex and any extension after ';' is ignored: "1a;x=y" gives 26.
    const std::optional<qint64> size = number((extension < 0 ? line : line.left(extension)).trimmed(), 16);
    if (!size) return fail(Failure::BadReply, QStringLiteral("malformed chunk"));
    // A zero-size chunk ends the data; the trailers and their blank line follow, and headerLine
    // then ends the reply.
    if (*size == 0) {
        m_stage = Stage::Trailers;
    } else {
        m_left = *size;
        m_stage = Stage::ChunkData;
    }
    return Event::NeedMore;
}

HttpReplyParser::Event HttpReplyParser::bodyPiece(QByteArray* body) {
    const qsizetype available = m_in.size() - m_at;
    // With nothing buffered, needMore decides: wait, or finish a body framed by the close.
    if (available == 0) return needMore();
    const bool counted = m_stage == Stage::ChunkData || m_framing == Framing::Length;
    // A counted body takes at most what is left of the chunk or length; a body framed by the close
    // takes everything buffered.
    const qsizetype take = counted ? qsizetype(qMin<qint64>(m_left, available)) : available;
    // m_received adds up every piece across all chunks: with a 1 MiB limit, a 600 KiB chunk passes
    // and the first piece of the next 500 KiB chunk that would cross the limit fails.
    if (m_received + take > m_maxBodyBytes)
        return fail(Failure::TooLarge, QStringLiteral("reply larger than %1 bytes").arg(m_maxBodyBytes));
    // When the whole buffer is body, it is handed over without a copy and the buffer restarts
    // empty.
    if (m_at == 0 && take == m_in.size()) {
        *body = std::exchange(m_in, {});
        m_scanned = 0;
    } else {
        *body = m_in.mid(m_at, take);
        m_at += take;
    }
    m_received += take;
    // The end of a chunk waits for its line end in ChunkEnd; a length-framed body goes straight to
    // Done.
    if (counted && (m_left -= take) == 0) m_stage = m_stage == Stage::ChunkData ? Stage::ChunkEnd : Stage::Done;
    return Event::Body;
}

HttpReplyParser::Event HttpReplyParser::needMore() {
    if (m_stage == Stage::Done) return m_failure == Failure::None ? Event::Done : Event::Failed;
    if (!m_closed) return Event::NeedMore;
    // Only a body framed by the close ends well when the server closes; in any other stage, e.g.
    // with 10 bytes of a length still left, it is a Closed failure.
    if (m_stage == Stage::Body && m_framing == Framing::UntilClose) return done();
    return fail(Failure::Closed, QStringLiteral("the server closed the connection before the reply was complete"));
}

HttpReplyParser::Event HttpReplyParser::done() {
    m_stage = Stage::Done;
    // The remaining bytes are discarded, and feed ignores any that come later.
    m_in.clear();
    m_at = 0;
    m_scanned = 0;
    return Event::Done;
}

HttpReplyParser::Event HttpReplyParser::fail(Failure failure, const QString& text) {
    done();
    m_failure = failure;
    m_errorText = text;
    return Event::Failed;
}
