#pragma once
// AES-128 and the signing recipes that the application and the bus server share.
// Cipher: AES-128-CBC with PKCS#7 padding. The key text is 32 hexadecimal digits read as the
// 16 key bytes; the IV text gives its first 16 UTF-8 bytes (a shorter IV text is refused).
#include <QByteArray>
#include <QString>
#include <optional>

namespace Crypto {

// Empty optional on a malformed key or IV text, or on bytes that do not decrypt (bad length, padding).
[[nodiscard]] std::optional<QByteArray> aes128_decrypt(const QByteArray& data, const QString& key, const QString& iv);
[[nodiscard]] std::optional<QByteArray> aes128_encrypt(const QByteArray& data, const QString& key, const QString& iv);

// Cryptographically random bytes, as lower-case hexadecimal digits (2 per byte).
[[nodiscard]] QString randomHex(int bytes);

// The reversed text, one code point at a time (surrogate pairs stay whole).
[[nodiscard]] QString reversed(const QString& text);

// Reply key: md5(md5(token) + md5(sessionId) + md5(signature)), 32 lower-case hexadecimal digits.
[[nodiscard]] QString replyKey(const QString& token, const QString& sessionId, const QString& signature);

// Request signature: nonce + "|" + md5(reversed(md5(payload)) + "|" + timeStamp + "|" + nonce + "|" + signText).
// The nonce is 16 characters cut out of a fresh UUID (see requestNonce).
[[nodiscard]] QString requestSignature(const QByteArray& payload, const QString& timeStamp, const QString& nonce,
                                       const QString& signText);
// The nonce part of a UUID text: hyphens removed, lower-cased, characters 8 to 23.
[[nodiscard]] QString requestNonce(const QString& uuidText);
// Checks a "sign" header value against the payload and time stamp (constant-time compare).
[[nodiscard]] bool verifyRequestSignature(const QString& sign, const QByteArray& payload, const QString& timeStamp,
                                          const QString& signText);

}  // namespace Crypto
