// Card answers cut by position from their hex, money texts, and the top-up service's replies
// checked before their values reach a card command or an address.
#include "protocol/CardMoney.h"
#include "protocol/ECardChargeEntity.h"
#include "protocol/ECardInfo.h"
#include "protocol/ECardRecord.h"
#include "protocol/TopUpProtocol.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Test inputs are written as hex text. The card answers are raw bytes, ending in a two-byte status
// word.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// 30 bytes of public data with the given serial in bytes 12-15, then a status word.
QByteArray publicData(const char* serial) {
    // The layout is bytes 0-7 for the issuer, city, industry and reserved bytes, then bytes 8-11,
    // the 4-byte serial, the two type bytes, a 4-byte date, 6 equipment bytes and a 2-byte
    // version. That is 30 bytes in all, followed by the status word 9000.
    return hex("07910791000100AA") + hex("07910000") + hex(serial) + hex("0102") + hex("20240101") + hex("0000000000AB") +
           hex("0001") + hex("9000");
}

// The card number is the hex of bytes 8-11 followed by the serial in decimal, padded to at least 8
// digits. For example, serial 00000001 is 1, padded to 00000001, which gives 0791000000000001.
TEST(CardAnswers, PublicDataFieldsAndCardNumbers) {
    const struct {
        const char* serial;
        const char* cardCode;
    } cases[] = {
        {"00000001", "0791000000000001"},
        {"004C4B40", "0791000005000000"},    // five million: an added leading "0"
        {"05F5E100", "07910000100000000"},   // 100,000,000: nine digits, not cut
        {"FFFFFFFF", "079100004294967295"},  // unsigned, never negative
    };
    // Each serial covers one edge of the decimal conversion: padding, a value longer than 8
    // digits, and the largest unsigned 32-bit value.
    for (const auto& c : cases) {
        const auto info = ECardInfo::initWithData(publicData(c.serial));
        ASSERT_TRUE(info.has_value()) << c.serial;
        EXPECT_EQ(info->cardCode, c.cardCode) << c.serial;
    }
    const auto info = ECardInfo::initWithData(publicData("00000001"));
    // These expectations pin each field to its position: cardIssuers comes from bytes 0-1,
    // cityCode from bytes 2-3, industryCode from bytes 4-5, rfu from byte 7, and version from
    // bytes 28-29.
    EXPECT_EQ(info->cardIssuers, "0791");
    EXPECT_EQ(info->cityCode, "0791");
    EXPECT_EQ(info->industryCode, "0001");
    EXPECT_EQ(info->rfu, "AA");
    EXPECT_EQ(info->cardMainType, "01");
    EXPECT_EQ(info->cardSecondaryType, "02");
    EXPECT_EQ(info->issueDate, "20240101");
    EXPECT_EQ(info->equipmentInfo, "0000000000AB");
    EXPECT_EQ(info->version, "0001");

    QString error;
    // With 29 bytes the version is cut short and no status word is left, so parsing must fail and
    // fill in the error text.
    EXPECT_FALSE(ECardInfo::initWithData(publicData("00000001").left(29), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// The record layout is a 2-byte transaction number, a 3-byte overdraw amount in cents, a 4-byte
// signed amount in cents, a 1-byte type, a 6-byte terminal number, a 4-byte date, a 3-byte time,
// then the status word.
TEST(CardAnswers, TransactionRecordsAndTheirMoney) {
    const struct {
        const char* amount;
        const char* text;
        int64_t cents;
    } cases[] = {
        {"00000000", "0.00", 0},
        {"00002710", "100.00", 10000},
        {"000009F6", "25.50", 2550},
        {"01312D01", "200000.01", 20000001},   // single precision would print 200000.02
        {"FFFFFF38", "-2.00", -200},
    };
    for (const auto& c : cases) {
        // The overdraw bytes 000064 are 100 cents, which is why overdrawMoney is always 1.00. Type
        // 02 is the one isLoad accepts.
        const QByteArray answer = hex("0012") + hex("000064") + hex(c.amount) + hex("02") + hex("730000000001") +
                                  hex("20261213") + hex("081502") + hex("9000");
        const auto r = ECardRecord::fromAnswer(answer);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->transactionMoney, c.text);
        // The amount is read as signed 32 bits. For example, FFFFFF38 is -200 cents, printed as
        // -2.00, and 000009F6 is 2550, printed as 25.50.
        EXPECT_EQ(r->transactionCents, c.cents);
        EXPECT_EQ(r->overdrawMoney, "1.00");
        EXPECT_EQ(r->transactionNo, "0012");
        EXPECT_TRUE(r->isLoad());
        EXPECT_EQ(r->posNo, "730000000001");
        EXPECT_EQ(r->transactionDate, "20261213");
        EXPECT_EQ(r->transactionTime, "081502");
    }
    EXPECT_FALSE(ECardRecord::fromAnswer(hex("6A83")).has_value());   // no such record: a bare status word
}

TEST(CardAnswers, MoneyTextsAreIntegerArithmetic) {
    // Text is built from whole cents: 2550 gives 25 and 50, shown with the yuan sign.
    EXPECT_EQ(CardMoney::yuanText(2550), "25.50元");
    EXPECT_EQ(CardMoney::centsText(5), "0.05");
    EXPECT_EQ(CardMoney::centsText(-5), "-0.05");
    // The most negative 64-bit value cannot be negated without overflow, so the formatter must
    // build the digits without flipping the sign first.
    EXPECT_EQ(CardMoney::centsText(INT64_MIN), "-92233720368547758.08");
    EXPECT_EQ(CardMoney::parseYuan("25.5"), 2550);
    EXPECT_EQ(CardMoney::parseYuan("-3"), -300);
    // More than two decimal places, or exponent notation, is refused rather than rounded.
    EXPECT_FALSE(CardMoney::parseYuan("2.555").has_value());
    EXPECT_FALSE(CardMoney::parseYuan("1e3").has_value());
}

TEST(CardAnswers, InitializeForLoadAnswer) {
    // The answer is a 4-byte balance, a 2-byte transaction number, two 1-byte fields joined into
    // ka, a 4-byte random number, a 4-byte mac1 and the status word. That makes 16 data bytes.
    const QByteArray answer = hex("000009F6" "0003" "01" "00" "1A2B3C4D" "DEADBEEF" "9000");
    const auto e = ECardChargeEntity::fromAnswer(answer, 5000);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->balanceCents(), 2550);
    EXPECT_EQ(e->transactionNo, "0003");
    EXPECT_EQ(e->ka, "0100");
    EXPECT_EQ(e->randomNum, "1A2B3C4D");
    EXPECT_EQ(e->mac1, "DEADBEEF");
    // The amount passed in, 5000 cents, comes back as 8 hex digits: 00001388.
    EXPECT_EQ(e->amt, "00001388");
    EXPECT_FALSE(ECardChargeEntity::fromAnswer(hex("9403"), 5000).has_value());
    // The same 16 data bytes with a non-9000 status must be refused, so the status word is checked
    // and not only the length.
    EXPECT_FALSE(ECardChargeEntity::fromAnswer(answer.left(16) + hex("6985"), 5000).has_value());   // status not 9000
    // A load amount of zero is refused even when the answer itself is well formed.
    EXPECT_FALSE(ECardChargeEntity::fromAnswer(answer, 0).has_value());
}

TEST(TopUpReplies, ValuesAreCheckedBeforeUse) {
    const struct {
        const char* reply;
        bool ok;
    } mac2[] = {
        {R"({"result":"1","mac2":"A927DC15","reqtime":"20261213080000","posseq":"P0001"})", true},
        {R"({"result":"0","mac2":"A927DC15","reqtime":"20261213080000","posseq":"P0001"})", false},
        {R"({"result":"1","mac2":"A927DC1","reqtime":"20261213080000","posseq":"P0001"})", false},      // 7 digits
        {R"({"result":"1","mac2":"A927DC15FF","reqtime":"20261213080000","posseq":"P0001"})", false},   // 10
        {R"({"result":"1","mac2":"A927DCZZ","reqtime":"20261213080000","posseq":"P0001"})", false},
        {R"({"result":"1","mac2":"A927DC15","reqtime":"20261313080000","posseq":"P0001"})", false},     // month 13
        {R"({"result":"1","mac2":"A927DC15","reqtime":"2026121308000","posseq":"P0001"})", false},
        {R"({"result":"1","mac2":"A927DC15","reqtime":"20261213080000","posseq":"P&optype=02"})", false},
        {R"({"result":1,"mac2":"A927DC15","reqtime":"20261213080000","posseq":"P0001"})", false},
    };
    // mac2 must be exactly 8 hex digits, reqtime must be a valid 14-digit date and time, and
    // posseq must not carry characters that would add query parameters. The result must be the
    // string "1", not the number 1.
    for (const auto& c : mac2) EXPECT_EQ(TopUpProtocol::parseMac2Reply(json(c.reply)).ok, c.ok) << c.reply;

    EXPECT_TRUE(TopUpProtocol::parseOrderReply(json(R"({"status":"1","orderId":"KD1","sessionId":"S1","cost":5000})")).ok);
    // An order id that contains path characters, or a fractional cost, makes the whole reply fail.
    EXPECT_FALSE(TopUpProtocol::parseOrderReply(json(R"({"status":"1","orderId":"../KD1","cost":5000})")).ok);
    EXPECT_FALSE(TopUpProtocol::parseOrderReply(json(R"({"status":"1","orderId":"KD1","cost":50.5})")).ok);
    const auto orders = TopUpProtocol::parseOrdersReply(
        json(R"({"result":"1","orders":[{"orderid":"KD1","cost":"1000"},{"orderid":"KD2","cost":3000,"posseq":"P1","cardseq":"0003"}]})"));
    ASSERT_TRUE(orders.ok);
    ASSERT_EQ(orders.orders.size(), 2);
    EXPECT_EQ(orders.orders[1].cardseq, "0003");
    // A single bad entry, here a negative cost, fails the whole list. An object in place of the
    // array also fails.
    EXPECT_FALSE(TopUpProtocol::parseOrdersReply(json(R"({"result":"1","orders":[{"orderid":"KD1","cost":-5}]})")).ok);
    EXPECT_FALSE(TopUpProtocol::parseOrdersReply(json(R"({"result":"1","orders":{"orderid":"KD1"}})")).ok);
}

TEST(TopUpReplies, SignatureCoversTheSortedPairsExceptSign) {
    const QMap<QString, QString> params{{"time", "20261213080000"}, {"channel", "brel"}, {"cost", "5000"}, {"sign", "x"}};
    // The pairs are ordered by key and joined as key=value with "&", and the "sign" pair itself is
    // left out.
    EXPECT_EQ(TopUpProtocol::signingText(params), "channel=brel&cost=5000&time=20261213080000");
    // Computed with Python's hmac module over the same sorted pairs (docs/PROTOCOL.md).
    const QMap<QString, QString> order{{"channel", "brel"}, {"platform", "iOS"}, {"time", "20261213080000"},
                                       {"cost", "5000"}, {"phone", "13800138000"}, {"cardid", "0791000000012345"},
                                       {"nonce", "5f0c2a9e7b41d836"}};
    EXPECT_EQ(TopUpProtocol::signature(order, "kel-4b9e21d07c3a58f6"),
              "1a8bfa0cace926ccab49d525eaad757d7f60c4fe8d9729bfb5f5a07ecd527310");
    // Verification must accept a signature made with the same secret and refuse one made with a
    // different secret.
    EXPECT_TRUE(TopUpProtocol::verifySignature(params, TopUpProtocol::signature(params, "secret-1"), "secret-1"));
    EXPECT_FALSE(TopUpProtocol::verifySignature(params, TopUpProtocol::signature(params, "secret-1"), "secret-2"));
}

}  // namespace
