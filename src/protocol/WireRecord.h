#pragma once
// Record conventions shared by every wire record: nesting as data blocks, lists as a 32-bit
// count followed by one block per element, guarded tails that swallow only end-of-data.
#include "protocol/DataInputStream.h"
#include "protocol/DataOutputStream.h"
#include "protocol/DataStreamException.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace wire {

template <typename T>
concept Decodable = requires(const QByteArray& b) {
    { T::deserialize(b) };
};

template <typename T>
concept Encodable = requires(const T& t) {
    { t.serialize() } -> std::same_as<QByteArray>;
};

// A nested record: its complete encoding as one data block.
template <Encodable T> void writeRecord(DataOutputStream& out, const T& rec) { out.writeData(rec.serialize()); }

// Read in place: the record's decoder sees the block inside the outer bytes (no copy), which
// outlive it; decoders keep texts and numbers, never the bytes themselves.
template <Decodable T> T readRecord(DataInputStream& in) {
    const QByteArrayView block = in.readBlock();
    return T::deserialize(QByteArray::fromRawData(block.data(), block.size()));
}

// A list: count, then one block per element.
template <Encodable T> void writeList(DataOutputStream& out, const QList<T>& list) {
    if (list.size() > std::numeric_limits<int32_t>::max()) throw DataEncodeException("list too long");
    out.writeInt(static_cast<int32_t>(list.size()));
    for (const T& e : list) writeRecord(out, e);
}

// Reads count blocks; a count of 0 or less reads none. A count that the remaining bytes
// cannot hold (each block takes at least its 4-byte length) fails before anything is reserved.
template <Decodable T> QList<T> readList(DataInputStream& in) {
    const int64_t start = in.length();
    const int32_t count = in.readInt();
    QList<T> list;
    if (count <= 0) return list;
    if (static_cast<int64_t>(count) * 4 > in.remaining()) {
        in.setLength(start);
        throw DataStreamException("list count " + std::to_string(count) + " exceeds the bytes left");
    }
    list.reserve(count);
    for (int32_t i = 0; i < count; ++i) list.append(readRecord<T>(in));
    return list;
}

// Runs one guarded read. End-of-data is swallowed (optionally logged through `log`), any
// other exception passes. Returns whether the read completed.
template <typename F> bool guarded(F&& read) {
    try {
        std::forward<F>(read)();
        return true;
    } catch (const DataStreamException&) {
        return false;
    }
}

template <typename F, typename Log> bool guarded(F&& read, Log&& log) {
    try {
        std::forward<F>(read)();
        return true;
    } catch (const DataStreamException& e) {
        std::forward<Log>(log)(QString::fromStdString(e.what()));
        return false;
    }
}

// A 64-bit value in memory that travels as 32 bits. Values outside the 32-bit range
// saturate at its bounds instead of wrapping to an unrelated number.
inline int32_t saturate32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace wire
