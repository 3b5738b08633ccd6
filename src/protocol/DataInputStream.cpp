/*
 * Reads big-endian values and length-prefixed texts and blocks from the held bytes, advancing pos_
 * only after a read succeeds. Fixed-size reads go through readBig, whose need check throws before
 * any byte is used. Text and block reads first read their length. If that length is more than what
 * is left, they rewind to where the length began, so a failed read leaves the stream where it was.
 */
#include "protocol/DataInputStream.h"
#include "protocol/DataStreamException.h"
#include "protocol/Utf8Text.h"

#include <QtEndian>

#include <bit>
#include <string>

// The message gives the size needed, the offset and the bytes left. For example, a readInt at
// offset 10 of a 12-byte buffer needs 4 and has 2 left.
void DataInputStream::endOfData(int64_t n, const char* what) const {
    throw DataStreamException(std::string("end of data reading ") + what + ": need " + std::to_string(n) +
                              " bytes at offset " + std::to_string(pos_) + ", " +
                              std::to_string(remaining()) + " left");
}

// Any position from 0 to the size inclusive is allowed. Setting it to the size leaves remaining()
// at 0.
void DataInputStream::setLength(int64_t pos) {
    if (pos < 0 || pos > data_.size()) throw DataStreamException("read position out of range");
    pos_ = pos;
}

template <typename U> U DataInputStream::readBig() {
    need(sizeof(U), "value");
    const U v = qFromBigEndian<U>(data_.constData() + pos_);
    pos_ += sizeof(U);
    return v;
}

int32_t DataInputStream::read() { return readBig<uint8_t>(); }
int8_t DataInputStream::readChar() { return static_cast<int8_t>(readBig<uint8_t>()); }
int16_t DataInputStream::readShort() { return static_cast<int16_t>(readBig<uint16_t>()); }
int32_t DataInputStream::readInt() { return static_cast<int32_t>(readBig<uint32_t>()); }
int64_t DataInputStream::readLong() { return static_cast<int64_t>(readBig<uint64_t>()); }
// Float and double reinterpret the bits of the big-endian integer, which mirrors how writeFloat
// and writeDouble produce them.
float DataInputStream::readFloat() { return std::bit_cast<float>(readBig<uint32_t>()); }
double DataInputStream::readDouble() { return std::bit_cast<double>(readBig<uint64_t>()); }

QString DataInputStream::readUTF() {
    const int64_t start = pos_;
    const uint16_t n = readBig<uint16_t>();
    if (n > remaining()) {
        pos_ = start;
        throw DataStreamException("end of data reading text of " + std::to_string(n) + " bytes at offset " +
                                  std::to_string(start));
    }
    QString s = Utf8Text::decode(data_.constData() + pos_, n);
    pos_ += n;
    return s;
}

QByteArray DataInputStream::readData() { return readBlock().toByteArray(); }

QByteArrayView DataInputStream::readBlock() {
    const int64_t start = pos_;
    // The length is read unsigned and then cast to signed. Values of 2^31 and above become
    // negative and are refused, just like an overshoot.
    const int32_t n = static_cast<int32_t>(readBig<uint32_t>());
    if (n < 0 || n > remaining()) {
        pos_ = start;
        throw DataStreamException("bad data block length " + std::to_string(n) + " at offset " +
                                  std::to_string(start));
    }
    const QByteArrayView b(data_.constData() + pos_, n);
    pos_ += n;
    return b;
}
