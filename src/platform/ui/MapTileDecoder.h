#pragma once
// A map tile's picture from its encoded bytes, with all the work a file may ask for bounded
// before a decoder sees it. The file's structure is walked first (cheap, linear in its size):
// a PNG keeps only the chunks that make pixels (IHDR, PLTE, tRNS, IDAT, IEND) and its image
// data must inflate to exactly the rows its header declares; a JPEG keeps no text or
// application data beyond JFIF and Adobe and holds at most kMaxJpegScans scans. Only then
// does Qt decode what is left. The picture carries no text or colour space: what it holds is
// its pixels.
//
// Pure functions, safe on any thread (the tile layer calls them on its decoding threads).
#include <QByteArray>
#include <QImage>

namespace MapTileDecoder {

inline constexpr int kTileSize = 256;
inline constexpr qint64 kMaxBytes = 1 << 20;
inline constexpr int kMaxJpegScans = 32;

// The bytes a decoder may be given: the PNG or JPEG without the parts that are no pixels;
// empty when the file is refused (not a tile's size, damaged, more image data than its
// header declares, too many scans, another format).
[[nodiscard]] QByteArray pixelsOnly(const QByteArray& data);

// The tile's picture in ARGB32 premultiplied, kTileSize square; null when refused.
[[nodiscard]] QImage decode(const QByteArray& data);

}  // namespace MapTileDecoder
