#pragma once
// The envelope of request and reply bodies: the command type (32-bit) followed by the payload
// as one data block (32-bit length + bytes), nothing before or after.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace HttpProcessorEnvelope {

struct Parsed {
    int32_t cmdType = 0;
    QByteArray payload;
};

[[nodiscard]] QByteArray encode(int32_t cmdType, const QByteArray& payload);
// Empty optional (reason in *error) when the body ends early or carries bytes after the block.
[[nodiscard]] std::optional<Parsed> decode(const QByteArray& body, QString* error = nullptr);

}  // namespace HttpProcessorEnvelope
