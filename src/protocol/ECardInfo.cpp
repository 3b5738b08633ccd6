/*
 * Cuts the card's public-data answer into hex fields by byte offset. Only the card code is partly
 * converted, with its last four bytes turned into decimal.
 */
#include "protocol/ECardInfo.h"

#include "platform/CardHexUtil.h"

std::optional<ECardInfo> ECardInfo::initWithData(const QByteArray& answer, QString* error) {
    if (answer.size() < kAnswerBytes) {
        if (error) *error = QStringLiteral("public data answer of %1 bytes, %2 needed").arg(answer.size()).arg(kAnswerBytes);
        return std::nullopt;
    }
    const QString hex = CardHexUtil::bytesToHex(answer);
    ECardInfo info;
    // Each byte is two hex digits, so hex position 2n is where byte n starts.
    info.cardIssuers = hex.mid(0, 4);
    info.cityCode = hex.mid(4, 4);
    info.industryCode = hex.mid(8, 4);
    info.rfu = hex.mid(14, 2);
    // Bytes 12-15 as an unsigned big-endian number: never negative, at most ten digits.
    const auto* b = reinterpret_cast<const unsigned char*>(answer.constData());
    // For example, bytes 00 00 30 39 give 12345, which is padded to 00012345. A larger value keeps
    // all its digits, up to ten.
    const uint32_t serial = (uint32_t{b[12]} << 24) | (uint32_t{b[13]} << 16) | (uint32_t{b[14]} << 8) | b[15];
    info.cardCode = hex.mid(16, 8) + QStringLiteral("%1").arg(serial, 8, 10, QLatin1Char('0'));
    info.cardMainType = hex.mid(32, 2);
    info.cardSecondaryType = hex.mid(34, 2);
    info.issueDate = hex.mid(36, 8);
    info.equipmentInfo = hex.mid(44, 12);
    info.version = hex.mid(56, 4);
    return info;
}
