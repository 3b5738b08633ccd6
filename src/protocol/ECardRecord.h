#pragma once
// One transaction record of the card's purse: the answer to one record read, 23 data bytes
// normally followed by the 2-byte status word. Money fields are kept in cents and as texts.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class ECardRecord {
public:
    static constexpr int kDataBytes = 23;
    static constexpr int kMaxAnswerBytes = 25;   // data and status word

    QString transactionNo;     // serial number, hex
    QString overdrawMoney;     // "0.00"
    QString transactionMoney;  // "25.50"
    QString transactionType;   // hex; "02" a load
    QString posNo;             // terminal number, hex
    QString transactionDate;   // hex, yyyyMMdd
    QString transactionTime;   // hex, HHmmss
    int64_t overdrawCents = 0;
    int64_t transactionCents = 0;

    [[nodiscard]] bool isLoad() const { return transactionType == QLatin1String("02"); }
    // Date and time as a person reads them, joined by a space ("2026-12-14 06:53:17"); a part
    // that is no valid date or time is shown as the card gave it.
    [[nodiscard]] QString shownDateTime() const;
    // Nullopt, with the reason in *error, for an answer shorter than 23 bytes.
    [[nodiscard]] static std::optional<ECardRecord> fromAnswer(const QByteArray& answer, QString* error = nullptr);
};
