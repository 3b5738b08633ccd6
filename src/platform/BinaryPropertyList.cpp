/*
 * open parses the 32-byte trailer, checks its widths and the table position, and keeps a view that
 * looks objects up through the offset table. object() decodes a marker byte and any extended
 * length, and checks that the data ends before the offset table. text, array, dictionary and value
 * all build on object(). refAt reads container references without its own bound check, so callers
 * must keep indexes below a container's count.
 */
#include "platform/BinaryPropertyList.h"

#include <QtEndian>

namespace {

constexpr quint64 kHeaderSize = 8;
constexpr quint64 kTrailerSize = 32;

quint64 readBigEndian(const unsigned char* bytes, int size) {
    quint64 value = 0;
    // Folds bytes most significant first: 0x01 0x02 with size 2 gives 0x0102, which is 258.
    for (int i = 0; i < size; ++i) value = (value << 8) | bytes[i];
    return value;
}

enum Type { kAscii = 0x5, kUtf16 = 0x6, kUtf8 = 0x7, kArray = 0xA, kDict = 0xD };

}  // namespace

std::optional<BinaryPropertyList::Trailer> BinaryPropertyList::trailer(const QByteArray& bytes) {
    const auto size = static_cast<quint64>(bytes.size());
    // 41 bytes is the least that holds the 8-byte header, the 32-byte trailer and one object byte.
    if (size < kHeaderSize + kTrailerSize + 1 || !bytes.startsWith("bplist00")) return std::nullopt;
    const auto* end = reinterpret_cast<const unsigned char*>(bytes.constData()) + size - kTrailerSize;
    Trailer t;
    // Trailer bytes 6 and 7 hold the two widths; three 8-byte big-endian fields follow.
    t.offsetSize = end[6];
    t.refSize = end[7];
    t.objectCount = readBigEndian(end + 8, 8);
    t.root = readBigEndian(end + 16, 8);
    t.tableOffset = readBigEndian(end + 24, 8);
    const quint64 tableEnd = size - kTrailerSize;
    // The count is checked by division so it cannot overflow. With tableEnd 100, tableOffset 90
    // and offsetSize 2, at most 5 entries fit.
    if (t.offsetSize < 1 || t.offsetSize > 8 || t.refSize < 1 || t.refSize > 8 || t.tableOffset < kHeaderSize ||
        t.tableOffset > tableEnd || t.objectCount > (tableEnd - t.tableOffset) / static_cast<quint64>(t.offsetSize))
        return std::nullopt;
    return t;
}

std::optional<BinaryPropertyList> BinaryPropertyList::open(const QByteArray& bytes) {
    const auto t = trailer(bytes);
    if (!t || t->root >= t->objectCount) return std::nullopt;
    BinaryPropertyList view;
    view.m_bytes = reinterpret_cast<const unsigned char*>(bytes.constData());
    view.m_offsetSize = t->offsetSize;
    view.m_refSize = t->refSize;
    view.m_objectCount = t->objectCount;
    view.m_root = t->root;
    view.m_offsets = view.m_bytes + t->tableOffset;
    // Objects must end where the offset table starts, so the table is never read as object data.
    view.m_contentEnd = t->tableOffset;
    return view;
}

BinaryPropertyList::Ref BinaryPropertyList::refAt(const unsigned char* refs, quint64 i) const {
    return readBigEndian(refs + i * static_cast<quint64>(m_refSize), m_refSize);
}

std::optional<BinaryPropertyList::Object> BinaryPropertyList::object(Ref ref) const {
    if (ref >= m_objectCount) return std::nullopt;
    // Each table entry is m_offsetSize bytes wide, so entry ref starts at ref times that width.
    const quint64 at = readBigEndian(m_offsets + ref * static_cast<quint64>(m_offsetSize), m_offsetSize);
    if (at < kHeaderSize || at >= m_contentEnd) return std::nullopt;
    Object o;
    o.type = m_bytes[at] >> 4;
    // The low four bits hold the length unless they are 0xF.
    quint64 count = m_bytes[at] & 0x0f;
    quint64 start = at + 1;
    if (count == 0x0f) {
        // The length follows as an integer object of 1, 2, 4 or 8 bytes.
        if (start >= m_contentEnd || (m_bytes[start] >> 4) != 0x1 || (m_bytes[start] & 0x0f) > 3) return std::nullopt;
        const int lengthSize = 1 << (m_bytes[start] & 0x0f);
        // Requires start + 1 + lengthSize to be at most m_contentEnd. For example, 0x11 followed
        // by 0x01 0x00 gives a count of 256 and moves start on by 3.
        if (static_cast<quint64>(lengthSize) >= m_contentEnd - start) return std::nullopt;
        count = readBigEndian(m_bytes + start + 1, lengthSize);
        start += 1 + static_cast<quint64>(lengthSize);
    }
    // The units the length counts, so that the whole object is checked to lie inside the content.
    quint64 unit = 0;
    switch (o.type) {
    case kAscii:
    case kUtf8: unit = 1; break;
    case kUtf16: unit = 2; break;
    case kArray: unit = static_cast<quint64>(m_refSize); break;
    case kDict: unit = 2 * static_cast<quint64>(m_refSize); break;
    default: return o;   // another kind: its type is all a caller learns
    }
    // Division keeps count times unit from overflowing. start never passes m_contentEnd here, so
    // the subtraction cannot wrap.
    if (count > (m_contentEnd - start) / unit) return std::nullopt;
    o.count = count;
    o.data = m_bytes + start;
    return o;
}

std::optional<QString> BinaryPropertyList::text(Ref ref) const {
    const auto o = object(ref);
    if (!o) return std::nullopt;
    const auto n = static_cast<qsizetype>(o->count);
    switch (o->type) {
    case kAscii: return QString::fromLatin1(reinterpret_cast<const char*>(o->data), n);
    case kUtf8: return QString::fromUtf8(reinterpret_cast<const char*>(o->data), n);
    case kUtf16: {
        QString s(n, Qt::Uninitialized);
        // count is in 16-bit code units; each big-endian unit is swapped into the string.
        qFromBigEndian<char16_t>(o->data, n, s.data());
        return s;
    }
    default: return std::nullopt;
    }
}

std::optional<QLatin1StringView> BinaryPropertyList::asciiText(Ref ref) const {
    const auto o = object(ref);
    if (!o || o->type != kAscii) return std::nullopt;
    return QLatin1StringView(reinterpret_cast<const char*>(o->data), static_cast<qsizetype>(o->count));
}

std::optional<BinaryPropertyList::Container> BinaryPropertyList::array(Ref ref) const {
    const auto o = object(ref);
    if (!o || o->type != kArray) return std::nullopt;
    return Container{o->count, o->data};
}

std::optional<BinaryPropertyList::Container> BinaryPropertyList::dictionary(Ref ref) const {
    const auto o = object(ref);
    if (!o || o->type != kDict) return std::nullopt;
    return Container{o->count, o->data};
}

std::optional<BinaryPropertyList::Ref> BinaryPropertyList::value(Ref dict, QLatin1StringView key) const {
    const auto d = dictionary(dict);
    if (!d) return std::nullopt;
    for (quint64 i = 0; i < d->count; ++i)
        if (asciiText(keyAt(*d, i)) == key) return valueAt(*d, i);
    return std::nullopt;
}
