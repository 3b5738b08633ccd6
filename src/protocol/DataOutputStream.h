#pragma once
// Appends typed values to a growing byte buffer. Layout (shared with the bus server):
// big-endian integers, IEEE-754 floats, Booleans as one byte 1/0, texts as a 16-bit
// unsigned byte count + UTF-8, data blocks as a signed 32-bit length + bytes.
#include <QByteArray>
#include <QString>
#include <cstdint>

class DataOutputStream {
public:
    DataOutputStream() = default;

    void writeChar(int8_t v);
    void writeShort(int16_t v);
    void writeInt(int32_t v);
    void writeLong(int64_t v);
    void writeFloat(float v);
    void writeDouble(double v);
    void writeBoolaen(bool v);
    // Throws DataEncodeException when the UTF-8 form passes 65,535 bytes; never cuts.
    void writeUTF(const QString& v);
    // A framed block: 32-bit length, then the bytes.
    void writeData(const QByteArray& v);
    // Raw bytes with no framing.
    void writeBytes(const QByteArray& v);
    // Bytes framed by a 16-bit unsigned count (throws past 65,535 bytes).
    void writeBytes2(const QByteArray& v);

    [[nodiscard]] QByteArray toByteArray() const { return QByteArray(data_.constData(), data_.size()); }
    [[nodiscard]] int64_t length() const { return length_; }

private:
    void append(const char* p, qsizetype n);
    template <typename U> void writeBig(U v);

    QByteArray data_;
    int64_t length_ = 0;
};
