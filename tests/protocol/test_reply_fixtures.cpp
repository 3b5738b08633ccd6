// The bus server's reply fixtures (tests/data/replies): each .bin decodes to the fields its
// .json lists. The bytes were written by the folder's own encoder from PROTOCOL.md's layout,
// not by the records under test.
#include "records_kit.h"

#include "protocol/BusLineQueryResultVer2.h"
#include "protocol/BusLineStations.h"
#include "protocol/BusLineStationsVer2.h"
#include "protocol/CardInfo.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/GeneralParam.h"
#include "protocol/GuangGaoItems.h"
#include "protocol/MerchantVector.h"
#include "protocol/NewsItemObjs.h"
#include "protocol/OnlineStationObj.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "protocol/RoutesVersionAndData.h"
#include "protocol/SpendingRecords.h"
#include "protocol/ZhanZhanSearchResultObj.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace reckit {

// The field tables, defined with the layout tests.
#define RECKIT_TABLE(T) template <> std::vector<Field<T>> spec<T>();
// Each macro line declares an explicit specialization of spec<T> whose body lives in another
// source file. The declaration must come before any use in this file; otherwise the primary
// template would be instantiated for T instead.
RECKIT_TABLE(RTimeBusObj)
RECKIT_TABLE(RTimeBusVector)
RECKIT_TABLE(RouteBean)
RECKIT_TABLE(StationRelatedRouteBean)
RECKIT_TABLE(StationRelatedRouteBeanVector)
RECKIT_TABLE(RouteRTimeInfoObj)
RECKIT_TABLE(RouteRTimeInfoVector)
RECKIT_TABLE(BusLineStationVer2)
RECKIT_TABLE(BusLineStations)
RECKIT_TABLE(BusLineStationsVer2)
RECKIT_TABLE(BusLineVerObj)
RECKIT_TABLE(BusLineQueryResultVer2)
RECKIT_TABLE(RoutesVersionAndData)
RECKIT_TABLE(OnlineStationObj)
RECKIT_TABLE(Transfer)
RECKIT_TABLE(ElecInfoObj)
RECKIT_TABLE(WalkStationParamObj)
RECKIT_TABLE(BusProposalReusult)
RECKIT_TABLE(ZhanZhanSearchResultObj)
RECKIT_TABLE(Merchant)
RECKIT_TABLE(MerchantVector)
RECKIT_TABLE(NewsItemObj)
RECKIT_TABLE(NewsItemObjs)
RECKIT_TABLE(GuangGaoItem)
RECKIT_TABLE(GuangGaoItems)
RECKIT_TABLE(FeedbackReplyObj)
RECKIT_TABLE(FeedbackReplyVector)
RECKIT_TABLE(CardInfo)
RECKIT_TABLE(SpendingRecord)
RECKIT_TABLE(SpendingRecords)
#undef RECKIT_TABLE

// The data-traffic answer (171, 172): the only reply that is a GeneralParam.
template <> std::vector<Field<GeneralParam>> spec() {
    using R = GeneralParam;
    // These are the six fields in their wire order: two texts, two ints, two texts.
    return {text("str1", &R::str1), text("str2", &R::str2), i64("int1", &R::int1),
            i64("int2", &R::int2),  text("str3", &R::str3), text("str4", &R::str4)};
}

namespace {

using Decoder = std::function<QJsonObject(const QByteArray&)>;
// Hides the record type behind one signature: it decodes with T::deserialize, then turns the
// record into JSON, so every record is compared the same way.
template <class T> Decoder decoderOf() {
    return [](const QByteArray& bytes) { return toJson(T::deserialize(bytes)); };
}

// Every record the bus server answers with (PROTOCOL.md's command table), by name.
const std::map<QString, Decoder>& replyRecords() {
    // Built once, on the first call. The keys are the record names that the fixtures' .json files
    // give under "record".
    static const std::map<QString, Decoder> records{
        {"RouteRTimeInfoVector", decoderOf<RouteRTimeInfoVector>()},
        {"RTimeBusVector", decoderOf<RTimeBusVector>()},
        {"BusLineStations", decoderOf<BusLineStations>()},
        {"BusLineStationsVer2", decoderOf<BusLineStationsVer2>()},
        {"BusLineQueryResultVer2", decoderOf<BusLineQueryResultVer2>()},
        {"OnlineStationObj", decoderOf<OnlineStationObj>()},
        {"RoutesVersionAndData", decoderOf<RoutesVersionAndData>()},
        {"ZhanZhanSearchResultObj", decoderOf<ZhanZhanSearchResultObj>()},
        {"MerchantVector", decoderOf<MerchantVector>()},
        {"NewsItemObjs", decoderOf<NewsItemObjs>()},
        {"GuangGaoItems", decoderOf<GuangGaoItems>()},
        {"FeedbackReplyVector", decoderOf<FeedbackReplyVector>()},
        {"CardInfo", decoderOf<CardInfo>()},
        {"SpendingRecords", decoderOf<SpendingRecords>()},
        {"GeneralParam", decoderOf<GeneralParam>()},
    };
    return records;
}

const QDir& fixtureDir() {
    // TROVU_TEST_DATA_DIR must expand to a string literal, since it is joined to "/replies" by
    // literal concatenation.
    static const QDir dir(QStringLiteral(TROVU_TEST_DATA_DIR "/replies"));
    return dir;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty bytes; for a missing .json, that empty input
    // then fails the parse check below.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string pretty(const QJsonObject& o) { return QJsonDocument(o).toJson().toStdString(); }

TEST(ReplyFixtures, EveryBinDecodesToTheFieldsOfItsJson) {
    // The files are sorted by name, so failures appear in a stable order.
    const QStringList bins = fixtureDir().entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(bins.isEmpty()) << fixtureDir().path().toStdString();
    QSet<QString> covered;
    for (const QString& bin : bins) {
        SCOPED_TRACE(bin.toStdString());
        // Drops the four characters of ".bin"; the matching .json shares the remaining stem.
        const QString stem = bin.chopped(4);
        const QByteArray bytes = readFile(fixtureDir().filePath(bin));
        QJsonParseError error{};
        const QJsonObject doc =
            QJsonDocument::fromJson(readFile(fixtureDir().filePath(stem + QStringLiteral(".json"))), &error).object();
        // A failing ASSERT returns from the whole test body, so the fixtures after this one are
        // not checked.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << "no readable " << stem.toStdString() << ".json";
        // The .json records the .bin's length, so a cut or padded fixture is caught before
        // decoding.
        EXPECT_EQ(doc.value(QStringLiteral("size")).toInteger(), bytes.size());
        const QString record = doc.value(QStringLiteral("record")).toString();
        const auto decoder = replyRecords().find(record);
        ASSERT_NE(decoder, replyRecords().end()) << "unknown record " << record.toStdString();
        covered.insert(record);
        // contains rather than endsWith lets a suffix follow the record name, as in
        // trip-plan-records.ZhanZhanSearchResultObj-nothing-found.
        EXPECT_TRUE(stem.contains(QLatin1Char('.') + record)) << "the file names its record";
        LogCapture log;   // an older server's short record logs its missing tail
        QJsonObject decoded;
        // A throwing decoder ends the whole test here, since ASSERT returns from the test body.
        ASSERT_NO_THROW(decoded = decoder->second(bytes));
        const QJsonObject want = doc.value(QStringLiteral("fields")).toObject();
        // QJsonObject equality compares every key and value; on failure, both sides are printed
        // indented.
        EXPECT_TRUE(decoded == want) << "decoded:\n" << pretty(decoded) << "expected:\n" << pretty(want);
    }
    // Every record in the table needs at least one fixture, so adding a record without a .bin
    // fails here.
    for (const auto& [record, decode] : replyRecords())
        EXPECT_TRUE(covered.contains(record)) << "no fixture for " << record.toStdString();
}

}  // namespace
}  // namespace reckit
