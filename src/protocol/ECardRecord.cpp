/*
 * Decodes one purse record answer. The money fields are read as big-endian numbers and kept both
 * in cents and as CardMoney texts. The other fields are hex texts cut by byte offset.
 * shownDateTime reformats the date and time texts for display when they parse.
 */
#include "protocol/ECardRecord.h"

#include "platform/CardHexUtil.h"
#include "protocol/CardMoney.h"

#include <QDate>
#include <QTime>

namespace {
// Folds count bytes, most significant first, starting at byte from. Counts up to 4 fit in the
// result. fromAnswer calls it only after checking that the answer holds 23 bytes.
uint32_t bigEndian(const QByteArray& bytes, int from, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[from + i]);
    return value;
}
}  // namespace

std::optional<ECardRecord> ECardRecord::fromAnswer(const QByteArray& answer, QString* error) {
    if (answer.size() < kDataBytes) {
        if (error) *error = QStringLiteral("record answer of %1 bytes, %2 needed").arg(answer.size()).arg(kDataBytes);
        return std::nullopt;
    }
    const QString hex = CardHexUtil::bytesToHex(answer);
    ECardRecord r;
    r.transactionNo = hex.mid(0, 4);
    // Bytes 2-4 hold an unsigned 3-byte overdraft, at most 16,777,215 cents.
    r.overdrawCents = bigEndian(answer, 2, 3);
    // The amount is a signed 32-bit number of cents.
    r.transactionCents = static_cast<int32_t>(bigEndian(answer, 5, 4));
    r.overdrawMoney = CardMoney::centsText(r.overdrawCents);
    r.transactionMoney = CardMoney::centsText(r.transactionCents);
    r.transactionType = hex.mid(18, 2);
    r.posNo = hex.mid(20, 12);
    r.transactionDate = hex.mid(32, 8);
    r.transactionTime = hex.mid(40, 6);
    return r;
}

QString ECardRecord::shownDateTime() const {
    // The date and time texts are the hex digits of the bytes, parsed here as decimal digits. For
    // example, a byte 0x12 reads as "12".
    const QDate date = QDate::fromString(transactionDate, QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(transactionTime, QStringLiteral("HHmmss"));
    return QStringLiteral("%1 %2").arg(date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : transactionDate,
                                       time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : transactionTime);
}
