// Byte-exact request examples, signed values, defaults, and the checks that spot bad replies.
#include "records_kit.h"

#include "protocol/BusLineDirectionVector.h"
#include "protocol/BusLineQueryParam.h"
#include "protocol/BusLineStations.h"
#include "protocol/DataOutputStream.h"
#include "protocol/DataStreamException.h"
#include "protocol/BusLineStationVer2.h"
#include "protocol/CardInfo.h"
#include "protocol/FeedbackObj.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/GeneralParam.h"
#include "protocol/GuangGaoItem.h"
#include "protocol/Merchant.h"
#include "protocol/NewsItemObj.h"
#include "protocol/OnlineStationObj.h"
#include "protocol/RoutesVersionAndData.h"
#include "protocol/RouteRTimeInfoObj.h"
#include "protocol/SearchPoiParam.h"
#include "protocol/SpendingRecords.h"
#include "protocol/StationRelatedRouteBean.h"
#include "protocol/VersionParamObj.h"
#include "protocol/ZhanZhanSearchResultObj.h"
#include "protocol/ZhanZhanSearchParamObj.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Concatenated literals reach this as one hex text; fromHex turns each pair of digits into one
// byte, so "0000" becomes two zero bytes.
QByteArray hex(const QByteArray& h) { return QByteArray::fromHex(h); }
// Both sides are compared as space-separated hex, so a failing expectation prints the two byte
// sequences in a form that can be lined up by eye.
std::string hexOf(const QByteArray& b) { return b.toHex(' ').toStdString(); }

// Each case builds one request record, encodes it and compares the bytes. A text is a two-byte
// count followed by its UTF-8 bytes, so an unset text still costs the two bytes 0000. Every int is
// four big-endian bytes.
TEST(RecordBytes, RequestExamples) {
    struct Case {
        const char* name;
        std::function<QByteArray()> encode;
        const char* bytes;
    };
    const Case cases[] = {
        {"feedback page GeneralParam, 16 bytes",
         [] {
             // The wire order is str1, str2, int1, int2, str3, str4: 2 + 2 + 4 + 4 + 2 + 2 = 16
             // bytes, with int2 of 20 going out as 00000014.
             GeneralParam p;
             p.int1 = 1;
             p.int2 = 20;
             return p.serialize();
         },
         "0000" "0000" "00000001" "00000014" "0000" "0000"},
        {"SearchPoiParam with its nine texts unset, 46 bytes",
         [] {
             // Eight texts, seven ints and a last text make 8 × 2 + 7 × 4 + 2 = 46 bytes. A tgflag
             // of -1 goes out as ffffffff in two's complement.
             SearchPoiParam p;
             p.qyflag = 1;
             p.tgflag = -1;
             p.perpage_count = 20;
             p.page_index = 2;
             return p.serialize();
         },
         "0000" "0000" "0000" "0000" "0000" "0000" "0000" "0000"
         "00000001" "00000000" "00000000" "00000000" "ffffffff" "00000014" "00000002" "0000"},
        {"SearchPoiParam without area, shangquan, keyword, price",
         [] {
             // The texts set here fill the third to sixth leading texts and the final one. The
             // search type's three CJK characters take three UTF-8 bytes each, hence the count
             // 0009. perpage_count and page_index are left alone and still go out as their
             // defaults, 20 and 1.
             SearchPoiParam p;
             p.lat = QStringLiteral("24.5");
             p.lng = QStringLiteral("118.1");
             p.radius = QStringLiteral("3000");
             p.searchtype = QStringLiteral("公交站");
             p.citycode = QStringLiteral("0592");
             return p.serialize();
         },
         "0000" "0000" "000432342e35" "00053131382e31" "000433303030" "0009e585ace4baa4e7ab99" "0000" "0000"
         "00000000" "00000000" "00000000" "00000000" "00000000" "00000014" "00000001" "000430353932"},
        {"FeedbackObj with both texts unset, 8 bytes",
         [] {
             // fromType comes first as an int, followed by the two texts, each an empty 0000.
             FeedbackObj f;
             f.fromType = 2;
             return f.serialize();
         },
         "00000002" "0000" "0000"},
        {"FeedbackObj without adviceType",
         [] {
             // Only the second text is set, so the first still goes out as its empty count before
             // the two bytes of "ok".
             FeedbackObj f;
             f.fromType = 1;
             f.content = QStringLiteral("ok");
             return f.serialize();
         },
         "00000001" "0000" "00026f6b"},
        {"ZhanZhanSearchParamObj with its six texts unset, 16 bytes",
         [] {
             // Six texts of two bytes each come before version, the last field: 6 × 2 + 4 = 16
             // bytes.
             ZhanZhanSearchParamObj z;
             z.version = 3;
             return z.serialize();
         },
         "0000" "0000" "0000" "0000" "0000" "0000" "00000003"},
        {"ZhanZhanSearchParamObj without an end point name",
         [] {
             // StartPointName fills the first text and EndPointLat the fifth; version stays at its
             // default of 0.
             ZhanZhanSearchParamObj z;
             z.StartPointName = QStringLiteral("A");
             z.EndPointLat = QStringLiteral("1");
             return z.serialize();
         },
         "000141" "0000" "0000" "0000" "000131" "0000" "00000000"},
        {"BusLineQueryParam of the map screen: cityName, stationName, stationOrder absent, isFirst NO",
         [] {
             // Only the second and third texts are set. The three others still take 0000 each, and
             // the closing byte 00 is the boolean written as false.
             BusLineQueryParam q;
             q.routeNumber = QStringLiteral("17");
             q.upperOrDown = QStringLiteral("1");
             return q.serialize();
         },
         "0000" "00023137" "000131" "0000" "0000" "00"},
    };
    // On a mismatch, the case name is printed next to both hex strings.
    for (const auto& c : cases) EXPECT_EQ(hexOf(c.encode()), hexOf(hex(c.bytes))) << c.name;
}

// The byte examples of the protocol document, one per record family; the replies' bytes are
// their fixtures (tests/data/replies), checked against the document when they are made.
TEST(RecordBytes, DocumentedExamples) {
    using reckit::replyFixture;
    const QString station = QStringLiteral("火车站");
    {
        BusLineDirectionObj d;
        d.routeNumber = QStringLiteral("17");
        d.upperOrDown = QStringLiteral("1");
        d.readAllStation = true;
        d.stationName = station;
        BusLineDirectionVector v;
        v.busLineDirections = {d};
        v.stationName = station;
        // The list count is 1, then the direction comes as a block whose four-byte length 00000013
        // is 19: 4 for "17", 3 for "1", 1 for readAllStation and 11 for the station name. The
        // vector's own stationName follows the list.
        EXPECT_EQ(hexOf(v.serialize()), hexOf(hex("000000010000001300023137000131010009e781abe8bda6e7ab99"
                                                  "0009e781abe8bda6e7ab99")));
    }
    {
        const auto v = RTimeBusVector::deserialize(replyFixture(QStringLiteral("real-time-records.RTimeBusVector")));
        ASSERT_EQ(v.items.size(), 1);
        EXPECT_EQ(v.items[0].stationName, station);
        EXPECT_EQ(v.items[0].stationIndex, 3);
        // 118.125 and 118.0 are exact in binary floating point, so exact equality holds after the
        // eight-byte double is read.
        EXPECT_EQ(v.items[0].station_lng, 118.125);
        EXPECT_EQ(v.items[0].bus_lng, 118.0);
        EXPECT_EQ(v.items[0].busNumber, QStringLiteral("D1"));
        EXPECT_EQ(v.items[0].crowdedStatus, QStringLiteral("2"));
    }
    {
        const QByteArray bytes = replyFixture(QStringLiteral("line-stop-and-data-version-records.BusLineStations"));
        const auto s = BusLineStations::deserialize(bytes);
        ASSERT_EQ(s.stations.size(), 1);
        EXPECT_EQ(s.stations[0]._id, 101);
        EXPECT_EQ(s.stations[0].x, 118.125);
        EXPECT_EQ(s.routeNiHePointLatLng, QStringLiteral("24.5,118.1"));
        // Encoding the decoded record again must reproduce the fixture byte for byte, which
        // catches a field that is dropped, reordered or written with another width.
        EXPECT_EQ(s.serialize(), bytes);
    }
    {
        const QByteArray bytes = replyFixture(QStringLiteral("line-stop-and-data-version-records.OnlineStationObj"));
        const auto o = OnlineStationObj::deserialize(bytes);
        EXPECT_TRUE(o.userValidationFlag);
        EXPECT_FALSE(o.versionValidationFlag);
        EXPECT_EQ(o.stationVersion, QStringLiteral("12"));
        EXPECT_EQ(o.stations, QList<QString>({station, QStringLiteral("莲坂")}));
        EXPECT_EQ(o.serialize(), bytes);
    }
    {
        // The line data check's answer to a client that holds the current version: no lines.
        const QByteArray bytes = hex("00083230323631323031" "00000004" "00000000");
        // After the eight-byte version text, 00000004 is the length of the nested result's block,
        // and its four bytes are a list count of zero. The record therefore holds no lines and
        // re-encodes to the same 18 bytes.
        const auto r = RoutesVersionAndData::deserialize(bytes);
        EXPECT_EQ(r.routesVersion, QStringLiteral("20261201"));
        EXPECT_TRUE(r.busLineQueryResultVer2.lines.isEmpty());
        EXPECT_EQ(r.serialize(), bytes);
    }
    {
        const QByteArray bytes = replyFixture(QStringLiteral("trip-plan-records.ZhanZhanSearchResultObj-nothing-found"));
        // The nothing-found reply is exactly the encoding of a default-constructed result, and
        // decoding it yields no transfers.
        EXPECT_EQ(ZhanZhanSearchResultObj().serialize(), bytes);
        EXPECT_TRUE(ZhanZhanSearchResultObj::deserialize(bytes).busProposal.transferArr.isEmpty());
    }
    {
        const QByteArray bytes = replyFixture(QStringLiteral("news-banner-and-feedback-records.FeedbackReplyVector"));
        const auto f = FeedbackReplyVector::deserialize(bytes);
        EXPECT_EQ(f.total_count, 3);
        EXPECT_EQ(f.current_count, 1);
        ASSERT_EQ(f.replyItems.size(), 1);
        EXPECT_EQ(f.replyItems[0].rid, 5);
        EXPECT_EQ(f.replyItems[0].advice_content, QStringLiteral("好"));
        EXPECT_EQ(f.replyItems[0].advice_time, QStringLiteral("2026-12-01"));
        // countsMatch holds here: there is one item, current_count is 1, and total_count of 3 is
        // not below it.
        EXPECT_TRUE(f.countsMatch());
    }
    // A default SearchPoiParam sends eight empty texts, five zero ints, perpage_count 20,
    // page_index 1 and an empty last text.
    EXPECT_EQ(hexOf(SearchPoiParam().serialize()),
              hexOf(hex(QByteArray("0000").repeated(8) + QByteArray("00000000").repeated(5) + "00000014" "00000001" "0000")));
    {
        const QByteArray bytes = replyFixture(QStringLiteral("card-records.SpendingRecords"));
        const auto r = SpendingRecords::deserialize(bytes);
        EXPECT_EQ(r.cardno, QStringLiteral("310001"));
        ASSERT_EQ(r.items.size(), 1);
        EXPECT_EQ(r.items[0].spendingType, QStringLiteral("消费"));
        EXPECT_EQ(r.items[0].spendingAmount, QStringLiteral("2.00"));
        // A unit text with a count of zero decodes to an empty string rather than failing or
        // reading on.
        EXPECT_TRUE(r.items[0].spendingUnit.isEmpty());
        EXPECT_EQ(r.serialize(), bytes);
    }
}

TEST(RecordBytes, RequestDefaultsGoOutAsTheServerExpects) {
    // Only the stop-data version is set by the stop data check.
    VersionParamObj v;
    // Only stationVersion is set. The five texts go out in order: the first, second and fifth
    // carry nonempty defaults of 11, 6 and 1 bytes, the third is empty, and the fourth is the "7"
    // set here.
    v.stationVersion = QStringLiteral("7");
    EXPECT_EQ(hexOf(v.serialize()), hexOf(hex("000b3030303030303030303030" "0006303030303030" "0000" "000137" "000131")));
    // A RouteBean built without arguments already carries hasReal "1".
    EXPECT_EQ(RouteBean().hasReal, QStringLiteral("1"));
}

TEST(RecordValues, SignedValuesKeepTheirSign) {
    // stationIndex and routeId of -1 arrive as -1 in their 64-bit fields.
    DataOutputStream bean;
    bean.writeInt(-1);
    for (int i = 0; i < 18; ++i) bean.writeUTF(QString());
    DataOutputStream related;
    // The StationRelatedRouteBean is stationIndex as an int, then a text, then the RouteBean
    // nested as a length-prefixed block.
    related.writeInt(-1);
    related.writeUTF(QStringLiteral("站"));
    related.writeData(bean.toByteArray());
    const auto r = StationRelatedRouteBean::deserialize(related.toByteArray());
    // ffffffff is sign-extended into the 64-bit fields, giving -1 rather than 4,294,967,295.
    EXPECT_EQ(r.stationIndex, -1);
    EXPECT_EQ(r.routeBean.routeId, -1);

    // Two bytes holding 40,000 read back as -25,536.
    DataOutputStream stop;
    // Three shorts of 9c40 (40,000) fill _id, order and upperOrDown. Read as signed 16-bit values
    // they give 40,000 − 65,536 = −25,536. A name and two doubles complete the stop.
    for (int i = 0; i < 3; ++i) stop.writeBytes(hex("9c40"));
    stop.writeUTF(QStringLiteral("站"));
    stop.writeDouble(118.1);
    stop.writeDouble(24.5);
    const auto s = BusLineStationVer2::deserialize(stop.toByteArray());
    EXPECT_EQ(s._id, -25536);
    EXPECT_EQ(s.order, -25536);
    EXPECT_EQ(s.upperOrDown, -25536);

    // A banner ID with all 32 bits set is -1, not 4,294,967,295.
    DataOutputStream ad;
    // The ID int ffffffff and the displaylevel int 80000000 are followed by seven empty texts;
    // 80000000 reads as INT32_MIN, not 2,147,483,648.
    ad.writeBytes(hex("ffffffff" "80000000"));
    for (int i = 0; i < 7; ++i) ad.writeUTF(QString());
    const auto g = GuangGaoItem::deserialize(ad.toByteArray());
    EXPECT_EQ(g.ID, -1);
    EXPECT_EQ(g.displaylevel, INT32_MIN);

    // Encoding a 64-bit value outside 32 bits saturates rather than wrapping.
    RouteBean big;
    // 4,294,967,297 is 2^32 + 1. Keeping only the low 32 bits would give 1, but the encoder clamps
    // the value to INT32_MAX.
    big.routeId = 4'294'967'297LL;
    EXPECT_EQ(RouteBean::deserialize(big.serialize()).routeId, INT32_MAX);
}

TEST(RecordValues, TextsArriveExactlyAsSent) {
    reckit::LogCapture log;
    RouteRTimeInfoObj o;
    // stationIndex is a text field, so its leading zeros survive the round trip; nothing parses it
    // as a number.
    o.stationIndex = QStringLiteral("007");
    EXPECT_EQ(RouteRTimeInfoObj::deserialize(o.serialize()).stationIndex, QStringLiteral("007"));

    // A text that starts with U+FEFF keeps it.
    CardInfo card;
    // Byte order marks are treated as data, not as a prefix to strip, so both survive the round
    // trip.
    card.cardno = QStringLiteral("\uFEFF\uFEFF123");
    EXPECT_EQ(CardInfo::deserialize(card.serialize()).cardno, card.cardno);

    // An empty mobile number leaves moblie empty and phone is read from the next bytes.
    Merchant m;
    m.contact = QStringLiteral("王");
    m.phone = QStringLiteral("0592-1234567");
    m.imageurl = QStringLiteral("http://img/1.png");
    const auto got = Merchant::deserialize(m.serialize());
    EXPECT_TRUE(got.moblie.isEmpty());
    EXPECT_EQ(got.phone, m.phone);
    EXPECT_EQ(got.imageurl, m.imageurl);
}

TEST(RecordValues, NewsItemHasNoOptionalFields) {
    NewsItemObj n;
    n.ID = 9;
    n.homepage = QStringLiteral("1");
    n.loginflag = QStringLiteral("1");
    n.isQuanGuo = true;  // never travels
    // isQuanGuo is not part of the bytes, so the decoded copy holds its default of false.
    const QByteArray bytes = n.serialize();
    const auto back = NewsItemObj::deserialize(bytes);
    EXPECT_FALSE(back.isQuanGuo);
    EXPECT_EQ(back.loginflag, QStringLiteral("1"));
    // Ending after homepage (loginflag's two count bytes and its one byte missing) fails.
    EXPECT_THROW(NewsItemObj::deserialize(bytes.chopped(3)), DataStreamException);
}

// stationListsMatch compares the dash-separated name, latitude and longitude lists. They must have
// the same number of entries, and three empty lists count as matching.
TEST(BadReplies, StopListsOfDifferentLengthsAreDetected) {
    struct Case {
        const char* names;
        const char* lats;
        const char* lngs;
        bool ok;
    };
    const Case cases[] = {
        {"A-B-C", "1-2-3", "4-5-6", true},
        {"", "", "", true},
        {"A-B-C", "1-2", "4-5-6", false},
        {"A-B", "1-2", "4-5-6", false},
    };
    for (const auto& c : cases) {
        RouteRTimeInfoObj o;
        o.allStations = QString::fromUtf8(c.names);
        o.allStationLat = QString::fromUtf8(c.lats);
        o.allStationLng = QString::fromUtf8(c.lngs);
        EXPECT_EQ(o.stationListsMatch(), c.ok) << c.names << " / " << c.lats << " / " << c.lngs;
    }
}

TEST(BadReplies, PlanAndFeedbackCountsAreChecked) {
    // A plan with one transfer and no walk entry fails the check; adding one walk entry makes the
    // two lists agree.
    BusProposalReusult p;
    p.transferArr.append(Transfer{});
    EXPECT_FALSE(p.listsMatch());
    p.walkStationParamArr.append(WalkStationParamObj{});
    EXPECT_TRUE(p.listsMatch());

    // In these cases the check fails when replyItems does not hold current_count entries, or when
    // total_count is below current_count.
    FeedbackReplyVector f;
    f.total_count = 3;
    f.current_count = 1;
    EXPECT_FALSE(f.countsMatch());  // says one, holds none
    f.replyItems.append(FeedbackReplyObj{});
    EXPECT_TRUE(f.countsMatch());
    f.total_count = 0;  // a page larger than the whole conversation
    EXPECT_FALSE(f.countsMatch());
}

}  // namespace
