// A map tile's bytes as a tile server or an offline package hands them over, walked by the
// PNG chunk and JPEG marker walks before any decoder sees them. Nothing may read outside the
// bytes or abort; what a walk keeps is no larger than what it was given, and walks again to
// the very same bytes.
#include "platform/ui/MapTileDecoder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray kept = MapTileDecoder::pixelsOnly(bytes);
    if (kept.isEmpty()) return 0;
    if (kept.size() > bytes.size() || MapTileDecoder::pixelsOnly(kept) != kept) __builtin_trap();
    return 0;
}
