/*
 * Converts between QVariant trees and libplist node trees, and so to and from XML or binary
 * property-list bytes. Writing goes value to node through toNode, which recurses with a depth
 * count and a slash-separated path used in error texts. Reading first passes the bytes through
 * PropertyListScan, then parses them and rebuilds QVariants with fromNode. Each libplist tree is
 * owned by a Node, so it is freed on every return path, including early failures.
 */
#include "platform/PropertyList.h"

#include "platform/PropertyListScan.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringList>
#include <QTimeZone>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

constexpr qint64 appleEpochSecs = 978307200;   // 2001-01-01T00:00:00Z, where plist dates count from

// Lets std::unique_ptr free a whole libplist tree with plist_free; a node handed to a parent is
// released from its Node first, so the parent alone frees it.
struct NodeFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeFree>;

// Returns false so a caller can fail and record the reason in one statement; a null error pointer
// just drops the message.
bool setError(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

QString place(const QString& where) {
    return where.isEmpty() ? QStringLiteral("top level") : where;
}

Node toNode(const QVariant& value, const QString& where, QString* error, int depth);

// Text reaches libplist as a NUL-terminated C string, so an embedded NUL would end it early; such
// text is refused instead.
bool checkedUtf8(const QString& text, const QString& where, QString* error, QByteArray* out) {
    if (text.contains(QChar(u'\0'))) {
        setError(error, QStringLiteral("text with a NUL character at %1").arg(place(where)));
        return false;
    }
    *out = text.toUtf8();
    return true;
}

// Works for both QVariantMap and QVariantHash. The path grows by one segment per key, for example
// a key b under /a gives /a/b. A child is released into the dict only once it was built, and on
// failure the partly filled dict is freed as the Node leaves scope.
template <typename Map>
Node dictNode(const Map& map, const QString& where, QString* error, int depth) {
    Node dict(plist_new_dict());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString childWhere = where + u'/' + it.key();
        QByteArray key;
        if (!checkedUtf8(it.key(), childWhere, error, &key))
            return {};
        Node child = toNode(it.value(), childWhere, error, depth + 1);
        if (!child)
            return {};
        plist_dict_set_item(dict.get(), key.constData(), child.release());
    }
    return dict;
}

Node toNode(const QVariant& value, const QString& where, QString* error, int depth) {
    // Depth 0 is the top-level value, so a value nested more than kMaxDepth containers down is
    // refused.
    if (depth > PropertyList::kMaxDepth) {
        setError(error, QStringLiteral("nesting too deep at %1").arg(place(where)));
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return dictNode(value.toMap(), where, error, depth);
    case QMetaType::QVariantHash:
        return dictNode(value.toHash(), where, error, depth);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // A QStringList goes through toList as well, so each string is checked and converted one
        // by one.
        const QVariantList list = value.toList();
        Node array(plist_new_array());
        for (qsizetype i = 0; i < list.size(); ++i) {
            Node child = toNode(list.at(i), where + u'/' + QString::number(i), error, depth + 1);
            if (!child)
                return {};
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case QMetaType::QString: {
        QByteArray text;
        if (!checkedUtf8(value.toString(), where, error, &text))
            return {};
        return Node(plist_new_string(text.constData()));
    }
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        // The signed value's bits are stored in the unsigned node; reading casts them back to
        // int64, so -1 is stored as 0xFFFFFFFFFFFFFFFF and read back as -1.
        return Node(plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value.toLongLong()))));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        // libplist writes integers as signed 64-bit numbers: larger ones would come back negative.
        const qulonglong number = value.toULongLong();
        // The largest accepted value is 2^63 - 1; anything above it would read back as a negative
        // number.
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            setError(error, QStringLiteral("integer too large at %1").arg(place(where)));
            return {};
        }
        return Node(plist_new_uint(number));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Node(plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size())));
    }
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        if (!time.isValid()) {
            setError(error, QStringLiteral("invalid date at %1").arg(place(where)));
            return {};
        }
        // Offset from the Unix epoch to the property-list epoch, in milliseconds.
        const qint64 msecs = time.toMSecsSinceEpoch() - appleEpochSecs * 1000;
        qint64 secs = msecs / 1000;
        qint64 rest = msecs % 1000;
        // C++ division truncates toward zero; this turns it into floor division so the sub-second
        // part is never negative. Example: msecs -1500 gives secs -1 and rest -500, corrected to
        // secs -2 and rest 500.
        if (rest < 0) {
            rest += 1000;
            --secs;
        }
        // The node stores seconds as int32, so dates roughly more than 68 years from the
        // property-list epoch are refused.
        if (secs < std::numeric_limits<int32_t>::min() || secs > std::numeric_limits<int32_t>::max()) {
            setError(error, QStringLiteral("date out of range at %1").arg(place(where)));
            return {};
        }
        // The sub-second part goes in as microseconds: 500 ms becomes 500000.
        return Node(plist_new_date(static_cast<int32_t>(secs), static_cast<int32_t>(rest * 1000)));
    }
    default:
        // An invalid QVariant has no usable type name, so the message names it a null value
        // instead.
        setError(error, QStringLiteral("no property-list form for a %1 at %2")
                            .arg(value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("null value"),
                                 place(where)));
        return {};
    }
}

// Mirror of toNode for reading. The depth check repeats the scan's limit, and its error texts
// carry no location.
std::optional<QVariant> fromNode(plist_t node, QString* error, int depth) {
    if (depth > PropertyList::kMaxDepth) {
        setError(error, QStringLiteral("nesting too deep"));
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            // A null child marks the end of the dict; the key returned alongside it is still
            // freed.
            plist_dict_next_item(node, iter, &key, &child);
            if (!child) {
                std::free(key);
                break;
            }
            const QString name = QString::fromUtf8(key);
            std::free(key);
            auto value = fromNode(child, error, depth + 1);
            if (!value) {
                // The iterator is freed on the failure path as well as after the loop.
                std::free(iter);
                return std::nullopt;
            }
            // Should a dict yield the same key twice, the later value replaces the earlier one.
            map.insert(name, *value);
        }
        std::free(iter);
        return QVariant(map);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto value = fromNode(plist_array_get_item(node, i), error, depth + 1);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        return QVariant(list);
    }
    case PLIST_STRING:
    // Keys and strings both become QString.
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return QVariant(flag != 0);
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // Reinterpreted as signed to match how toNode stores negative numbers.
        return QVariant(static_cast<qlonglong>(static_cast<int64_t>(number)));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return QVariant(number);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE: {
        int32_t secs = 0;
        int32_t usecs = 0;
        plist_get_date_val(node, &secs, &usecs);
        // Microseconds are cut down to whole milliseconds, and fromMSecsSinceEpoch gives a
        // QDateTime in local time.
        const qint64 msecs = (appleEpochSecs + secs) * 1000 + usecs / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs));
    }
    default:
        setError(error, QStringLiteral("unsupported property-list element"));
        return std::nullopt;
    }
}

// XML 1.0 allows no control character but tab, line feed and carriage return, and neither
// U+FFFE nor U+FFFF (UTF-8 EF BF BE, EF BF BF): standard readers refuse a file with one.
bool allowedInXml(const QByteArray& xml) {
    // Scans the raw UTF-8 bytes; a control byte below 0x20 can only be a control character in
    // UTF-8.
    const auto* bytes = reinterpret_cast<const unsigned char*>(xml.constData());
    const qsizetype size = xml.size();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        // The check on i + 2 keeps the look-ahead inside the buffer, so a truncated sequence at
        // the very end is never read past.
        if (c == 0xEF && i + 2 < size && bytes[i + 1] == 0xBF && (bytes[i + 2] == 0xBE || bytes[i + 2] == 0xBF))
            return false;
    }
    return true;
}

} // namespace

// The checks run in this order: empty input, a size libplist's 32-bit length cannot hold, then the
// scan of nesting, object count, entries and NUL characters. Only bytes that pass all of them
// reach the parser.
std::optional<QVariant> PropertyList::fromData(const QByteArray& bytes, QString* error, qint64 maxEntries) {
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("empty file"));
        return std::nullopt;
    }
    if (bytes.size() > static_cast<qsizetype>(std::numeric_limits<uint32_t>::max())) {
        setError(error, QStringLiteral("file too large"));
        return std::nullopt;
    }
    if (!PropertyListScan::check(bytes, error, maxEntries))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        setError(error, QStringLiteral("not a property list"));
        return std::nullopt;
    }
    // Takes ownership only after the null check, so the tree is freed whether or not the
    // conversion succeeds.
    Node owner(root);
    return fromNode(root, error, 0);
}

std::optional<QByteArray> PropertyList::toXml(const QVariant& value, QString* error) {
    Node root = toNode(value, QString(), error, 0);
    if (!root)
        return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) {
        setError(error, QStringLiteral("property list could not be written"));
        return std::nullopt;
    }
    // The text is copied into a QByteArray before the library's own free function releases its
    // buffer.
    QByteArray bytes(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    // The check runs over the finished document, so a disallowed character in any string or key
    // refuses all of it.
    if (!allowedInXml(bytes)) {
        setError(error, QStringLiteral("text with a character XML does not allow"));
        return std::nullopt;
    }
    return bytes;
}

// Same tree building as toXml, but with no character check after writing.
std::optional<QByteArray> PropertyList::toBinary(const QVariant& value, QString* error) {
    Node root = toNode(value, QString(), error, 0);
    if (!root)
        return std::nullopt;
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bin, &length);
    if (!bin) {
        setError(error, QStringLiteral("property list could not be written"));
        return std::nullopt;
    }
    QByteArray bytes(bin, static_cast<qsizetype>(length));
    plist_to_bin_free(bin);
    return bytes;
}
