#pragma once
// The card-side steps of reading and loading, as blocking functions over a secure-element
// channel: they run on worker threads and hold no state.
#include "platform/SEChannel.h"
#include "protocol/ECardChargeEntity.h"
#include "protocol/ECardInfo.h"
#include "protocol/ECardRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace ECardCardCommands {

// The command's answer, or nullopt (no answer, disconnected, bad hex).
[[nodiscard]] std::optional<QByteArray> send(SEChannel& channel, const QString& commandHex);
[[nodiscard]] bool isOk(const std::optional<QByteArray>& answer);

// Select, public data, validity date and balance. Nullopt (reason in *error) on any failure.
[[nodiscard]] std::optional<ECardInfo> getCardInfo(SEChannel& channel, QString* error = nullptr);
// Records 1 to 10; stops at the first missing, short or over-long answer.
[[nodiscard]] QList<ECardRecord> readRecords(SEChannel& channel);

struct Proof {
    enum Kind { Loaded, NotLoaded, Unknown } kind = Unknown;
    QString mac2;
    QString tac;
};
// What the card proves of the load with this serial.
[[nodiscard]] Proof proveLoad(SEChannel& channel, const QString& cardseq);

struct Init {
    enum Kind { Ready, PinRefused, Refused, NoAnswer } kind = NoAnswer;
    ECardChargeEntity entity;
    QString status;   // the card's status word when refused
};
// VERIFY once (never retried: a second wrong try brings the card nearer to blocking), then
// INITIALIZE FOR LOAD.
[[nodiscard]] Init initForLoad(SEChannel& channel, const QString& pin, int64_t amountCents);

struct Credit {
    enum Kind { Loaded, Refused, Unknown } kind = Unknown;
    QString tac;
};
[[nodiscard]] Credit creditForLoad(SEChannel& channel, const QString& reqtime, const QString& mac2);

}  // namespace ECardCardCommands
