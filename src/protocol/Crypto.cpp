#include "protocol/Crypto.h"
#include "protocol/Conventions.h"
#include "protocol/MD5.h"

#include <QRegularExpression>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace Crypto {

namespace {

constexpr int kBlock = 16;

std::optional<QByteArray> keyBytes(const QString& key) {
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex32.match(key).hasMatch()) return std::nullopt;
    return QByteArray::fromHex(key.toLatin1());
}

std::optional<QByteArray> ivBytes(const QString& iv) {
    const QByteArray bytes = iv.toUtf8();
    if (bytes.size() < kBlock) return std::nullopt;
    return bytes.left(kBlock);
}

std::optional<QByteArray> run(bool encrypt, const QByteArray& data, const QString& key, const QString& iv) {
    const auto k = keyBytes(key);
    const auto v = ivBytes(iv);
    if (!k || !v) return std::nullopt;
    if (!encrypt && (data.isEmpty() || data.size() % kBlock != 0)) return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k8 = reinterpret_cast<const unsigned char*>(k->constData());
    const auto* v8 = reinterpret_cast<const unsigned char*>(v->constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k8, v8, encrypt ? 1 : 0) != 1) return std::nullopt;

    QByteArray out(data.size() + kBlock, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    auto* o8 = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o8, &len1, reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<int>(data.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), o8 + len1, &len2) != 1) return std::nullopt;
    out.truncate(len1 + len2);
    return out;
}

}  // namespace

std::optional<QByteArray> aes128_decrypt(const QByteArray& data, const QString& key, const QString& iv) {
    return run(false, data, key, iv);
}

std::optional<QByteArray> aes128_encrypt(const QByteArray& data, const QString& key, const QString& iv) {
    return run(true, data, key, iv);
}

QString randomHex(int bytes) {
    QByteArray buf(bytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(buf.data()), bytes) != 1) return {};
    return QString::fromLatin1(buf.toHex());
}

QString reversed(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) {
            out.append(text[i - 1]);
            out.append(text[i]);
            --i;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

QString replyKey(const QString& token, const QString& sessionId, const QString& signature) {
    return MD5::md5(MD5::md5(token) + MD5::md5(sessionId) + MD5::md5(signature));
}

QString requestNonce(const QString& uuidText) {
    QString compact = uuidText;
    compact.remove(QLatin1Char('-'));
    return compact.toLower().mid(Conventions::kNonceOffset, Conventions::kNonceLength);
}

QString requestSignature(const QByteArray& payload, const QString& timeStamp, const QString& nonce,
                         const QString& signText) {
    const QChar sep = QLatin1Char(Conventions::kSignSeparator);
    const QString text = reversed(MD5::md5(payload)) + sep + timeStamp + sep + nonce + sep + signText;
    return nonce + sep + MD5::md5(text);
}

bool verifyRequestSignature(const QString& sign, const QByteArray& payload, const QString& timeStamp,
                            const QString& signText) {
    static const QRegularExpression form(QStringLiteral("^([0-9a-f]{16})\\|[0-9a-f]{32}$"));
    const auto m = form.match(sign);
    if (!m.hasMatch()) return false;
    const QByteArray expected = requestSignature(payload, timeStamp, m.captured(1), signText).toLatin1();
    const QByteArray given = sign.toLatin1();
    return expected.size() == given.size() && CRYPTO_memcmp(expected.constData(), given.constData(), given.size()) == 0;
}

}  // namespace Crypto
