#include "platform/PropertyListScan.h"

#include "platform/BinaryPropertyList.h"
#include "platform/PropertyList.h"

#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace {

constexpr uint64_t kHeaderSize = 8;

bool setError(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

uint64_t readBigEndian(const unsigned char* bytes, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool hasNulCharacter(const unsigned char* bytes, uint64_t count, int unitSize) {
    for (uint64_t i = 0; i + static_cast<uint64_t>(unitSize) <= count; i += static_cast<uint64_t>(unitSize)) {
        bool zero = true;
        for (int b = 0; b < unitSize; ++b)
            zero = zero && bytes[i + static_cast<uint64_t>(b)] == 0;
        if (zero)
            return true;
    }
    return false;
}

// XML --------------------------------------------------------------------------------------

// Where the markup that starts at 'at' ends (one past its last byte), as the library's reader
// skips it; -1 with *error set when it is unterminated or of a kind the reader does not take.
qsizetype markupEnd(const QByteArray& xml, qsizetype at, QString* error) {
    const QByteArrayView rest = QByteArrayView(xml).sliced(at);
    const auto through = [&](const char* terminator, qsizetype from) -> qsizetype {
        const qsizetype found = xml.indexOf(terminator, from);
        if (found < 0)
            setError(error, QStringLiteral("unterminated markup"));
        return found < 0 ? -1 : found + qstrlen(terminator);
    };
    if (rest.startsWith("<?"))
        return through("?>", at + 2);
    if (rest.startsWith("<!--"))
        return through("-->", at + 4);
    if (rest.startsWith("<![CDATA["))
        return through("]]>", at + 9);
    if (rest.startsWith("<!DOCTYPE")) {
        // Only the plain form: up to the first '>', no internal subset and no '>' quoted.
        const qsizetype end = through(">", at + 9);
        if (end < 0)
            return -1;
        const QByteArrayView doctype = rest.first(end - at);
        if (doctype.contains('[') || doctype.count('"') % 2 != 0) {
            setError(error, QStringLiteral("a document type declaration of a form not read"));
            return -1;
        }
        return end;
    }
    if (rest.startsWith("<!")) {
        setError(error, QStringLiteral("markup a property list does not hold"));
        return -1;
    }
    // A start or end tag: up to the first '>' outside double quotes.
    for (qsizetype i = at + 1; i < xml.size(); ++i) {
        const char c = xml.at(i);
        if (c == '>')
            return i + 1;
        if (c == '\'') {
            setError(error, QStringLiteral("a single-quoted attribute"));
            return -1;
        }
        if (c == '"') {
            i = xml.indexOf('"', i + 1);
            if (i < 0)
                break;
        }
    }
    setError(error, QStringLiteral("unterminated markup"));
    return -1;
}

bool tooManyEntries(QString* error, qint64 maxEntries) {
    return setError(error, QStringLiteral("more than %1 entries").arg(maxEntries));
}

bool checkedXml(const QByteArray& xml, QString* error, qint64 maxEntries) {
    if (xml.contains('\0'))
        return setError(error, QStringLiteral("text with a NUL character"));
    // Levels of elements; the <plist> element's is 1 and the top-level value's 2.
    constexpr int maxLevel = PropertyList::kMaxDepth + 2;
    int level = 0;
    qint64 elements = 0;
    qint64 entries = 0;   // values inside the top-level one (a dictionary's keys not counted)
    for (qsizetype at = xml.indexOf('<'); at >= 0; at = xml.indexOf('<', at)) {
        const qsizetype end = markupEnd(xml, at, error);
        if (end < 0)
            return false;
        const char second = at + 1 < xml.size() ? xml.at(at + 1) : '\0';
        if (second == '/') {
            if (level > 0)
                --level;
        } else if (second != '?' && second != '!') {
            if (++elements > PropertyListScan::kMaxObjects)
                return setError(error, QStringLiteral("too many objects"));
            if (level + 1 > maxLevel)
                return setError(error, QStringLiteral("nesting too deep"));
            if (level == 2 && maxEntries != PropertyListScan::kAnyEntries &&
                !QByteArrayView(xml).sliced(at).startsWith("<key") && ++entries > maxEntries)
                return tooManyEntries(error, maxEntries);
            if (xml.at(end - 2) != '/')   // not an empty element such as <true/>
                ++level;
        }
        at = end;
    }
    return true;
}

// Binary -----------------------------------------------------------------------------------

struct Binary : BinaryPropertyList::Trailer {
    const unsigned char* bytes = nullptr;

    uint64_t offsetOf(uint64_t ref) const {
        return readBigEndian(bytes + tableOffset + ref * static_cast<uint64_t>(offsetSize), offsetSize);
    }
};

// The references an object holds, as the library reads them: an array or set its members, a
// dictionary its keys and then its values; no references for any other object.
struct Refs {
    const unsigned char* first = nullptr;
    uint64_t count = 0;
};

// The length that follows a marker whose low four bits are all set: an integer object of 1,
// 2, 4 or 8 bytes. *start moves past it.
bool extendedLength(const Binary& b, uint64_t* start, uint64_t* length) {
    if (*start >= b.tableOffset || (b.bytes[*start] >> 4) != 0x1 || (b.bytes[*start] & 0x0f) > 3)
        return false;
    const int size = 1 << (b.bytes[*start] & 0x0f);
    if (static_cast<uint64_t>(size) >= b.tableOffset - *start)
        return false;
    *length = readBigEndian(b.bytes + *start + 1, size);
    *start += 1 + static_cast<uint64_t>(size);
    return true;
}

bool refsOf(const Binary& b, uint64_t ref, Refs* out, QString* error) {
    if (ref >= b.objectCount)
        return setError(error, QStringLiteral("binary property list referring to no object"));
    const uint64_t at = b.offsetOf(ref);
    if (at < kHeaderSize || at >= b.tableOffset)
        return setError(error, QStringLiteral("binary property list with an object outside the file"));
    const int type = b.bytes[at] >> 4;
    uint64_t perEntry = 0;
    if (type == 0xA || type == 0xB || type == 0xC)   // array and the two kinds of set
        perEntry = 1;
    else if (type == 0xD)
        perEntry = 2;
    *out = {};
    if (perEntry == 0)
        return true;
    uint64_t count = b.bytes[at] & 0x0f;
    uint64_t start = at + 1;
    if (count == 0x0f && !extendedLength(b, &start, &count))
        return setError(error, QStringLiteral("binary property list with a bad length"));
    const uint64_t unit = perEntry * static_cast<uint64_t>(b.refSize);
    if (count > (b.tableOffset - start) / unit)
        return setError(error, QStringLiteral("binary property list with a container outside the file"));
    *out = {b.bytes + start, count * perEntry};
    return true;
}

// Every object the library would build, from the root down: each reference is one more
// object, and an object's depth is the number of containers above it.
bool walkedWithinBounds(const Binary& b, QString* error) {
    std::vector<Refs> open;   // containers whose references are still being read
    Refs refs;
    if (!refsOf(b, b.root, &refs, error))
        return false;
    if (refs.count > 0)
        open.push_back(refs);
    qint64 objects = 1;
    while (!open.empty()) {
        Refs& top = open.back();
        if (top.count == 0) {
            open.pop_back();
            continue;
        }
        const uint64_t ref = readBigEndian(top.first, b.refSize);
        top.first += b.refSize;
        --top.count;
        if (++objects > PropertyListScan::kMaxObjects)
            return setError(error, QStringLiteral("too many objects"));
        if (open.size() > static_cast<size_t>(PropertyList::kMaxDepth))
            return setError(error, QStringLiteral("nesting too deep"));
        if (!refsOf(b, ref, &refs, error))
            return false;
        if (refs.count > 0)
            open.push_back(refs);
    }
    return true;
}

// Every string object of the offset table: one with a NUL character refuses the file.
bool stringsWithoutNul(const Binary& b, QString* error) {
    for (uint64_t i = 0; i < b.objectCount; ++i) {
        const uint64_t at = b.offsetOf(i);
        if (at < kHeaderSize || at >= b.tableOffset)
            return setError(error, QStringLiteral("binary property list with an object outside the file"));
        const int type = b.bytes[at] >> 4;
        if (type != 0x5 && type != 0x6 && type != 0x7)   // ASCII, UTF-16 and UTF-8 strings
            continue;
        uint64_t length = b.bytes[at] & 0x0f;
        uint64_t start = at + 1;
        if (length == 0x0f && !extendedLength(b, &start, &length))
            return setError(error, QStringLiteral("binary property list with a bad string length"));
        const int unitSize = type == 0x6 ? 2 : 1;
        if (length > (b.tableOffset - start) / static_cast<uint64_t>(unitSize))
            return setError(error, QStringLiteral("binary property list with a string outside the file"));
        if (hasNulCharacter(b.bytes + start, length * static_cast<uint64_t>(unitSize), unitSize))
            return setError(error, QStringLiteral("text with a NUL character"));
    }
    return true;
}

bool checkedBinary(const QByteArray& data, QString* error, qint64 maxEntries) {
    const auto trailer = BinaryPropertyList::trailer(data);
    if (!trailer)
        return setError(error, QStringLiteral("binary property list with a bad offset table"));
    const Binary b{*trailer, reinterpret_cast<const unsigned char*>(data.constData())};
    if (maxEntries != PropertyListScan::kAnyEntries) {
        Refs root;
        if (!refsOf(b, b.root, &root, error))
            return false;
        // A dictionary's references are its keys and its values.
        const bool dictionary = (b.bytes[b.offsetOf(b.root)] >> 4) == 0xD;
        if ((dictionary ? root.count / 2 : root.count) > static_cast<uint64_t>(maxEntries))
            return tooManyEntries(error, maxEntries);
    }
    return stringsWithoutNul(b, error) && walkedWithinBounds(b, error);
}

} // namespace

bool PropertyListScan::check(const QByteArray& bytes, QString* error, qint64 maxEntries) {
    if (bytes.startsWith("bplist00"))
        return checkedBinary(bytes, error, maxEntries);
    return checkedXml(bytes, error, maxEntries);
}
