#pragma once
// Shared body of the record fuzzers. A decode may fail only with DataStreamException. A record
// that decodes must encode, decode again and encode to the same bytes (the first encode may
// refuse a text that grew past 65,535 bytes when invalid UTF-8 became replacement characters).
#include "platform/Log.h"
#include "protocol/DataStreamException.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

template <class T> void decodeAndRoundTrip(const QByteArray& bytes) {
    QByteArray once;
    try {
        once = T::deserialize(bytes).serialize();
    } catch (const DataStreamException&) {
        return;
    } catch (const DataEncodeException&) {
        return;
    }
    // Anything thrown here is a finding: bytes our own encoder wrote must decode.
    const QByteArray twice = T::deserialize(once).serialize();
    if (twice != once) std::abort();
}

// The first byte picks the decoder, the rest is its input.
template <class... Ts> int run(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::setCaptureHook([](const QString&) {});  // guards' console lines
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    size_t pick = data[0] % sizeof...(Ts);
    size_t i = 0;
    ((i++ == pick ? decodeAndRoundTrip<Ts>(bytes) : void()), ...);
    return 0;
}

}  // namespace fuzz
