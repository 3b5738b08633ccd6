/*
 * Parses the card's answer to the load initialization into upper-case hex fields, and formats the
 * load amount as the card commands expect it.
 */
#include "protocol/ECardChargeEntity.h"

#include "platform/CardHexUtil.h"

QString ECardChargeEntity::amountHex(int64_t cents) {
    // Only 1 to 0x7FFFFFFF cents are accepted. For example, 2550 cents becomes 000009F6.
    if (cents <= 0 || cents > 0x7FFFFFFF) return {};
    return CardHexUtil::leftFill(CardHexUtil::uintToHex(static_cast<uint32_t>(cents)), 8, QLatin1Char('0')).toUpper();
}

std::optional<ECardChargeEntity> ECardChargeEntity::fromAnswer(const QByteArray& answer, int64_t amountCents,
                                                               QString* error) {
    const QString hex = CardHexUtil::bytesToHex(answer);
    // The answer must be exactly 18 bytes, 16 data bytes plus the status word, which is checked as
    // the last four hex digits. The error text quotes those four digits.
    if (answer.size() != kDataBytes + 2 || !hex.endsWith(QLatin1String("9000"))) {
        if (error) *error = QStringLiteral("initialize-for-load answer %1").arg(hex.right(4));
        return std::nullopt;
    }
    const QString amount = amountHex(amountCents);
    if (amount.isEmpty()) {
        if (error) *error = QStringLiteral("load amount out of range");
        return std::nullopt;
    }
    ECardChargeEntity e;
    // Hex offsets are twice the byte offsets. The balance is bytes 0-3, the serial bytes 4-5, the
    // key number byte 6, the algorithm byte 7, the random number bytes 8-11 and MAC1 bytes 12-15.
    e.balance = hex.mid(0, 8);
    e.transactionNo = hex.mid(8, 4);
    e.keyNo = hex.mid(12, 2);
    e.algorithmID = hex.mid(14, 2);
    e.randomNum = hex.mid(16, 8);
    e.mac1 = hex.mid(24, 8);
    e.amt = amount;
    e.ka = e.keyNo + e.algorithmID;
    return e;
}
