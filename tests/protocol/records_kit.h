#pragma once
// Test kit for wire records. Each record gets a field table in wire order (spec<T>()); from it
// the kit fills a record with distinct values and writes the bytes that record must produce,
// without going through the record's own code. Comparing the two catches a field out of
// order, a missing field or a wrong type; decoding the expected bytes and encoding again
// catches a decoder that stores a value in the wrong field. toJson() gives a decoded record's
// fields by name, as the reply fixtures (tests/data/replies) list them.
#include "platform/Log.h"
#include "protocol/DataOutputStream.h"
#include "protocol/DataStreamException.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace reckit {

enum class Count { Normal, Zero, MinusOne, Huge };

struct Ctx {
    uint32_t seed = 1;
    int run = 0;             // 0..2: flips Boolean values between runs
    Count count = Count::Normal;
    QByteArray pad;          // surplus bytes appended inside every nested block
    int listLen = 2;

    [[nodiscard]] Ctx child(uint32_t salt) const {
        Ctx c = *this;
        c.seed = mix(seed, salt);
        return c;
    }
    [[nodiscard]] static uint32_t mix(uint32_t a, uint32_t b) {
        uint64_t z = (uint64_t(a) << 32 | b) + 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<uint32_t>(z ^ (z >> 31));
    }
    [[nodiscard]] uint32_t value(int i) const { return mix(seed, static_cast<uint32_t>(i)); }
    [[nodiscard]] QString text(int i) const { return QStringLiteral("t%1站").arg(value(i), 8, 16, QLatin1Char('0')); }
    [[nodiscard]] int32_t i32(int i) const { return static_cast<int32_t>(value(i)); }
    [[nodiscard]] int16_t i16(int i) const { return static_cast<int16_t>(value(i)); }
    [[nodiscard]] double f64(int i) const { return static_cast<int32_t>(value(i)) / 8.0; }
    [[nodiscard]] bool flag(int i) const { return (i + run) % 3 == 0; }
};

template <class T> struct Field {
    const char* name;
    bool guarded = false;
    bool isList = false;
    std::function<void(T&, const Ctx&, int)> fill;
    std::function<void(DataOutputStream&, const Ctx&, int)> write;
    std::function<QJsonValue(const T&)> json;   // undefined for an absent guarded field
};

// Field table of a record, in wire order. Specialised next to the tests.
template <class T> std::vector<Field<T>> spec();

// A record's fields by name: texts as strings, numbers, Booleans, nested records as objects,
// lists as arrays; an absent guarded field is left out.
template <class T> QJsonObject toJson(const T& r) {
    QJsonObject o;
    for (const auto& f : spec<T>()) {
        const QJsonValue v = f.json(r);
        if (!v.isUndefined()) o.insert(QLatin1String(f.name), v);
    }
    return o;
}
template <class T> QJsonValue jsonOf(const T& v) {
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, double>) return QJsonValue(v);
    else if constexpr (std::is_integral_v<T>) return QJsonValue(static_cast<qint64>(v));
    else return toJson(v);
}
template <class T> QJsonValue jsonOf(const std::optional<T>& v) { return v ? jsonOf(*v) : QJsonValue(QJsonValue::Undefined); }
template <class T> QJsonValue jsonOf(const QList<T>& list) {
    QJsonArray a;
    for (const T& e : list) a.append(jsonOf(e));
    return a;
}
template <class T, class M> std::function<QJsonValue(const T&)> jsonField(M T::*m) {
    return [m](const T& r) { return jsonOf(r.*m); };
}

template <class T> T sample(const Ctx& c) {
    T r;
    const auto fields = spec<T>();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) fields[i].fill(r, c, i);
    return r;
}

// The bytes of sample<T>(c); `bounds` receives the offset after each field (first entry 0).
template <class T> QByteArray expected(const Ctx& c, std::vector<qsizetype>* bounds = nullptr) {
    DataOutputStream o;
    const auto fields = spec<T>();
    if (bounds) bounds->assign(1, 0);
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        fields[i].write(o, c, i);
        if (bounds) bounds->push_back(o.toByteArray().size());
    }
    return o.toByteArray();
}

template <class T> Field<T> text(const char* n, QString T::*m) {
    return {n, false, false, [m](T& r, const Ctx& c, int i) { r.*m = c.text(i); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeUTF(c.text(i)); },
            jsonField(m)};
}
template <class T> Field<T> optText(const char* n, std::optional<QString> T::*m) {
    return {n, true, false, [m](T& r, const Ctx& c, int i) { r.*m = c.text(i); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeUTF(c.text(i)); },
            jsonField(m)};
}
template <class T> Field<T> i32(const char* n, int32_t T::*m) {
    return {n, false, false, [m](T& r, const Ctx& c, int i) { r.*m = c.i32(i); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeInt(c.i32(i)); },
            jsonField(m)};
}
// Kept in 64 bits, travels as 32: the value must come back sign-extended.
template <class T> Field<T> i64(const char* n, int64_t T::*m) {
    return {n, false, false, [m](T& r, const Ctx& c, int i) { r.*m = c.i32(i); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeInt(c.i32(i)); },
            jsonField(m)};
}
template <class T> Field<T> i16(const char* n, int16_t T::*m) {
    return {n, false, false, [m](T& r, const Ctx& c, int i) { r.*m = c.i16(i); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeShort(c.i16(i)); },
            jsonField(m)};
}
template <class T> Field<T> f64(const char* n, double T::*m) {
    return {n, false, false, [m](T& r, const Ctx& c, int i) { r.*m = c.f64(i); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeDouble(c.f64(i)); },
            jsonField(m)};
}
template <class T> Field<T> boolean(const char* n, bool T::*m) {
    return {n, false, false, [m](T& r, const Ctx& c, int i) { r.*m = c.flag(i); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeChar(c.flag(i) ? 1 : 0); },
            jsonField(m)};
}
template <class T> Field<T> flag32(const char* n, bool T::*m) {
    return {n, false, false, [m](T& r, const Ctx& c, int i) { r.*m = c.flag(i); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeInt(c.flag(i) ? 1 : 0); },
            jsonField(m)};
}

inline void writeCount(DataOutputStream& o, const Ctx& c, int n) {
    switch (c.count) {
    case Count::Normal: o.writeInt(n); break;
    case Count::Zero: o.writeInt(0); break;
    case Count::MinusOne: o.writeInt(-1); break;
    case Count::Huge: o.writeInt(0x7fffffff); break;
    }
}
inline int elements(const Ctx& c) { return c.count == Count::Normal ? c.listLen : 0; }

template <class T, class N> Field<T> block(const char* n, N T::*m) {
    return {n, false, false, [m](T& r, const Ctx& c, int i) { r.*m = sample<N>(c.child(i)); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeData(expected<N>(c.child(i)) + c.pad); },
            jsonField(m)};
}
template <class T, class N> Field<T> optBlock(const char* n, std::optional<N> T::*m) {
    return {n, true, false, [m](T& r, const Ctx& c, int i) { r.*m = sample<N>(c.child(i)); },
            [](DataOutputStream& o, const Ctx& c, int i) { o.writeData(expected<N>(c.child(i)) + c.pad); },
            jsonField(m)};
}
template <class T, class E> Field<T> list(const char* n, QList<E> T::*m) {
    return {n, false, true,
            [m](T& r, const Ctx& c, int i) {
                (r.*m).clear();
                for (int j = 0; j < elements(c); ++j) (r.*m).append(sample<E>(c.child(i * 100 + j)));
            },
            [](DataOutputStream& o, const Ctx& c, int i) {
                writeCount(o, c, elements(c));
                for (int j = 0; j < elements(c); ++j) o.writeData(expected<E>(c.child(i * 100 + j)) + c.pad);
            },
            jsonField(m)};
}
// A list of texts, each in a block of its own.
template <class T> Field<T> textList(const char* n, QList<QString> T::*m) {
    return {n, false, true,
            [m](T& r, const Ctx& c, int i) {
                (r.*m).clear();
                for (int j = 0; j < elements(c); ++j) (r.*m).append(c.child(i * 100 + j).text(0));
            },
            [](DataOutputStream& o, const Ctx& c, int i) {
                writeCount(o, c, elements(c));
                for (int j = 0; j < elements(c); ++j) {
                    DataOutputStream b;
                    b.writeUTF(c.child(i * 100 + j).text(0));
                    o.writeData(b.toByteArray() + c.pad);
                }
            },
            jsonField(m)};
}

#ifdef TROVU_TEST_DATA_DIR
// The payload of a reply fixture, tests/data/replies/STEM.bin (empty when missing).
inline QByteArray replyFixture(const QString& stem) {
    QFile f(QStringLiteral(TROVU_TEST_DATA_DIR "/replies/") + stem + QStringLiteral(".bin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
#endif

// Collects console lines while alive.
class LogCapture {
public:
    LogCapture() { Log::setCaptureHook([this](const QString& l) { lines.append(l); }); }
    ~LogCapture() { Log::setCaptureHook({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList lines;
};

}  // namespace reckit
