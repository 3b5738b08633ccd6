/*
 * Card-side command sequences for reading a purse and loading it. Each sequence is built on send,
 * which turns a hex command into bytes and transmits it, and on isOk, which checks the answer's
 * trailing status word. An answer is split into data (all but the last two bytes) and a status
 * word (the last two bytes). The functions run their commands in a fixed order and turn the
 * answers into plain results with an explicit kind.
 */
#include "services/card/ECardCardCommands.h"

#include "platform/CardHexUtil.h"
#include "protocol/PurseCommands.h"

namespace ECardCardCommands {

namespace {
const QByteArray kOkWord = QByteArray::fromHex("9000");
QString statusWord(const QByteArray& answer) { return CardHexUtil::bytesToHex(answer.right(2)); }
// A 6-byte answer gives 4 data bytes; the 2 status bytes are dropped.
QByteArray data(const QByteArray& answer) { return answer.left(answer.size() - 2); }
}  // namespace

std::optional<QByteArray> send(SEChannel& channel, const QString& commandHex) {
    const auto command = CardHexUtil::hexToBytes(commandHex);
    // A command that is not valid hex sends nothing and reads as no answer.
    if (!command) return std::nullopt;
    return channel.transmit(*command);
}

// No answer is never ok, and an answer shorter than two bytes cannot end with the word.
bool isOk(const std::optional<QByteArray>& answer) { return answer && answer->endsWith(kOkWord); }

std::optional<ECardInfo> getCardInfo(SEChannel& channel, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<ECardInfo> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The purse directory is selected first, because the reads that follow are sent after that
    // selection.
    if (!isOk(send(channel, QLatin1String(PurseCommands::kSelectPurseDir)))) return fail(QStringLiteral("select refused"));
    const auto pub = send(channel, QLatin1String(PurseCommands::kReadPublicData));
    if (!isOk(pub)) return fail(QStringLiteral("public data refused"));
    // When parsing fails, initWithData is given the error pointer, so the reason comes from there.
    auto info = ECardInfo::initWithData(data(*pub), error);
    if (!info) return std::nullopt;
    const auto validity = send(channel, QLatin1String(PurseCommands::kReadValidity));
    // The validity date is optional: a refusal or an answer that is not 6 bytes (4 data bytes plus
    // the status) leaves effectiveDate as parsed from the public data.
    if (isOk(validity) && validity->size() == 6) info->effectiveDate = CardHexUtil::bytesToHex(data(*validity));
    const auto balance = send(channel, QLatin1String(PurseCommands::kGetBalance));
    if (!isOk(balance) || balance->size() != 6) return fail(QStringLiteral("balance refused"));
    const QByteArray b = data(*balance);
    // The 4 data bytes are read as one hex number and cast to int32, so data 00 00 27 10 gives
    // "00002710" and a balance of "10000". A value that cannot be parsed gives "0".
    const auto cents = CardHexUtil::hexToUInt(CardHexUtil::bytesToHex(b));
    info->balance = QString::number(static_cast<int32_t>(cents.value_or(0)));
    info->startTime = info->issueDate;
    info->cardFlag = info->cardMainType;
    return info;
}

QList<ECardRecord> readRecords(SEChannel& channel) {
    QList<ECardRecord> list;
    for (int n = 1; n <= 10; ++n) {
        const auto answer = send(channel, PurseCommands::readRecord(n));
        // Reading ends at no answer or an answer longer than kMaxAnswerBytes, so at most 10
        // records come back.
        if (!answer || answer->size() > ECardRecord::kMaxAnswerBytes) break;
        const auto record = ECardRecord::fromAnswer(*answer);
        if (!record) break;   // a bare status word: no record n
        list.append(*record);
    }
    return list;
}

Proof proveLoad(SEChannel& channel, const QString& cardseq) {
    Proof proof;
    // A serial that fails the hex check gives Unknown without sending anything to the card.
    if (!CardHexUtil::isHex(cardseq, 4)) return proof;
    const auto answer = send(channel, PurseCommands::transactionProof(cardseq));
    if (!answer) return proof;
    // A 10-byte ok answer is split as 4 bytes of mac2, then 4 bytes of tac, then the status word.
    if (isOk(answer) && answer->size() == 10) {
        proof.kind = Proof::Loaded;
        proof.mac2 = CardHexUtil::bytesToHex(answer->mid(0, 4));
        proof.tac = CardHexUtil::bytesToHex(answer->mid(4, 4));
    } else if (statusWord(*answer) == QLatin1String(PurseCommands::kNotFound)) {
        proof.kind = Proof::NotLoaded;
    }
    return proof;
}

Init initForLoad(SEChannel& channel, const QString& pin, int64_t amountCents) {
    Init init;
    const QString amount = ECardChargeEntity::amountHex(amountCents);
    // An amount that amountHex cannot encode is Refused before VERIFY, so it costs no PIN attempt.
    if (amount.isEmpty()) {
        init.kind = Init::Refused;
        return init;
    }
    const auto verify = send(channel, PurseCommands::verifyPin(pin));
    if (!verify) return init;
    if (!isOk(verify)) {
        init.kind = Init::PinRefused;
        init.status = statusWord(*verify);
        return init;
    }
    const auto answer = send(channel, PurseCommands::initializeForLoad(amount));
    if (!answer) return init;
    // An answer that fromAnswer cannot turn into an entity is Refused, and its status word is kept
    // for the log.
    auto entity = ECardChargeEntity::fromAnswer(*answer, amountCents);
    if (!entity) {
        init.kind = Init::Refused;
        init.status = statusWord(*answer);
        return init;
    }
    init.kind = Init::Ready;
    init.entity = *entity;
    return init;
}

Credit creditForLoad(SEChannel& channel, const QString& reqtime, const QString& mac2) {
    Credit credit;
    const auto answer = send(channel, PurseCommands::creditForLoad(reqtime, mac2));
    if (!answer) return credit;   // outcome unknown
    // A 6-byte ok answer carries the 4-byte TAC. An ok answer of any other size stays Unknown,
    // like no answer; only a status that is not ok is Refused.
    if (isOk(answer) && answer->size() == 6) {
        credit.kind = Credit::Loaded;
        credit.tac = CardHexUtil::bytesToHex(answer->left(4));
    } else if (!isOk(answer)) {
        credit.kind = Credit::Refused;
    }
    return credit;
}

}  // namespace ECardCardCommands
