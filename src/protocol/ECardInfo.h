#pragma once
// The card's public data, read from its answer to the read of the public data file (30 bytes;
// bytes after them, such as the status word, are ignored), plus the four fields the card
// reading adds. Every field is a text cut from the answer's upper-case hex.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class ECardInfo {
public:
    static constexpr int kAnswerBytes = 30;

    QString cardIssuers;
    QString cityCode;
    QString industryCode;
    QString rfu;
    QString cardCode;           // hex of bytes 8-11, then bytes 12-15 unsigned in decimal, at least 8 digits
    QString cardMainType;
    QString cardSecondaryType;
    QString issueDate;
    QString equipmentInfo;
    QString version;
    QString effectiveDate;      // the card's validity date, yyyyMMdd (filled by the card reading)
    QString startTime;
    QString cardFlag;
    QString balance;            // the purse balance in cents, decimal (filled by the card reading)

    // Nullopt, with the reason in *error, for an answer shorter than 30 bytes.
    [[nodiscard]] static std::optional<ECardInfo> initWithData(const QByteArray& answer, QString* error = nullptr);
    [[nodiscard]] int64_t balanceCents() const { return balance.toLongLong(); }
};
