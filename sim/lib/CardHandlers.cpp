/*
 * Registers two bus-server handlers that look a card number up in the bracelet service and answer
 * with that purse card's details or with one page of its records. Both trim str1 of the incoming
 * GeneralParam before the lookup, and an unknown card leaves every reply field at its default.
 * Record times are turned from compact 14-digit text into a minute-precision display form.
 */
#include "sim/lib/CardHandlers.h"

#include "protocol/CardInfo.h"
#include "protocol/CardMoney.h"
#include "protocol/CommandTypes.h"
#include "protocol/GeneralParam.h"
#include "protocol/SpendingRecords.h"
#include "sim/lib/BraceletService.h"
#include "sim/lib/BusServer.h"

#include <QDateTime>

namespace CardHandlers {

namespace {
// Text that does not match the 14-digit pattern gives an invalid QDateTime, whose toString is an
// empty string.
QString shownDate(const QString& dateTime) {
    return QDateTime::fromString(dateTime, QStringLiteral("yyyyMMddHHmmss")).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
}  // namespace

void registerCardHandlers(BusServer& server, BraceletService& bracelets) {
    // The service is captured by reference, so it must outlive the server's handlers.
    server.setHandler(CommandType::kCardInfo, [&bracelets](const BusServer::Request& request) {
        const GeneralParam in = GeneralParam::deserialize(request.payload);
        CardInfo info;
        if (const PurseCard* card = bracelets.card(in.str1.trimmed())) {
            info.cardno = card->cardCode();
            // right(8) keeps the last eight characters; a code of eight or fewer characters is
            // kept whole.
            info.cardrealno = card->cardCode().right(8);
            info.balance = CardMoney::centsText(card->balanceCents());
            // A card without records gets an empty last date; otherwise the front record's time is
            // used.
            info.lastdate = card->records().empty() ? QString() : shownDate(card->records().front().dateTime);
        }
        return BusServer::Reply{info.serialize(), {}};
    });
    server.setHandler(CommandType::kSpendingRecords, [&bracelets](const BusServer::Request& request) {
        const GeneralParam in = GeneralParam::deserialize(request.payload);
        SpendingRecords out;
        out.cardno = in.str1.trimmed();
        if (const PurseCard* card = bracelets.card(out.cardno)) {
            // A positive int2 is the page size, capped at 50; zero or negative means 10.
            const qsizetype size = in.int2 > 0 ? qMin<qint64>(in.int2, 50) : 10;
            // Pages count from 1, and int1 below 1 is taken as page 1: int1 = 3 with size 10 gives
            // from = 20, so records 20 to 29.
            const qsizetype from = (qMax<qint64>(in.int1, 1) - 1) * size;
            // Stops at the end of the records, so a page past the end answers an empty list.
            for (qsizetype i = from; i < static_cast<qsizetype>(card->records().size()) && i < from + size; ++i) {
                const auto& r = card->records()[static_cast<size_t>(i)];
                SpendingRecord s;
                // Type 0x02 is labelled a top-up from the bracelet top-up unit; every other type
                // is spending at the bus's onboard terminal.
                s.spendingType = r.type == 0x02 ? QStringLiteral("充值") : QStringLiteral("消费");
                s.spendingAmount = CardMoney::centsText(r.amountCents);
                s.spendingDate = shownDate(r.dateTime);
                s.spendingUnit = r.type == 0x02 ? QStringLiteral("手环充值") : QStringLiteral("公交车载机");
                out.items.append(s);
            }
        }
        return BusServer::Reply{out.serialize(), {}};
    });
}

}  // namespace CardHandlers
