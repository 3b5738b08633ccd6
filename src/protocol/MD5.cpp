/*
 * Computes MD5 with Qt's QCryptographicHash; the text overloads convert to UTF-8 and pass the
 * bytes on to the byte overload, which hex-encodes the raw digest, so "ab" followed by a zero
 * character and "cd" gives the digest of "ab".
 */
#include "protocol/MD5.h"

#include <QCryptographicHash>

namespace MD5 {

QByteArray md5Raw(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

QString md5(const QByteArray& bytes) { return QString::fromLatin1(md5Raw(bytes).toHex()); }

QString md5(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(0));
    return md5(zero < 0 ? text.toUtf8() : text.left(zero).toUtf8());
}

QString md5(const char* text) { return md5(QString::fromUtf8(text)); }

}  // namespace MD5
