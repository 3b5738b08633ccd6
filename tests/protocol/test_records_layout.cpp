// Wire layout of every record, checked against its field table: field order and types both
// ways, every truncation point (guarded tails vs. hard failures), surplus bytes, list counts.
#include "records_kit.h"

#include "protocol/BusLineDirectionVector.h"
#include "protocol/BusLineQueryParam.h"
#include "protocol/BusLineStations.h"
#include "protocol/BusLineStationsVer2.h"
#include "protocol/BusSearchParamObj.h"
#include "protocol/CardInfo.h"
#include "protocol/FeedbackObj.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/GuangGaoItems.h"
#include "protocol/MerchantVector.h"
#include "protocol/NewsItemObjs.h"
#include "protocol/OnlineStationObj.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "protocol/RoutesVersionAndData.h"
#include "protocol/SearchPoiParam.h"
#include "protocol/SpendingRecords.h"
#include "protocol/VersionParamObj.h"
#include "protocol/ZhanZhanSearchParamObj.h"
#include "protocol/ZhanZhanSearchResultObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace reckit {

// Each macro passes the member's own name as a string together with its member pointer, so a table
// label always matches the field it reads; R must be a type alias in the enclosing function.
#define TEXT(f) text(#f, &R::f)
// OPT_ entries name members held as std::optional, as the reset and has_value calls in the tails
// tests show.
#define OPT_TEXT(f) optText(#f, &R::f)
#define I32(f) i32(#f, &R::f)
#define I64(f) i64(#f, &R::f)
#define S16(f) i16(#f, &R::f)
#define F64(f) f64(#f, &R::f)
#define BOOL(f) boolean(#f, &R::f)
#define FLAG32(f) flag32(#f, &R::f)
#define BLOCK(f) block(#f, &R::f)
#define OPT_BLOCK(f) optBlock(#f, &R::f)
#define LIST(f) list(#f, &R::f)

// Real-time records.
template <> std::vector<Field<BusLineDirectionObj>> spec() {
    using R = BusLineDirectionObj;
    return {TEXT(routeNumber), TEXT(upperOrDown), BOOL(readAllStation), TEXT(stationName)};
}
template <> std::vector<Field<BusLineDirectionVector>> spec() {
    using R = BusLineDirectionVector;
    return {LIST(busLineDirections), TEXT(stationName)};
}
template <> std::vector<Field<BusSearchParamObj>> spec() {
    using R = BusSearchParamObj;
    return {TEXT(cityName), TEXT(routeNumber), TEXT(beginStation), TEXT(endStation), TEXT(passStation),
            TEXT(busNumber), TEXT(param1), TEXT(param2), F64(minX), F64(minY), F64(maxX), F64(maxY),
            BOOL(isFirstSearch)};
}
template <> std::vector<Field<RTimeBusObj>> spec() {
    using R = RTimeBusObj;
    // Texts, an int and doubles interleave here, so a swapped type changes the byte width and
    // shifts every field after it.
    return {TEXT(stationName), TEXT(statusType), I32(stationIndex), F64(station_lat), F64(station_lng),
            F64(bus_lat),      F64(bus_lng),     TEXT(busNumber),   TEXT(crowdedStatus)};
}
template <> std::vector<Field<RTimeBusVector>> spec() {
    using R = RTimeBusVector;
    return {LIST(items)};
}
template <> std::vector<Field<RouteBean>> spec() {
    using R = RouteBean;
    return {I64(routeId),    TEXT(cityName),    TEXT(routeName), TEXT(suTime),    TEXT(euTime),
            TEXT(sdTime),    TEXT(edTime),      TEXT(interval),  TEXT(comments),  TEXT(regBusCount),
            TEXT(company),   TEXT(loopType),    TEXT(routeLevel), TEXT(routeArea), TEXT(runType),
            TEXT(routeType), TEXT(hasReal),     TEXT(routeColor), TEXT(routeAlias)};
}
template <> std::vector<Field<StationRelatedRouteBean>> spec() {
    using R = StationRelatedRouteBean;
    return {I64(stationIndex), TEXT(stationName), BLOCK(routeBean)};
}
template <> std::vector<Field<StationRelatedRouteBeanVector>> spec() {
    using R = StationRelatedRouteBeanVector;
    return {LIST(items)};
}
template <> std::vector<Field<RouteRTimeInfoObj>> spec() {
    using R = RouteRTimeInfoObj;
    // Three optional entries end the table: the shape text, then two nested blocks, one per guard
    // that the tails tests count in the log.
    return {TEXT(routeName),     TEXT(upperOrDown),   TEXT(stationIndex),         TEXT(stationName),
            TEXT(beginTime),     TEXT(endTime),       TEXT(planTime),             BLOCK(rTimeBusVector),
            TEXT(station_lat),   TEXT(station_lng),   TEXT(allStations),          TEXT(comments),
            TEXT(allStationLat), TEXT(allStationLng), OPT_TEXT(routeNiHePointLatLng), OPT_BLOCK(routeBean),
            OPT_BLOCK(stationRelatedRouteBeanVector)};
}
template <> std::vector<Field<RouteRTimeInfoVector>> spec() {
    using R = RouteRTimeInfoVector;
    return {LIST(items)};
}

// Line, stop and data-version records.
template <> std::vector<Field<BusLineQueryParam>> spec() {
    using R = BusLineQueryParam;
    return {TEXT(cityName), TEXT(routeNumber), TEXT(upperOrDown), TEXT(stationName), TEXT(stationOrder), BOOL(isFirst)};
}
template <> std::vector<Field<BusLineStationVer2>> spec() {
    using R = BusLineStationVer2;
    // The first three fields are 16-bit on the wire, narrower than the I32 fields of other
    // records.
    return {S16(_id), S16(order), S16(upperOrDown), TEXT(stationName), F64(x), F64(y)};
}
template <> std::vector<Field<BusLineStations>> spec() {
    using R = BusLineStations;
    // The optional text follows the list, so a reply ending right after the stop list still
    // decodes.
    return {TEXT(routeNumber), TEXT(upperOrDown), LIST(stations), OPT_TEXT(routeNiHePointLatLng)};
}
template <> std::vector<Field<BusLineStationsVer2>> spec() {
    using R = BusLineStationsVer2;
    return {LIST(items), OPT_TEXT(routeNiHePointLatLng)};
}
template <> std::vector<Field<BusLineVerObj>> spec() {
    using R = BusLineVerObj;
    return {TEXT(cityName), TEXT(busName), TEXT(beginTime), TEXT(endTime), TEXT(upperOrDown), TEXT(from),
            TEXT(to), TEXT(comments), OPT_TEXT(stationName), OPT_TEXT(stationID), OPT_TEXT(commentStationName)};
}
template <> std::vector<Field<BusLineQueryResultVer2>> spec() {
    using R = BusLineQueryResultVer2;
    return {LIST(lines)};
}
template <> std::vector<Field<RoutesVersionAndData>> spec() {
    using R = RoutesVersionAndData;
    return {TEXT(routesVersion), BLOCK(busLineQueryResultVer2)};
}
template <> std::vector<Field<VersionParamObj>> spec() {
    using R = VersionParamObj;
    return {TEXT(userPhone), TEXT(password), TEXT(iPhoneVersion), TEXT(stationVersion), TEXT(download_station_route)};
}
template <> std::vector<Field<OnlineStationObj>> spec() {
    using R = OnlineStationObj;
    // stations is a list of plain texts rather than records, which no macro covers, so textList is
    // called directly with its name.
    return {FLAG32(userValidationFlag), TEXT(userName),       FLAG32(versionValidationFlag),
            TEXT(serverVersion),        TEXT(downloadAddress), TEXT(updateMessage),
            TEXT(stationVersion),       textList("stations", &R::stations)};
}

// Trip-plan records.
template <> std::vector<Field<ZhanZhanSearchParamObj>> spec() {
    using R = ZhanZhanSearchParamObj;
    return {TEXT(StartPointName), TEXT(StartPointLat), TEXT(StartPointLng), TEXT(EndPointName),
            TEXT(EndPointLat),    TEXT(EndPointLng),   I32(version)};
}
template <> std::vector<Field<Transfer>> spec() {
    using R = Transfer;
    // 24 plain entries followed by 24 optional texts; the tails tests number the optional ones
    // from 25 on this basis.
    return {I32(transferType),
            TEXT(startStationName),
            TEXT(endStationName),
            TEXT(changeStationName),
            TEXT(startRouteNumber),
            TEXT(endRouteNumber),
            I32(startStationOrder),
            I32(endStationOrder),
            TEXT(startUpperOrDown),
            TEXT(endUpperOrDown),
            I32(changeStationOrderInStartRouteNumber),
            I32(changeStationOrderInEndRouteNumber),
            I32(startRouteId),
            I32(endRouteId),
            TEXT(startBeginTime),
            TEXT(startEndTime),
            TEXT(startPlanTime),
            TEXT(endBeginTime),
            TEXT(endEndTime),
            TEXT(endPlanTime),
            TEXT(startComments),
            TEXT(endComments),
            TEXT(startBusDistance),
            TEXT(endBusDistance),
            OPT_TEXT(startRouteNumberNew),
            OPT_TEXT(endRouteNumberNew),
            OPT_TEXT(startChangeStationName),
            OPT_TEXT(startChangeStationLat),
            OPT_TEXT(startChangeStationLng),
            OPT_TEXT(endChangeStationName),
            OPT_TEXT(endChangeStationLat),
            OPT_TEXT(endChangeStationLng),
            OPT_TEXT(fromStationNameInStartRoute),
            OPT_TEXT(fromStationLatInStartRoute),
            OPT_TEXT(fromStationLngInStartRoute),
            OPT_TEXT(toStationNameInStartRoute),
            OPT_TEXT(toStationLatInStartRoute),
            OPT_TEXT(toStationLngInStartRoute),
            OPT_TEXT(fromStationNameInEndRoute),
            OPT_TEXT(fromStationLatInEndRoute),
            OPT_TEXT(fromStationLngInEndRoute),
            OPT_TEXT(toStationNameInEndRoute),
            OPT_TEXT(toStationLatInEndRoute),
            OPT_TEXT(toStationLngInEndRoute),
            OPT_TEXT(startStationLat),
            OPT_TEXT(startStationLng),
            OPT_TEXT(endStationLat),
            OPT_TEXT(endStationLng)};
}
template <> std::vector<Field<ElecInfoObj>> spec() {
    using R = ElecInfoObj;
    return {TEXT(cityName),    TEXT(routeNumber), TEXT(busNumber), TEXT(from),    TEXT(to),      I32(count),
            TEXT(upperOrDown), TEXT(planTime),    TEXT(beginTime), TEXT(endTime), TEXT(comments)};
}
template <> std::vector<Field<WalkStationParamObj>> spec() {
    using R = WalkStationParamObj;
    return {TEXT(startWalk),      TEXT(startStationName), TEXT(startStationLat), TEXT(startStationLng),
            TEXT(endStationName), TEXT(endStationLat),    TEXT(endStationLng),   TEXT(endWalk)};
}
template <> std::vector<Field<BusProposalReusult>> spec() {
    using R = BusProposalReusult;
    // Two lists come before the texts, so a cut inside either list lies before any guarded field.
    return {I32(flag),          LIST(walkStationParamArr), LIST(transferArr),   TEXT(StartPointName),
            TEXT(StartPointLat), TEXT(StartPointLng),       TEXT(EndPointName), TEXT(EndPointLat),
            TEXT(EndPointLng)};
}
template <> std::vector<Field<ZhanZhanSearchResultObj>> spec() {
    using R = ZhanZhanSearchResultObj;
    // busProposal nests a whole BusProposalReusult, so its two lists are exercised at a second
    // level of nesting.
    return {I32(flag), LIST(transferArray), LIST(elecInfoArray), BLOCK(busProposal)};
}

// News, banner and feedback records.
template <> std::vector<Field<NewsItemObj>> spec() {
    using R = NewsItemObj;
    return {I32(ID),         TEXT(type),    TEXT(title),    TEXT(content),  TEXT(imgdata),
            TEXT(clickurl),  TEXT(imgtype), TEXT(homepage), TEXT(loginflag)};
}
template <> std::vector<Field<NewsItemObjs>> spec() {
    using R = NewsItemObjs;
    return {LIST(items)};
}
template <> std::vector<Field<GuangGaoItem>> spec() {
    using R = GuangGaoItem;
    return {I64(ID),          I64(displaylevel), TEXT(title),  TEXT(content), TEXT(route_or_station),
            TEXT(loginflag),  TEXT(imgtype),     TEXT(imgurl), TEXT(clickurl)};
}
template <> std::vector<Field<GuangGaoItems>> spec() {
    using R = GuangGaoItems;
    return {LIST(items)};
}
template <> std::vector<Field<FeedbackObj>> spec() {
    using R = FeedbackObj;
    return {I32(fromType), TEXT(adviceType), TEXT(content)};
}
template <> std::vector<Field<FeedbackReplyObj>> spec() {
    using R = FeedbackReplyObj;
    return {I32(rid),           I32(from_type),   TEXT(advice_type), TEXT(advice_content),
            TEXT(advice_reply), TEXT(advice_time), TEXT(reply_time)};
}
template <> std::vector<Field<FeedbackReplyVector>> spec() {
    using R = FeedbackReplyVector;
    // The two I32 fields precede the list and are separate from the count the list itself carries.
    return {I32(total_count), I32(current_count), LIST(replyItems)};
}

// Place search records.
template <> std::vector<Field<SearchPoiParam>> spec() {
    using R = SearchPoiParam;
    return {TEXT(area),    TEXT(shangquan), TEXT(lat),    TEXT(lng),    TEXT(radius),        TEXT(searchtype),
            TEXT(keyword), TEXT(price),     I32(qyflag),  I32(spflag),  I32(yhjflag),        I32(hdflag),
            I32(tgflag),   I32(perpage_count), I32(page_index), TEXT(citycode)};
}
template <> std::vector<Field<Merchant>> spec() {
    using R = Merchant;
    return {I32(_id),          I32(merchantid),    TEXT(name),         I32(area),
            TEXT(areaname),    I32(businessarea),  TEXT(businessareaname), I32(street),
            TEXT(streetname),  I32(merchanttype),  TEXT(merchanttypename), I32(audits),
            I32(qyflag),       I32(spflag),        I32(yhjflag),       I32(hdflag),
            I32(tgflag),       TEXT(aveprice),     I32(recommend),     I32(hot),
            I32(click),        TEXT(goodstype),    TEXT(contact),      TEXT(moblie),
            TEXT(phone),       TEXT(address),      TEXT(context),      TEXT(bus),
            TEXT(poix),        TEXT(poiy),         TEXT(datetime),     TEXT(audatetime),
            I32(status),       TEXT(datecheck),    TEXT(timecheck),    TEXT(imageurl)};
}
template <> std::vector<Field<MerchantVector>> spec() {
    using R = MerchantVector;
    return {LIST(items)};
}

// Card records.
template <> std::vector<Field<CardInfo>> spec() {
    using R = CardInfo;
    return {TEXT(cardno), TEXT(lastdate), TEXT(cardrealno), TEXT(balance)};
}
template <> std::vector<Field<SpendingRecord>> spec() {
    using R = SpendingRecord;
    return {TEXT(spendingType), TEXT(spendingAmount), TEXT(spendingDate), TEXT(spendingUnit)};
}
template <> std::vector<Field<SpendingRecords>> spec() {
    using R = SpendingRecords;
    return {TEXT(cardno), LIST(items)};
}

namespace {

// Comparing space-separated hex strings instead of raw arrays makes a mismatch readable byte by
// byte in test output.
std::string hexOf(const QByteArray& b) { return b.toHex(' ').toStdString(); }

template <class T> class WireRecord : public ::testing::Test {
protected:
    LogCapture log;  // the guards of RouteRTimeInfoObj write console lines on truncation
};

using AllRecords = ::testing::Types<
    BusLineDirectionObj, BusLineDirectionVector, BusSearchParamObj, RTimeBusObj, RTimeBusVector, RouteBean,
    StationRelatedRouteBean, StationRelatedRouteBeanVector, RouteRTimeInfoObj, RouteRTimeInfoVector,
    BusLineQueryParam, BusLineStationVer2, BusLineStations, BusLineStationsVer2, BusLineVerObj,
    BusLineQueryResultVer2, RoutesVersionAndData, VersionParamObj, OnlineStationObj, ZhanZhanSearchParamObj,
    Transfer, ElecInfoObj, WalkStationParamObj, BusProposalReusult, ZhanZhanSearchResultObj, NewsItemObj,
    NewsItemObjs, GuangGaoItem, GuangGaoItems, FeedbackObj, FeedbackReplyObj, FeedbackReplyVector,
    SearchPoiParam, Merchant, MerchantVector, CardInfo, SpendingRecord, SpendingRecords>;

class RecordNames {
public:
    // Where typeid names are length-prefixed, stripping the leading digits turns "11RTimeBusObj"
    // into "RTimeBusObj" for the test name.
    template <class T> static std::string GetName(int) {
        std::string n = typeid(T).name();
        n.erase(0, n.find_first_not_of("0123456789"));
        return n;
    }
};
TYPED_TEST_SUITE(WireRecord, AllRecords, RecordNames);

// Encoder and decoder both follow the field table; Boolean values flip between runs.
TYPED_TEST(WireRecord, EncodesInTableOrderAndDecodesBack) {
    // Seeds 11, 12 and 13 vary the values, and run is passed so Boolean fields differ between
    // runs.
    for (int run = 0; run < 3; ++run) {
        Ctx c;
        c.seed = 11 + run;
        c.run = run;
        // expected builds bytes from the table, apart from the record's own serialize, so the
        // first check tests the encoder and the second tests the decoder by re-encoding its
        // result.
        const QByteArray bytes = expected<TypeParam>(c);
        EXPECT_EQ(hexOf(sample<TypeParam>(c).serialize()), hexOf(bytes)) << "run " << run;
        EXPECT_EQ(hexOf(TypeParam::deserialize(bytes).serialize()), hexOf(bytes)) << "run " << run;
    }
}

// Every cut before the first guarded field fails with the end-of-data exception; every cut
// after it decodes, keeping exactly the fields that were complete.
TYPED_TEST(WireRecord, TruncationFailsOrDropsOnlyGuardedFields) {
    const auto fields = spec<TypeParam>();
    // required counts the fields before the first guarded one; with no guarded field find_if
    // returns end, required equals the field count, and every cut must throw.
    const auto firstGuarded = std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.guarded; });
    const auto required = static_cast<size_t>(firstGuarded - fields.begin());
    Ctx c;
    // One element per list still puts cut points inside list elements while keeping the number of
    // cuts small.
    c.listLen = 1;
    std::vector<qsizetype> bounds;
    const QByteArray bytes = expected<TypeParam>(c, &bounds);
    // Cuts run up to one byte short of the whole; the full bytes are covered by the round-trip
    // test.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        const QByteArray part = bytes.left(cut);
        if (cut < bounds[required]) {
            EXPECT_THROW(TypeParam::deserialize(part), DataStreamException) << "cut at " << cut;
            continue;
        }
        // complete is the largest bound not above cut: with bounds 0, 4, 10, 16 and cut 12,
        // upper_bound finds 16 and prev gives 10, so the decoded record must re-encode to exactly
        // the first 10 bytes.
        const auto complete = *std::prev(std::upper_bound(bounds.begin(), bounds.end(), cut));
        // A throw in the tail becomes a recorded failure instead of escaping, so the loop goes on
        // and reports every bad cut.
        try {
            EXPECT_EQ(hexOf(TypeParam::deserialize(part).serialize()), hexOf(bytes.left(complete)))
                << "cut at " << cut;
        } catch (const DataStreamException& e) {
            ADD_FAILURE() << "cut at " << cut << " inside the guarded tail threw: " << e.what();
        }
    }
}

// Surplus bytes after the record and inside every nested block shift nothing.
TYPED_TEST(WireRecord, SurplusBytesAreIgnoredEverywhere) {
    Ctx plain;
    Ctx padded;
    // With pad set, expected also places these bytes at the end of each nested block, per the
    // comment above.
    padded.pad = QByteArray::fromHex("deadbeef00");
    const QByteArray bytes = expected<TypeParam>(plain);
    // Surplus after the top-level record only.
    EXPECT_EQ(hexOf(TypeParam::deserialize(bytes + padded.pad).serialize()), hexOf(bytes));
    // Surplus inside nested blocks must be skipped too, so re-encoding still equals the unpadded
    // bytes.
    EXPECT_EQ(hexOf(TypeParam::deserialize(expected<TypeParam>(padded)).serialize()), hexOf(bytes));
}

// Counts of 0 and -1, at every level, give empty lists and the next field follows the count;
// a count the bytes cannot hold fails.
TYPED_TEST(WireRecord, ListCountsZeroNegativeAndHuge) {
    Ctx zero;
    // Both contexts apply their count to every list at every nesting level.
    zero.count = Count::Zero;
    Ctx minusOne;
    minusOne.count = Count::MinusOne;
    const QByteArray empty = expected<TypeParam>(zero);
    EXPECT_EQ(hexOf(TypeParam::deserialize(empty).serialize()), hexOf(empty));
    // A count of -1 decodes as an empty list, so re-encoding must give the zero-count bytes.
    EXPECT_EQ(hexOf(TypeParam::deserialize(expected<TypeParam>(minusOne)).serialize()), hexOf(empty));

    const auto fields = spec<TypeParam>();
    // A record with no list has no count to inflate, so the huge case is skipped for it.
    if (std::any_of(fields.begin(), fields.end(), [](const auto& f) { return f.isList; })) {
        Ctx huge;
        huge.count = Count::Huge;
        // A count larger than the remaining bytes can hold must raise DataStreamException rather
        // than yield a list.
        EXPECT_THROW(TypeParam::deserialize(expected<TypeParam>(huge)), DataStreamException);
    }
}

}  // namespace
}  // namespace reckit
