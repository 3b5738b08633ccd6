/*
 * Converts between bytes, numbers and hex text; every parser goes through nibble, which maps one
 * character to 0-15, or -1 for a non-hex character.
 */
#include "platform/CardHexUtil.h"

namespace CardHexUtil {

namespace {
int nibble(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}
}  // namespace

QString bytesToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

std::optional<QByteArray> hexToBytes(const QString& hex) {
    // "ABC" becomes "0ABC", read as the bytes 0x0A and 0xBC; empty text gives an empty array, not
    // nullopt.
    const QString even = hex.size() % 2 ? QLatin1Char('0') + hex : hex;
    QByteArray out;
    out.reserve(even.size() / 2);
    for (qsizetype i = 0; i < even.size(); i += 2) {
        const int hi = nibble(even[i]);
        const int lo = nibble(even[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.append(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

std::optional<uint32_t> hexToUInt(const QString& hex) {
    // At most 8 digits are allowed, so "FFFFFFFF" (4294967295) is the largest value and the sum
    // cannot wrap.
    if (hex.isEmpty() || hex.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (QChar c : hex) {
        const int n = nibble(c);
        if (n < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(n);
    }
    return value;
}

QString uintToHex(uint32_t value) { return QString::number(value, 16); }

QString leftFill(const QString& text, int width, QChar fill) {
    // leftFill("7", 3, '0') gives "007"; a zero or negative width returns the text as it is.
    return text.size() >= width ? text : QString(width - text.size(), fill) + text;
}

bool isHex(const QString& text, int digits) {
    if (text.size() != digits) return false;
    for (QChar c : text)
        if (nibble(c) < 0) return false;
    return true;
}

}  // namespace CardHexUtil
