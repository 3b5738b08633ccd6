#include "protocol/MD5.h"

#include <openssl/evp.h>

namespace MD5 {

QByteArray md5Raw(const QByteArray& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &len, EVP_md5(), nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(len));
}

QString md5(const QByteArray& bytes) { return QString::fromLatin1(md5Raw(bytes).toHex()); }

QString md5(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(0));
    return md5(zero < 0 ? text.toUtf8() : text.left(zero).toUtf8());
}

QString md5(const char* text) { return md5(QString::fromUtf8(text)); }

}  // namespace MD5
