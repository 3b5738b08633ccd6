/*
 * Encodes values into data_ most significant byte first, and length_ counts every byte appended.
 * Framed writes check their length against the frame's range before writing anything, so a
 * DataEncodeException leaves the buffer unchanged.
 */
#include "protocol/DataOutputStream.h"
#include "protocol/DataStreamException.h"

#include <bit>
#include <limits>

void DataOutputStream::append(const char* p, qsizetype n) {
    data_.append(p, n);
    length_ += n;
}

template <typename U> void DataOutputStream::writeBig(U v) {
    char buf[sizeof(U)];
    // Shifts out the top byte first. For example, writeInt(258) writes 00 00 01 02.
    for (size_t i = 0; i < sizeof(U); ++i) buf[i] = static_cast<char>((v >> (8 * (sizeof(U) - 1 - i))) & 0xFF);
    append(buf, sizeof(U));
}

// Signed values are cast to the unsigned type of the same width so the shifts are well defined.
// For example, -1 as a short gives FF FF.
void DataOutputStream::writeChar(int8_t v) { writeBig(static_cast<uint8_t>(v)); }
void DataOutputStream::writeShort(int16_t v) { writeBig(static_cast<uint16_t>(v)); }
void DataOutputStream::writeInt(int32_t v) { writeBig(static_cast<uint32_t>(v)); }
void DataOutputStream::writeLong(int64_t v) { writeBig(static_cast<uint64_t>(v)); }
void DataOutputStream::writeFloat(float v) { writeBig(std::bit_cast<uint32_t>(v)); }
void DataOutputStream::writeDouble(double v) { writeBig(std::bit_cast<uint64_t>(v)); }
void DataOutputStream::writeBoolaen(bool v) { writeChar(v ? 1 : 0); }

void DataOutputStream::writeUTF(const QString& v) { writeBytes2(v.toUtf8()); }

void DataOutputStream::writeBytes2(const QByteArray& v) {
    // The limit counts UTF-8 bytes, not characters. For example, 30,000 three-byte characters make
    // 90,000 bytes and are refused.
    if (v.size() > std::numeric_limits<uint16_t>::max())
        throw DataEncodeException("text of " + std::to_string(v.size()) + " bytes exceeds 65535");
    writeBig(static_cast<uint16_t>(v.size()));
    append(v.constData(), v.size());
}

void DataOutputStream::writeData(const QByteArray& v) {
    if (v.size() > std::numeric_limits<int32_t>::max())
        throw DataEncodeException("data block exceeds 2^31-1 bytes");
    writeInt(static_cast<int32_t>(v.size()));
    append(v.constData(), v.size());
}

void DataOutputStream::writeBytes(const QByteArray& v) { append(v.constData(), v.size()); }
