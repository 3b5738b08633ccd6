/*
 * Turns a tile's encoded bytes into a picture only after a cheap walk over the file has bounded
 * the work it can cause. pixelsOnly picks the walk by the leading bytes: pngPixels copies the
 * allowed chunks in order and checks with inflatesTo that the image data inflates to exactly the
 * size pngImageDataSize derives from the header, while jpegPixels copies segments and scan data,
 * dropping application and comment segments and counting frames and scans. decode runs Qt's reader
 * only on that copy, checks the format and size before and after reading, and copies the pixels
 * into a fresh image.
 */
#include "platform/ui/MapTileDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cstring>

namespace MapTileDecoder {

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

quint32 be32(const char* p) { return qFromBigEndian<quint32>(p); }
quint16 be16(const char* p) { return qFromBigEndian<quint16>(p); }

// The bytes of filtered image data a PNG header declares: each row of each (Adam7) pass is a
// filter byte and its pixels. 0 for a header no decoder accepts.
qint64 pngImageDataSize(const char* ihdr) {
    // The 13-byte header body starts with width and height, then depth, colour type, compression,
    // filter and interlace, one byte each.
    const quint32 width = be32(ihdr), height = be32(ihdr + 4);
    const int depth = quint8(ihdr[8]), colour = quint8(ihdr[9]);
    const int compression = quint8(ihdr[10]), filter = quint8(ihdr[11]), interlace = quint8(ihdr[12]);
    int channels = 0;
    // Channels per colour type; a depth that type does not allow leaves 0, which refuses the
    // header below.
    switch (colour) {
    case 0: channels = (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16) ? 1 : 0; break;
    case 3: channels = (depth == 1 || depth == 2 || depth == 4 || depth == 8) ? 1 : 0; break;
    case 2: channels = (depth == 8 || depth == 16) ? 3 : 0; break;
    case 4: channels = (depth == 8 || depth == 16) ? 2 : 0; break;
    case 6: channels = (depth == 8 || depth == 16) ? 4 : 0; break;
    default: break;
    }
    if (!channels || compression != 0 || filter != 0 || interlace > 1) return 0;
    if (width != quint32(kTileSize) || height != quint32(kTileSize)) return 0;
    const qint64 bitsPerPixel = qint64(channels) * depth;
    // Each row is one filter byte plus its pixels rounded up to whole bytes: 256 wide RGBA at
    // depth 8 gives 1 + 1024 = 1025 bytes, so 256 rows need 262400.
    const auto rows = [bitsPerPixel](qint64 w, qint64 h) { return w > 0 && h > 0 ? h * (1 + (w * bitsPerPixel + 7) / 8) : 0; };
    if (interlace == 0) return rows(width, height);
    struct Pass {
        int x0, y0, dx, dy;
    };
    // Each interlace pass's first column and row and its steps; a pass with no columns or no rows
    // adds nothing.
    constexpr std::array<Pass, 7> passes{{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    qint64 total = 0;
    // For the first pass of a 256 square, (256 + 7) / 8 = 32 columns and 32 rows, so at 32 bits a
    // pixel it adds 32 × (1 + 128) = 4128 bytes.
    for (const Pass& p : passes)
        total += rows((qint64(width) - p.x0 + p.dx - 1) / p.dx, (qint64(height) - p.y0 + p.dy - 1) / p.dy);
    return total;
}

// Inflates the image data into a scratch buffer, counting: true when the stream ends at
// exactly `expected` bytes. Stops as soon as it passes them.
bool inflatesTo(const QList<QByteArrayView>& parts, qint64 expected) {
    // Zeroed so that zlib's default allocators are used and no input is set yet.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    // The output is only counted, never kept, so one 32 KiB buffer is rewritten on each step.
    std::array<Bytef, 1 << 15> scratch{};
    int result = Z_OK;
    for (const QByteArrayView& part : parts) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
        z.avail_in = uInt(part.size());
        for (;;) {
            z.next_out = scratch.data();
            z.avail_out = uInt(scratch.size());
            result = inflate(&z, Z_NO_FLUSH);
            // Passing the expected size ends the inflation at once, so data that would expand
            // further is never inflated.
            if (qint64(z.total_out) > expected) result = Z_DATA_ERROR;
            if (result == Z_BUF_ERROR) result = Z_OK;   // no progress: the next chunk's bytes are wanted
            // A full scratch buffer may mean more output is pending, so the loop only moves to the
            // next part once input is used up and output had room.
            if (result != Z_OK || (z.avail_in == 0 && z.avail_out != 0)) break;
        }
        if (result != Z_OK) break;
    }
    // A stream that ends early (still Z_OK) or ends short of the expected bytes is refused alike.
    const bool complete = result == Z_STREAM_END && qint64(z.total_out) == expected;
    inflateEnd(&z);
    return complete;
}

QByteArray pngPixels(const QByteArray& data) {
    QByteArray out = kPngSignature;
    QList<QByteArrayView> imageData;
    qint64 expected = 0;
    bool palette = false, paletteNeeded = false, imageDataEnded = false;
    qsizetype pos = kPngSignature.size();
    for (;;) {
        // Each chunk needs 12 bytes beyond its body: length, type and check value.
        if (data.size() - pos < 12) return {};
        const quint32 length = be32(data.constData() + pos);
        if (length > quint32(data.size() - pos - 12)) return {};
        const QByteArray type = data.mid(pos + 4, 4);
        for (const char c : type)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return {};
        const char* body = data.constData() + pos + 8;
        const QByteArrayView chunk(data.constData() + pos, qsizetype(length) + 12);
        pos += qsizetype(length) + 12;
        // Only kept chunks grow out, so this is true until the first chunk is kept; skipped chunks
        // before IHDR therefore still refuse the file.
        const bool first = out.size() == kPngSignature.size();
        if (first != (type == "IHDR")) return {};
        if (type == "IHDR") {
            if (length != 13) return {};
            expected = pngImageDataSize(body);
            if (!expected) return {};
            paletteNeeded = quint8(body[9]) == 3;
        } else if (type == "PLTE") {
            // At most one palette, before the image data, of 1 to 256 three-byte entries.
            if (palette || !imageData.isEmpty() || length == 0 || length > 768 || length % 3 != 0) return {};
            palette = true;
        } else if (type == "tRNS") {
            if (!imageData.isEmpty() || length > 256) return {};
        } else if (type == "IDAT") {
            if (imageDataEnded) return {};   // image data comes in one run of chunks
            imageData.append(QByteArrayView(body, length));
        } else if (type == "IEND") {
            // All checks that need the whole file meet here; the costly inflation runs last.
            if (imageData.isEmpty() || (paletteNeeded && !palette) || !inflatesTo(imageData, expected)) return {};
            out.append(chunk.data(), chunk.size());
            return out;
        } else if (type[0] >= 'A' && type[0] <= 'Z') {
            return {};   // a critical chunk no tile needs
        } else {
            // Text, colour profiles, animation and the rest: no pixels, left out.
            if (!imageData.isEmpty()) imageDataEnded = true;
            continue;
        }
        // Any kept chunk after image data closes the run, so a later image data chunk is refused.
        if (type != "IDAT" && !imageData.isEmpty()) imageDataEnded = true;
        out.append(chunk.data(), chunk.size());
    }
}

// The markers this walk counts as frame headers: the range with three values left out.
bool isFrameHeader(quint8 marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

QByteArray jpegPixels(const QByteArray& data) {
    const auto* bytes = reinterpret_cast<const quint8*>(data.constData());
    const qsizetype size = data.size();
    QByteArray out("\xFF\xD8", 2);
    qsizetype pos = 2;
    int scans = 0, frames = 0;
    for (;;) {
        if (pos >= size || bytes[pos] != 0xFF) return {};
        while (pos < size && bytes[pos] == 0xFF) ++pos;   // fill bytes
        if (pos >= size) return {};
        const quint8 marker = bytes[pos++];
        // The end needs exactly one frame header and at least one scan.
        if (marker == 0xD9) {
            if (frames != 1 || scans == 0) return {};
            out.append("\xFF\xD9", 2);
            return out;
        }
        if (marker == 0x00 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return {};   // no segment may start here
        if (size - pos < 2) return {};
        // The length counts its own two bytes, so 2 is the smallest.
        const quint16 length = be16(data.constData() + pos);
        if (length < 2 || length > size - pos) return {};
        // start is the last 0xFF before the marker, so the fill bytes skipped above are not
        // copied.
        const qsizetype start = pos - 2, end = pos + length;
        pos = end;
        if (isFrameHeader(marker)) {
            if (++frames > 1 || length < 8) return {};
            // Height and width follow the marker, the length and one precision byte.
            const quint16 height = be16(data.constData() + start + 5), width = be16(data.constData() + start + 7);
            if (width != kTileSize || height != kTileSize) return {};
        }
        // Two application markers outside this set are copied like any other segment.
        const bool appData = (marker >= 0xE1 && marker <= 0xED) || marker == 0xEF || marker == 0xFE;
        if (appData) continue;   // comments, EXIF, colour profiles: no pixels
        out.append(data.constData() + start, end - start);
        if (marker != 0xDA) continue;
        if (frames != 1 || ++scans > kMaxJpegScans) return {};
        // The scan's coded data runs to the next marker that is neither a stuffed 0xFF nor a restart.
        qsizetype scan = pos;
        // Example: in FF 00 and FF D3 the walk goes on; at FF followed by any other byte the
        // scan's data ends.
        while (scan + 1 < size && !(bytes[scan] == 0xFF && bytes[scan + 1] != 0x00 &&
                                    !(bytes[scan + 1] >= 0xD0 && bytes[scan + 1] <= 0xD7)))
            ++scan;
        // Scan data with no marker after it refuses the file.
        if (scan + 1 >= size) return {};
        out.append(data.constData() + pos, scan - pos);
        pos = scan;
    }
}

}  // namespace

QByteArray pixelsOnly(const QByteArray& data) {
    // The size bound comes first, so no walk runs over more than kMaxBytes.
    if (data.isEmpty() || data.size() > kMaxBytes) return {};
    if (data.startsWith(kPngSignature)) return pngPixels(data);
    if (data.startsWith(QByteArrayView("\xFF\xD8\xFF", 3))) return jpegPixels(data);
    return {};
}

QImage decode(const QByteArray& data) {
    const QByteArray pixels = pixelsOnly(data);
    if (pixels.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(pixels);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg") return {};
    // The size is checked from the header before read(), so a picture of another size is never
    // decoded.
    if (reader.size() != QSize(kTileSize, kTileSize)) return {};
    QImage image = reader.read();
    if (image.size() != QSize(kTileSize, kTileSize)) return {};
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // A picture of its own pixels only: the decoder's text keys and colour space stay behind.
    QImage tile(image.size(), QImage::Format_ARGB32_Premultiplied);
    // With equal row lengths (1024 bytes at 256 pixels) one copy moves every row in place.
    if (tile.isNull() || tile.bytesPerLine() != image.bytesPerLine()) return {};
    std::memcpy(tile.bits(), image.constBits(), size_t(image.sizeInBytes()));
    return tile;
}

}  // namespace MapTileDecoder
