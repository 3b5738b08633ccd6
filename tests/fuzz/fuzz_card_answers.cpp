// Card answers (public data, transaction record, load initialisation) and the top-up
// service's JSON replies.
#include "protocol/CardMoney.h"
#include "protocol/ECardChargeEntity.h"
#include "protocol/ECardInfo.h"
#include "protocol/ECardRecord.h"
#include "protocol/TopUpProtocol.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

// Every input goes to all three card-answer readers and to all four top-up parsers; a reader that
// refuses the bytes is skipped, and a field of each success is touched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (auto info = ECardInfo::initWithData(bytes)) (void)info->cardCode.size();
    if (auto record = ECardRecord::fromAnswer(bytes)) (void)CardMoney::centsText(record->transactionCents);
    if (auto entity = ECardChargeEntity::fromAnswer(bytes, 5000)) (void)entity->balanceCents();
    // Bytes that are not a JSON object give an empty object, so the four parsers still run, on an
    // empty reply.
    const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
    (void)TopUpProtocol::parseOrderReply(reply);
    (void)TopUpProtocol::parseMac2Reply(reply);
    (void)TopUpProtocol::parseOrdersReply(reply);
    (void)TopUpProtocol::parseAck(reply);
    return 0;
}
