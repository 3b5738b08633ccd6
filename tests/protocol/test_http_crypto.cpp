/*
 * Pins the request crypto to known answers: AES-128-CBC with PKCS#7 padding for a hex key and a
 * text IV, the reply key derived from the reply's headers, and the nonce-plus-digest request
 * signature. The tests also cover the strict form verification demands, the UUID and nonce
 * helpers, and reversal of a string by whole characters. Each refusal is returned as an empty
 * optional or false rather than thrown.
 */
#include "protocol/Crypto.h"
#include "protocol/HttpProcessor.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// The key is 32 hex digits, which is 16 bytes. The IV text is used as 16 raw characters, not as
// hex.
const QString kKey = QStringLiteral("000102030405060708090a0b0c0d0e0f");
const QString kIv = QStringLiteral("0123456789abcdef");
}

TEST(HttpCrypto, AesCbcPkcs7KnownAnswer) {
    // openssl enc -aes-128-cbc -K 000102..0f -iv hex("0123456789abcdef") of "hello, bus"
    const QByteArray cipher = QByteArray::fromHex("3771eb6e73284fc950bcd0ee19aa3aca");
    EXPECT_EQ(Crypto::aes128_encrypt("hello, bus", kKey, kIv), cipher);
    // The decrypted plaintext must round-trip exactly, with the padding stripped.
    EXPECT_EQ(Crypto::aes128_decrypt(cipher, kKey, kIv), QByteArray("hello, bus"));
    // An IV text longer than 16 bytes uses its first 16.
    EXPECT_EQ(Crypto::aes128_decrypt(cipher, kKey, kIv + QStringLiteral("ignored")), QByteArray("hello, bus"));
}

TEST(HttpCrypto, AesRefusesBadInput) {
    // 40 bytes of plaintext get 8 bytes of padding, which brings them up to three 16-byte blocks,
    // hence 48.
    const QByteArray cipher = *Crypto::aes128_encrypt(QByteArray(40, 'x'), kKey, kIv);
    EXPECT_EQ(cipher.size(), 48);
    EXPECT_FALSE(Crypto::aes128_decrypt(cipher.left(47), kKey, kIv));                    // not whole blocks
    EXPECT_FALSE(Crypto::aes128_decrypt(QByteArray(), kKey, kIv));                       // nothing
    EXPECT_FALSE(Crypto::aes128_decrypt(cipher, kKey.left(31), kIv));                    // key not 32 hex
    EXPECT_FALSE(Crypto::aes128_decrypt(cipher, QString(32, QLatin1Char('g')), kIv));    // key not hex
    EXPECT_FALSE(Crypto::aes128_decrypt(cipher, kKey, kIv.left(15)));                    // IV too short
    // A wrong but well-formed key must never yield the original plaintext. Whether it yields other
    // bytes or nothing is left open.
    const auto wrongKey = Crypto::aes128_decrypt(cipher, QString(32, QLatin1Char('1')), kIv);
    EXPECT_NE(wrongKey, std::optional<QByteArray>(QByteArray(40, 'x')));
}

TEST(HttpCrypto, ReplyKeyAndDecryptData) {
    const QString sig = QStringLiteral("0123456789abcdef0123456789abcdef");
    // md5(md5("t") + md5("s") + md5(sig))
    EXPECT_EQ(Crypto::replyKey(QStringLiteral("t"), QStringLiteral("s"), sig),
              QLatin1String("ce579acb7cbc3c945a737de4d6abafdc"));
    // The reply key from the headers is the key, and the 32-character signature doubles as the IV.
    const QByteArray cipher = *Crypto::aes128_encrypt("payload", Crypto::replyKey("t", "s", sig), sig);
    // The encrypted empty payload of the protocol document.
    EXPECT_EQ(Crypto::aes128_encrypt({}, QStringLiteral("ce579acb7cbc3c945a737de4d6abafdc"), sig),
              QByteArray::fromHex("ac36ee9f0f9666e08bf2bc0d37073632"));
    // A processor is built here only to reach decryptData, which derives the reply key from the
    // headers and decrypts with it.
    HttpProcessor p(QByteArray(), 1);
    EXPECT_EQ(p.decryptData(cipher, "t", "s", sig), QByteArray("payload"));
    // Changing one header changes the derived key, so the plaintext must not come back.
    EXPECT_NE(p.decryptData(cipher, "t", "other", sig), std::optional<QByteArray>(QByteArray("payload")));
}

TEST(HttpCrypto, SignatureRecipe) {
    const QByteArray payload = QByteArray::fromHex("00000005");
    const QString ts = QStringLiteral("20261213080000");
    const QString nonce = QStringLiteral("0123456789abcdef");
    const QString sign = Crypto::requestSignature(payload, ts, nonce, QStringLiteral("test-secret"));
    // The signature is the nonce, a "|", then a 32-digit lower-case digest of the payload,
    // timestamp, nonce and secret.
    EXPECT_EQ(sign, QLatin1String("0123456789abcdef|1e764700ac0ed0c3b85d1231c292a995"));
    EXPECT_TRUE(Crypto::verifyRequestSignature(sign, payload, ts, QStringLiteral("test-secret")));
    // Changing the payload, the timestamp or the secret must each make verification fail.
    EXPECT_FALSE(Crypto::verifyRequestSignature(sign, QByteArray::fromHex("00000006"), ts, QStringLiteral("test-secret")));
    EXPECT_FALSE(Crypto::verifyRequestSignature(sign, payload, QStringLiteral("20261213080001"), QStringLiteral("test-secret")));
    EXPECT_FALSE(Crypto::verifyRequestSignature(sign, payload, ts, QStringLiteral("other")));
    EXPECT_FALSE(Crypto::verifyRequestSignature(QString(), payload, ts, QStringLiteral("test-secret")));
    // The form the server accepts: 16 lower-case hexadecimal digits of any value, "|", the
    // digest in 32 lower-case ones; nothing else, even with the right digest.
    const auto signedWith = [&](const QString& n) {
        return Crypto::verifyRequestSignature(Crypto::requestSignature(payload, ts, n, QStringLiteral("test-secret")), payload,
                                              ts, QStringLiteral("test-secret"));
    };
    EXPECT_TRUE(signedWith(QStringLiteral("ffffffffffffffff")));
    // Nonces that are too short, upper-case or too long are refused, even though the digest is
    // computed consistently with them.
    EXPECT_FALSE(signedWith(QStringLiteral("0123456789abcde")));
    EXPECT_FALSE(signedWith(QStringLiteral("0123456789ABCDEF")));
    EXPECT_FALSE(signedWith(QStringLiteral("0123456789abcdef0")));
    // Upper-casing the signature or adding trailing text breaks the exact form, so verification
    // fails.
    EXPECT_FALSE(Crypto::verifyRequestSignature(sign.toUpper(), payload, ts, QStringLiteral("test-secret")));
    EXPECT_FALSE(Crypto::verifyRequestSignature(sign + QLatin1Char(' '), payload, ts, QStringLiteral("test-secret")));
    EXPECT_FALSE(Crypto::verifyRequestSignature(QStringLiteral("0123456789abcdef|1E764700AC0ED0C3B85D1231C292A995"), payload,
                                                ts, QStringLiteral("test-secret")));

    // The nonce is the UUID's second, third and fourth groups plus the first four digits of the
    // fifth, lower-cased. For example, 0123-4567-89AB-CDEF gives 0123456789abcdef.
    EXPECT_EQ(Crypto::requestNonce(QStringLiteral("AAAAAAAA-0123-4567-89AB-CDEFBBBBBBBB")), QLatin1String("0123456789abcdef"));
    const QString uuid = HttpProcessor::uuid();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(uuid).hasMatch()) << uuid.toStdString();
    // Reversal works on whole characters: the emoji's surrogate pair stays together and keeps its
    // order.
    EXPECT_EQ(HttpProcessor::reveserString(QStringLiteral("ab|站😀")), QStringLiteral("😀站|ba"));
}
