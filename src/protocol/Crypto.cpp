/*
 * Implements the AES-128-CBC wrapper and the signing recipes built on MD5. Key and IV texts are
 * checked and turned into bytes, then passed to a cipher function that is resolved once through
 * PluginModule. If that function cannot be found, every encrypt and decrypt returns an empty
 * optional. A request signature is checked by taking the nonce out of the given value, rebuilding
 * the signature with requestSignature, and comparing the two byte by byte.
 */
#include "protocol/Crypto.h"
#include "platform/Log.h"
#include "platform/PluginModule.h"
#include "protocol/CipherModule.h"
#include "protocol/Conventions.h"
#include "protocol/MD5.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <limits>

namespace Crypto {

namespace {

// The AES block size in bytes. The output buffer also gets one extra block of room for padding.
constexpr int kBlock = 16;

std::optional<QByteArray> keyBytes(const QString& key) {
    // Only exactly 32 hex digits, in either case, are accepted. A shorter or longer text, or one
    // with other characters, gives nullopt instead of a partial key.
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex32.match(key).hasMatch()) return std::nullopt;
    return QByteArray::fromHex(key.toLatin1());
}

std::optional<QByteArray> ivBytes(const QString& iv) {
    // Only the first 16 UTF-8 bytes are used, so a longer IV text is cut. A 10-character ASCII
    // text gives 10 bytes and is refused.
    const QByteArray bytes = iv.toUtf8();
    if (bytes.size() < kBlock) return std::nullopt;
    return bytes.left(kBlock);
}

// The cipher module, looked up once in the modules' search path (PluginModule::searchPath).
Aes128CbcFunction cipher() {
    // The static initializer runs once. A missing module is therefore logged once, and every later
    // call gets the same null function.
    static const Aes128CbcFunction function = []() -> Aes128CbcFunction {
        const QString builtAt = QStringLiteral(TROVU_CRYPTO_MODULE);   // set by the build
        const auto found = PluginModule::resolve(PluginModule::searchPath(QStringLiteral("libtrovu_crypto.so"), builtAt),
                                                 kAes128CbcSymbol, QStringLiteral("cipher module"));
        if (found.function) return reinterpret_cast<Aes128CbcFunction>(found.function);
        Log::line(QStringLiteral("no cipher module: nothing can be encrypted or decrypted"));
        return nullptr;
    }();
    return function;
}

std::optional<QByteArray> run(bool encrypt, const QByteArray& data, const QString& key, const QString& iv) {
    const auto k = keyBytes(key);
    const auto v = ivBytes(iv);
    if (!k || !v) return std::nullopt;
    // Ciphertext must be a nonempty whole number of 16-byte blocks. For example, 33 bytes is
    // refused before the cipher is called.
    if (!encrypt && (data.isEmpty() || data.size() % kBlock != 0)) return std::nullopt;
    // Keeps data.size() + kBlock within int, since that sum sizes the buffer and the size is
    // handed to the cipher as an int.
    if (data.size() > std::numeric_limits<int>::max() - kBlock) return std::nullopt;
    const Aes128CbcFunction aes = cipher();
    if (!aes) return std::nullopt;

    // PKCS#7 padding adds 1 to 16 bytes, so one extra block is enough. For example, 32 bytes of
    // input encrypt to 48.
    QByteArray out(data.size() + kBlock, Qt::Uninitialized);
    int length = 0;
    // The cipher reports success as 1 and writes the real output length. Any other return value,
    // such as bad padding on decrypt, becomes nullopt.
    if (aes(encrypt ? 1 : 0, reinterpret_cast<const unsigned char*>(k->constData()),
            reinterpret_cast<const unsigned char*>(v->constData()), reinterpret_cast<const unsigned char*>(data.constData()),
            static_cast<int>(data.size()), reinterpret_cast<unsigned char*>(out.data()), &length) != 1)
        return std::nullopt;
    // Drops the unused slack, keeping only the length the cipher reported.
    out.truncate(length);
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
    if (bytes <= 0) return {};
    // The system's generator (getrandom on Linux), fit for keys and nonces.
    QList<quint32> words((bytes + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.constData()), bytes).toHex());
}

QString reversed(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        // The walk goes from the end. A low surrogate with a high surrogate just before it is
        // copied as the pair, in its original order, so the code point stays valid. A lone
        // surrogate is copied as a single unit.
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
    // Each part is hashed on its own. The three 32-digit hashes are joined into 96 characters and
    // hashed again down to 32.
    return MD5::md5(MD5::md5(token) + MD5::md5(sessionId) + MD5::md5(signature));
}

QString requestNonce(const QString& uuidText) {
    QString compact = uuidText;
    // A 36-character UUID text becomes 32 hex digits, and the nonce is digits 8 to 23.
    // Lower-casing is needed because the verifier's pattern accepts only lower-case digits.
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
    // The value must be 16 lower-case hex digits, "|", then 32 lower-case hex digits. The first
    // group, the nonce, is fed back into requestSignature to rebuild the expected value.
    static const QRegularExpression form(QStringLiteral("^([0-9a-f]{16})\\|[0-9a-f]{32}$"));
    const auto m = form.match(sign);
    if (!m.hasMatch()) return false;
    const QByteArray expected = requestSignature(payload, timeStamp, m.captured(1), signText).toLatin1();
    const QByteArray given = sign.toLatin1();
    if (expected.size() != given.size()) return false;
    // Every byte compared, whatever the first difference: the time tells nothing of the signature.
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i)
        difference = static_cast<unsigned char>(difference | (expected[i] ^ given[i]));
    return difference == 0;
}

}  // namespace Crypto
