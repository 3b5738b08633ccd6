#pragma once
// One field listing per record, walked by a writer (serialize) or a reader (deserialize), so
// both directions of a record share one wire order. A record's .cpp defines
//     constexpr auto fields = [](auto& r, auto& v) { v(r.a); v(r.b); v.guard([&] { v(r.c); }); };
// and calls wire::encode / wire::decode with it.
//
// Types: QString = text; int32_t = I32; int64_t = I32 in memory widened (sign-extended on read,
// saturated on write); int16_t = S16; double = F64; bool = Boolean byte; a record = one data
// block; QList<record> = count + one block per element; std::optional<T> = a guarded field.
// The writer ends a guarded tail at its first absent field: nothing after it is written, which
// is exactly the reply an older server sends.
#include "platform/Log.h"
#include "protocol/WireRecord.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace wire {

class FieldWriter {
public:
    void operator()(const QString& v) { out_.writeUTF(v); }
    void operator()(int32_t v) { out_.writeInt(v); }
    void operator()(int64_t v) { out_.writeInt(saturate32(v)); }
    void operator()(int16_t v) { out_.writeShort(v); }
    void operator()(double v) { out_.writeDouble(v); }
    void operator()(bool v) { out_.writeBoolaen(v); }
    template <Encodable T> void operator()(const T& rec) { writeRecord(out_, rec); }
    template <Encodable T> void operator()(const QList<T>& list) { writeList(out_, list); }
    template <typename T> void operator()(const std::optional<T>& v) {
        if (tailEnded_ || !v) {
            tailEnded_ = true;
            return;
        }
        (*this)(*v);
    }
    // A Boolean that travels as a 32-bit 0/1.
    void flag32(bool v) { out_.writeInt(v ? 1 : 0); }
    // A list of texts, each text in a block of its own.
    void textBlocks(const QList<QString>& list) {
        if (list.size() > std::numeric_limits<int32_t>::max()) throw DataEncodeException("list too long");
        out_.writeInt(static_cast<int32_t>(list.size()));
        for (const QString& s : list) {
            DataOutputStream block;
            block.writeUTF(s);
            out_.writeData(block.toByteArray());
        }
    }
    template <typename F> void guard(F&& f) { std::forward<F>(f)(); }
    template <typename F> void loggedGuard(F&& f) { std::forward<F>(f)(); }

    [[nodiscard]] QByteArray bytes() const { return out_.toByteArray(); }

private:
    DataOutputStream out_;
    bool tailEnded_ = false;
};

class FieldReader {
public:
    explicit FieldReader(const QByteArray& bytes) : in_(bytes) {}

    void operator()(QString& v) { v = in_.readUTF(); }
    void operator()(int32_t& v) { v = in_.readInt(); }
    void operator()(int64_t& v) { v = in_.readInt(); }
    void operator()(int16_t& v) { v = in_.readShort(); }
    void operator()(double& v) { v = in_.readDouble(); }
    void operator()(bool& v) { v = in_.readBoolean(); }
    template <Decodable T> void operator()(T& rec) { rec = readRecord<T>(in_); }
    template <Decodable T> void operator()(QList<T>& list) { list = readList<T>(in_); }
    // Stored only once the whole value has been read.
    template <typename T> void operator()(std::optional<T>& v) {
        T value{};
        (*this)(value);
        v = std::move(value);
    }
    void flag32(bool& v) { v = in_.readInt() != 0; }
    void textBlocks(QList<QString>& list) {
        const int64_t start = in_.length();
        const int32_t count = in_.readInt();
        list.clear();
        if (count <= 0) return;
        if (static_cast<int64_t>(count) * 4 > in_.remaining()) {
            in_.setLength(start);
            throw DataStreamException("list count " + std::to_string(count) + " exceeds the bytes left");
        }
        list.reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            const QByteArrayView bytes = in_.readBlock();
            DataInputStream block(QByteArray::fromRawData(bytes.data(), bytes.size()));
            list.append(block.readUTF());
        }
    }
    // End-of-data inside f is swallowed; fields read before it stay set.
    template <typename F> void guard(F&& f) { guarded(std::forward<F>(f)); }
    // The same, writing the exception's description as a console line.
    template <typename F> void loggedGuard(F&& f) { guarded(std::forward<F>(f), [](const QString& m) { Log::line(m); }); }

private:
    DataInputStream in_;
};

template <typename R, typename Fields> QByteArray encode(const R& rec, Fields fields) {
    FieldWriter w;
    fields(rec, w);
    return w.bytes();
}

template <typename R, typename Fields> R decode(const QByteArray& bytes, Fields fields) {
    FieldReader r(bytes);
    R rec;
    fields(rec, r);
    return rec;
}

}  // namespace wire
