/*
 * Lists the schema table of an SQLite file by parsing its pages directly, without opening the
 * database. Reader::run checks the 100-byte header, then walk() descends the table b-tree rooted
 * at page 1, leafCell() gathers each record across its overflow pages and object() splits it into
 * type, name, table name and SQL. Every page goes through page(), which bounds page numbers,
 * refuses a page seen twice and caps the page count, so pages pointing in a loop cannot run
 * forever. why keeps the first reason for a failure, and unreadable is set only for read errors,
 * not for a bad layout.
 */
#include "platform/SqliteSchemaReader.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QSet>

namespace {
constexpr int kHeaderBytes = 100;
constexpr int kMaxDepth = 10;

// Big-endian integer of 1 to 4 bytes; for example bytes 10 00 at offset 16 give 4096.
quint32 be(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// An SQLite varint at `at`, within `end`; nullopt when it runs past.
std::optional<quint64> varint(const QByteArray& b, qsizetype& at, qsizetype end) {
    // The first eight bytes add seven bits each while their high bit is set, and a ninth adds all
    // eight; for example 81 00 gives 128.
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
        const quint8 byte = quint8(b.at(at++));
        if (i == 8) return (v << 8) | byte;
        v = (v << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return v;
    }
    return v;
}

class Reader {
public:
    explicit Reader(QIODevice& file) : m_file(file) {}

    std::optional<QList<SqliteSchemaReader::Object>> run(QString* why, bool* unreadable) {
        m_why = why;
        m_unreadable = unreadable;
        if (!m_file.seek(0)) return fail("unreadable", true);
        const QByteArray header = m_file.read(kHeaderBytes);
        if (header.size() < kHeaderBytes || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
            return fail("not an SQLite file");
        const quint32 size = be(header, 16, 2);
        // The two-byte field cannot hold 65536, so the file stores 1 for it.
        m_pageSize = size == 1 ? 65536 : size;
        if (m_pageSize < 512 || m_pageSize > 65536 || (m_pageSize & (m_pageSize - 1)) != 0)
            return fail("bad page size");
        // Byte 20 is the space reserved at the end of each page, which cells may not use.
        m_usable = m_pageSize - quint8(header.at(20));
        if (m_usable < 480) return fail("bad page size");
        m_encoding = be(header, 56, 4);
        // text() takes 0 and 1 as UTF-8, 2 as UTF-16 little-endian and 3 as big-endian.
        if (m_encoding > 3) return fail("bad text encoding");
        // A partial page at the end of the file is not counted.
        m_pages = quint64(m_file.size()) / m_pageSize;
        if (!walk(1, 0)) return std::nullopt;
        return m_objects;
    }

private:
    // io: the file could not be read, which says nothing of its layout.
    std::nullopt_t fail(const char* reason, bool io = false) {
        if (m_why && m_why->isEmpty()) *m_why = QString::fromLatin1(reason);
        if (m_unreadable && io) *m_unreadable = true;
        return std::nullopt;
    }

    bool refuse(const char* reason) {
        fail(reason);
        return false;
    }

    std::optional<QByteArray> page(quint64 number) {
        // Page 0, which ends an overflow chain, lands here too when a chain is shorter than its
        // record claims.
        if (number < 1 || number > m_pages) return fail("a schema page past the end");
        if (m_seen.contains(number)) return fail("a schema page used twice");
        if (m_seen.size() >= SqliteSchemaReader::kMaxPages) return fail("schema too large");
        m_seen.insert(number);
        if (!m_file.seek(qint64(number - 1) * m_pageSize)) return fail("unreadable", true);
        QByteArray bytes = m_file.read(m_pageSize);
        if (bytes.size() != qsizetype(m_pageSize)) return fail("unreadable", true);
        return bytes;
    }

    // A page of the schema's table tree and everything under it.
    bool walk(quint64 number, int depth) {
        if (depth > kMaxDepth) return refuse("schema too deep");
        const auto bytes = page(number);
        if (!bytes) return false;
        // Page 1 starts with the file header, so its b-tree header sits at offset 100.
        const qsizetype head = number == 1 ? kHeaderBytes : 0;
        const quint8 kind = quint8(bytes->at(head));
        // 5 is an interior table page and 13 a leaf table page; the schema table has no other
        // kind.
        if (kind != 5 && kind != 13) return refuse("the schema is not a table tree");
        const bool interior = kind == 5;
        const qsizetype cells = be(*bytes, head + 3, 2);
        // The cell pointer array follows a 12-byte interior header, which ends with the right-most
        // child, or an 8-byte leaf header.
        const qsizetype pointers = head + (interior ? 12 : 8);
        if (pointers + 2 * cells > qsizetype(m_usable)) return refuse("bad schema page");
        for (qsizetype i = 0; i < cells; ++i) {
            const qsizetype at = be(*bytes, pointers + 2 * i, 2);
            // A cell may not start inside the header or pointer array, and needs four bytes before
            // the usable end.
            if (at < pointers + 2 * cells || at + 4 > qsizetype(m_usable)) return refuse("bad schema cell");
            if (interior ? !walk(be(*bytes, at, 4), depth + 1) : !leafCell(*bytes, at)) return false;
        }
        // The right-most child, at offset 8 of an interior header, is walked after the cells.
        return !interior || walk(be(*bytes, head + 8, 4), depth + 1);
    }

    bool leafCell(const QByteArray& bytes, qsizetype at) {
        const qsizetype end = m_usable;
        const auto payload = varint(bytes, at, end);
        // The second varint is the row id, read only to step past it.
        if (!payload || !varint(bytes, at, end)) return refuse("bad schema cell");
        if (m_objects.size() >= SqliteSchemaReader::kMaxObjects) return refuse("too many schema objects");
        // m_bytes totals the payloads of all records so far, capping the schema as a whole.
        if (*payload > quint64(SqliteSchemaReader::kMaxBytes - m_bytes)) return refuse("schema too large");
        m_bytes += qint64(*payload);
        // The part of the record on this page, then its overflow pages.
        const qsizetype total = qsizetype(*payload), x = m_usable - 35;
        qsizetype local = total;
        if (total > x) {
            // Example with 4096 usable bytes: x is 4061 and m is 489, so a 5000-byte payload keeps
            // 489 + 4511 % 4092 = 908 bytes here and 4092 on one overflow page.
            const qsizetype m = (qsizetype(m_usable) - 12) * 32 / 255 - 23;
            const qsizetype k = m + (total - m) % (qsizetype(m_usable) - 4);
            local = k <= x ? k : m;
        }
        if (at + local + (local < total ? 4 : 0) > end) return refuse("bad schema cell");
        QByteArray record = bytes.mid(at, local);
        quint64 next = local < total ? be(bytes, at + local, 4) : 0;
        while (record.size() < total) {
            const auto overflow = page(next);
            if (!overflow) return false;
            next = be(*overflow, 0, 4);
            // Each overflow page starts with the next page number, then holds up to usable minus
            // four bytes of the record.
            record += overflow->mid(4, qMin(qsizetype(m_usable) - 4, total - record.size()));
        }
        return object(record);
    }

    // A record of the schema table: type, name, tbl_name, rootpage, sql.
    bool object(const QByteArray& record) {
        qsizetype at = 0;
        const auto headerSize = varint(record, at, record.size());
        if (!headerSize || *headerSize > quint64(record.size())) return refuse("bad schema record");
        QList<quint64> types;
        while (at < qsizetype(*headerSize)) {
            const auto type = varint(record, at, qsizetype(*headerSize));
            if (!type || types.size() >= 5) return refuse("bad schema record");
            types.append(*type);
        }
        if (types.size() != 5) return refuse("bad schema record");
        // Content sizes of serial types 0 to 9; 10 and 11 are reserved and refused below.
        static constexpr int kIntBytes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
        QStringList texts;
        for (const quint64 type : std::as_const(types)) {
            qsizetype length = 0;
            if (type < 10) length = kIntBytes[type];
            else if (type >= 12) length = qsizetype((type - 12) / 2);
            else return refuse("bad schema record");
            if (length > record.size() - at) return refuse("bad schema record");
            // Only odd types from 13 are text; numbers and blobs leave an empty string.
            texts.append(type >= 13 && type % 2 == 1 ? text(record.mid(at, length)) : QString());
            at += length;
        }
        // The rootpage column, the fourth, is skipped.
        m_objects.append({texts.at(0), texts.at(1), texts.at(2), texts.at(4)});
        return true;
    }

    [[nodiscard]] QString text(const QByteArray& bytes) const {
        if (m_encoding <= 1) return QString::fromUtf8(bytes);
        QString s(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < s.size(); ++i) {
            const quint8 a = quint8(bytes.at(2 * i)), b = quint8(bytes.at(2 * i + 1));
            s[i] = QChar(m_encoding == 2 ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
        }
        return s;
    }

    QIODevice& m_file;
    QString* m_why = nullptr;
    bool* m_unreadable = nullptr;
    quint32 m_pageSize = 0;
    quint32 m_usable = 0;
    quint32 m_encoding = 1;
    quint64 m_pages = 0;
    qint64 m_bytes = 0;
    QSet<quint64> m_seen;
    QList<SqliteSchemaReader::Object> m_objects;
};
}  // namespace

std::optional<QList<SqliteSchemaReader::Object>> SqliteSchemaReader::read(const QString& path, QString* why, bool* unreadable) {
    QFile file;
    const RegularFile::Result opened = RegularFile::open(file, path, QIODevice::ReadOnly);
    if (opened.status != RegularFile::Status::Ok) {
        // A missing file reports unreadable too, since notRegular is false for it.
        if (why) *why = opened.status == RegularFile::Status::Missing ? QStringLiteral("missing") : opened.error;
        if (unreadable) *unreadable = !opened.notRegular;
        return std::nullopt;
    }
    return read(file, why, unreadable);
}

std::optional<QList<SqliteSchemaReader::Object>> SqliteSchemaReader::read(QIODevice& file, QString* why, bool* unreadable) {
    if (why) why->clear();
    if (unreadable) *unreadable = false;
    return Reader(file).run(why, unreadable);
}
