#pragma once
// The card's answer to INITIALIZE FOR LOAD (16 data bytes and the status word "9000") and the
// values derived from it for the MAC2 request. All texts are upper-case hex.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class ECardChargeEntity {
public:
    static constexpr int kDataBytes = 16;

    QString balance;        // 8 hex digits: the purse balance before the load, in cents
    QString transactionNo;  // 4 hex digits: the online transaction serial ("cardseq")
    QString keyNo;          // 2 hex digits
    QString algorithmID;    // 2 hex digits
    QString randomNum;      // 8 hex digits
    QString mac1;           // 8 hex digits
    QString amt;            // 8 hex digits: the load amount in cents
    QString ka;             // keyNo and algorithmID

    [[nodiscard]] int64_t balanceCents() const { return balance.toLongLong(nullptr, 16); }
    [[nodiscard]] int64_t amountCents() const { return amt.toLongLong(nullptr, 16); }
    [[nodiscard]] int transactionSerial() const { return transactionNo.toInt(nullptr, 16); }

    // From the whole answer (data and status word) and the amount in cents. Nullopt, with the
    // reason in *error, unless the answer is 16 data bytes followed by "9000".
    [[nodiscard]] static std::optional<ECardChargeEntity> fromAnswer(const QByteArray& answer, int64_t amountCents,
                                                                      QString* error = nullptr);
    // The amount as the 8 hex digits of the card commands; empty outside 1 to 0x7FFFFFFF cents.
    [[nodiscard]] static QString amountHex(int64_t cents);
};
