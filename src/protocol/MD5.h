#pragma once
// MD5 digests as 32 lower-case hexadecimal digits.
#include <QByteArray>
#include <QString>

namespace MD5 {

// Digest of the text's UTF-8 bytes up to its first zero character.
[[nodiscard]] QString md5(const QString& text);
[[nodiscard]] QString md5(const char* text);
// Digest of all the bytes.
[[nodiscard]] QString md5(const QByteArray& bytes);
// The raw 16-byte digest.
[[nodiscard]] QByteArray md5Raw(const QByteArray& bytes);

}  // namespace MD5
