#pragma once
// Walks a byte buffer from its first byte and returns typed values in the layout of
// DataOutputStream. Every read checks the bounds first and throws DataStreamException
// without moving the position; lengths are checked against what is left before allocating.
// Texts are read as UTF-8 or Java's modified UTF-8 (protocol/Utf8Text.h).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>

class DataInputStream {
public:
    explicit DataInputStream(const QByteArray& bytes) : data_(bytes) {}
    static std::unique_ptr<DataInputStream> dataInputStreamWithData(const QByteArray& bytes) {
        return std::make_unique<DataInputStream>(bytes);
    }

    int32_t read();  // one byte, 0..255
    int8_t readChar();
    int16_t readShort();
    int32_t readInt();
    int64_t readLong();
    float readFloat();
    double readDouble();
    bool readBoolean() { return readChar() != 0; }
    QString readUTF();
    QByteArray readData();
    // The next data block in place, without a copy: valid while the bytes this stream reads live.
    QByteArrayView readBlock();

    [[nodiscard]] int64_t length() const { return pos_; }
    void setLength(int64_t pos);
    [[nodiscard]] int64_t remaining() const { return data_.size() - pos_; }

private:
    // Throws unless n bytes are left; the check is inline, the exception is built out of line.
    void need(int64_t n, const char* what) const {
        if (n < 0 || n > remaining()) [[unlikely]]
            endOfData(n, what);
    }
    [[noreturn]] void endOfData(int64_t n, const char* what) const;
    template <typename U> U readBig();

    const QByteArray data_;
    int64_t pos_ = 0;
};
