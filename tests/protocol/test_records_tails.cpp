// Replies from older servers: guarded tails that end early, and the console lines they write.
#include "records_kit.h"

#include "protocol/BusLineStations.h"
#include "protocol/BusLineStationsVer2.h"
#include "protocol/BusLineVerObj.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "protocol/Transfer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// _id is 100 plus order and x grows by order/100, so stop(2, …) gets _id 102 and x 118.10.
BusLineStationVer2 stop(int16_t order, const char* name) {
    BusLineStationVer2 s;
    s._id = static_cast<int16_t>(100 + order);
    s.order = order;
    s.upperOrDown = 1;
    s.stationName = QString::fromUtf8(name);
    s.x = 118.08 + order / 100.0;
    s.y = 24.48;
    return s;
}

// Only four fields are set; the rest keep their defaults.
RouteBean routeBean() {
    RouteBean b;
    b.routeId = 17;
    b.cityName = QStringLiteral("厦门");
    b.routeName = QStringLiteral("17路");
    b.routeColor = QStringLiteral("#2a7");
    return b;
}

// A complete reply element with every guarded field present.
RouteRTimeInfoObj fullRealtime() {
    RouteRTimeInfoObj o;
    o.routeName = QStringLiteral("17路");
    o.upperOrDown = QStringLiteral("1");
    o.stationIndex = QStringLiteral("03");
    o.stationName = QStringLiteral("火车站");
    RTimeBusObj bus;
    bus.busNumber = QStringLiteral("闽D12345");
    bus.stationIndex = 2;
    o.rTimeBusVector.items = {bus};
    o.allStations = QStringLiteral("第一码头-火车站-软件园");
    o.allStationLat = QStringLiteral("24.45-24.47-24.49");
    o.allStationLng = QStringLiteral("118.07-118.11-118.18");
    o.routeNiHePointLatLng = QStringLiteral("24.45,118.07;24.49,118.18");
    o.routeBean = routeBean();
    StationRelatedRouteBean other;
    other.stationIndex = 5;
    other.stationName = QStringLiteral("火车站");
    other.routeBean = routeBean();
    // Renamed so that a decoded 27路 can only have come from the related-route vector and not from
    // routeBean.
    other.routeBean.routeName = QStringLiteral("27路");
    // The optional is engaged first so items can be assigned through it.
    o.stationRelatedRouteBeanVector = StationRelatedRouteBeanVector{};
    o.stationRelatedRouteBeanVector->items = {other};
    return o;
}

TEST(GuardedTails, StopListRepliesEndingAfterTheListHaveNoShape) {
    BusLineStations s;
    s.routeNumber = QStringLiteral("17路");
    s.upperOrDown = QStringLiteral("1");
    s.stations = {stop(1, "第一码头"), stop(2, "火车站")};
    s.routeNiHePointLatLng = QStringLiteral("24.45,118.07");
    BusLineStations old = s;
    // Without the shape text, old is encoded as a reply whose last field is the stop list.
    old.routeNiHePointLatLng.reset();

    const auto decoded = BusLineStations::deserialize(old.serialize());
    EXPECT_EQ(decoded.stations.size(), 2);
    EXPECT_EQ(decoded.stations[1].stationName, QStringLiteral("火车站"));
    EXPECT_FALSE(decoded.routeNiHePointLatLng.has_value());
    EXPECT_EQ(BusLineStations::deserialize(s.serialize()).routeNiHePointLatLng, s.routeNiHePointLatLng);
    // Ending inside the list is not an older server: it fails.
    EXPECT_THROW(BusLineStations::deserialize(old.serialize().chopped(3)), DataStreamException);

    BusLineStationsVer2 v2;
    v2.items = s.stations;
    const auto v2Decoded = BusLineStationsVer2::deserialize(v2.serialize());
    EXPECT_EQ(v2Decoded.items.size(), 2);
    EXPECT_FALSE(v2Decoded.routeNiHePointLatLng.has_value());
    // v2 has no tail, so dropping one byte cuts into its last stop, which must fail.
    EXPECT_THROW(BusLineStationsVer2::deserialize(v2.serialize().chopped(1)), DataStreamException);
}

TEST(GuardedTails, LineAtStopKeepsTheTextsReadBeforeTheEnd) {
    BusLineVerObj full;
    full.busName = QStringLiteral("17路");
    full.stationName = QStringLiteral("火车站");
    full.stationID = QStringLiteral("3301");
    full.commentStationName = QStringLiteral("火车站(南)");

    struct Case {
        const char* name;
        int keep;  // guarded texts present in the reply
    };
    for (const Case& c : {Case{"eight texts only", 0}, Case{"ends after stationName", 1},
                          Case{"ends after stationID", 2}, Case{"complete", 3}}) {
        BusLineVerObj sent = full;
        // Fields are reset from the last one backwards, so present fields always form a leading
        // run, as a reply from an older server would.
        if (c.keep < 3) sent.commentStationName.reset();
        if (c.keep < 2) sent.stationID.reset();
        if (c.keep < 1) sent.stationName.reset();
        const auto got = BusLineVerObj::deserialize(sent.serialize());
        EXPECT_EQ(got.busName, full.busName) << c.name;
        EXPECT_EQ(got.stationName, sent.stationName) << c.name;
        EXPECT_EQ(got.stationID, sent.stationID) << c.name;
        EXPECT_EQ(got.commentStationName, sent.commentStationName) << c.name;
    }
    // A cut inside stationID: stationName stays, the rest are absent.
    BusLineVerObj two = full;
    two.commentStationName.reset();
    // two ends with stationID; removing its last byte leaves stationID incomplete, so only
    // stationName survives.
    const auto got = BusLineVerObj::deserialize(two.serialize().chopped(1));
    EXPECT_EQ(got.stationName, full.stationName);
    EXPECT_FALSE(got.stationID.has_value());
    EXPECT_FALSE(got.commentStationName.has_value());
}

TEST(GuardedTails, RealtimeTailHasThreeSeparateLoggedGuards) {
    const RouteRTimeInfoObj full = fullRealtime();
    RouteRTimeInfoObj head = full;
    head.routeNiHePointLatLng.reset();
    head.routeBean.reset();
    head.stationRelatedRouteBeanVector.reset();
    const QByteArray headBytes = head.serialize();

    {
        reckit::LogCapture log;
        // headBytes ends right after allStationLng, so all three guards meet the end of data and
        // each writes one line.
        const auto got = RouteRTimeInfoObj::deserialize(headBytes);
        EXPECT_EQ(got.allStationLng, full.allStationLng);
        EXPECT_FALSE(got.routeNiHePointLatLng.has_value());
        EXPECT_FALSE(got.routeBean.has_value());
        EXPECT_FALSE(got.stationRelatedRouteBeanVector.has_value());
        EXPECT_EQ(log.lines.size(), 3) << log.lines.join(QLatin1Char('\n')).toStdString();
    }
    {
        // Shape present, then a complete RouteBean block holding only 10 of its 19 fields,
        // then the other lines: the shape stays, routeBean is absent, the lines still decode.
        DataOutputStream shortBean;
        shortBean.writeInt(17);
        // One int and nine texts make the 10 fields the comment above counts, fewer than a
        // RouteBean holds.
        for (int i = 0; i < 9; ++i) shortBean.writeUTF(QStringLiteral("f%1").arg(i));
        DataOutputStream out;
        out.writeBytes(headBytes);
        out.writeUTF(*full.routeNiHePointLatLng);
        out.writeData(shortBean.toByteArray());
        out.writeData(full.stationRelatedRouteBeanVector->serialize());

        reckit::LogCapture log;
        const auto got = RouteRTimeInfoObj::deserialize(out.toByteArray());
        EXPECT_EQ(got.routeNiHePointLatLng, full.routeNiHePointLatLng);
        EXPECT_FALSE(got.routeBean.has_value());
        ASSERT_TRUE(got.stationRelatedRouteBeanVector.has_value());
        ASSERT_EQ(got.stationRelatedRouteBeanVector->items.size(), 1);
        EXPECT_EQ(got.stationRelatedRouteBeanVector->items[0].routeBean.routeName, QStringLiteral("27路"));
        // Only the routeBean guard fails here, so exactly one line is logged.
        EXPECT_EQ(log.lines.size(), 1);
    }
    {
        reckit::LogCapture log;
        // A complete element meets no guard, so nothing is logged.
        const auto got = RouteRTimeInfoObj::deserialize(full.serialize());
        EXPECT_EQ(got.routeBean->routeName, QStringLiteral("17路"));
        EXPECT_TRUE(log.lines.isEmpty());
    }
    // Ending inside the unguarded fields fails; so does a vehicle list cut short.
    EXPECT_THROW(RouteRTimeInfoObj::deserialize(headBytes.chopped(1)), DataStreamException);
}

TEST(GuardedTails, TransferStopsAtTheFirstMissingTailField) {
    using Opt = std::optional<QString> Transfer::*;
    const Opt tail[] = {&Transfer::startRouteNumberNew,        &Transfer::endRouteNumberNew,
                        &Transfer::startChangeStationName,     &Transfer::startChangeStationLat,
                        &Transfer::startChangeStationLng,      &Transfer::endChangeStationName,
                        &Transfer::endChangeStationLat,        &Transfer::endChangeStationLng,
                        &Transfer::fromStationNameInStartRoute, &Transfer::fromStationLatInStartRoute,
                        &Transfer::fromStationLngInStartRoute, &Transfer::toStationNameInStartRoute,
                        &Transfer::toStationLatInStartRoute,   &Transfer::toStationLngInStartRoute,
                        &Transfer::fromStationNameInEndRoute,  &Transfer::fromStationLatInEndRoute,
                        &Transfer::fromStationLngInEndRoute,   &Transfer::toStationNameInEndRoute,
                        &Transfer::toStationLatInEndRoute,     &Transfer::toStationLngInEndRoute,
                        &Transfer::startStationLat,            &Transfer::startStationLng,
                        &Transfer::endStationLat,              &Transfer::endStationLng};
    Transfer full;
    full.transferType = 1;
    full.startRouteNumber = QStringLiteral("17");
    full.endBusDistance = QStringLiteral("3200");
    // Tail entry i holds "tail" plus its 1-based table position i+25, so entry 0 is "tail25".
    for (int i = 0; i < 24; ++i) full.*tail[i] = QStringLiteral("tail%1").arg(i + 25);
    const QByteArray fullBytes = full.serialize();

    struct Case {
        const char* name;
        int present;  // tail fields that arrive
    };
    // present counts leading tail fields: 21 keeps entries 0 to 20, ending at startStationLat, the
    // 45th field in the table.
    for (const Case& c : {Case{"ends after endBusDistance", 0}, Case{"ends after startChangeStationLat", 4},
                          Case{"ends after toStationLngInEndRoute", 20}, Case{"ends after field 45", 21},
                          Case{"complete", 24}}) {
        Transfer sent = full;
        // Resetting from present onwards leaves a leading run, the shape the encoder produces when
        // it stops at the first absent field.
        for (int i = c.present; i < 24; ++i) (sent.*tail[i]).reset();
        const auto got = Transfer::deserialize(sent.serialize());
        EXPECT_EQ(got.startRouteNumber, full.startRouteNumber) << c.name;
        EXPECT_EQ(got.endBusDistance, full.endBusDistance) << c.name;
        for (int i = 0; i < 24; ++i) EXPECT_EQ(got.*tail[i], sent.*tail[i]) << c.name << ", field " << i + 25;
    }
    // A cut in the middle of startChangeStationLng keeps the four fields before it.
    Transfer five = full;
    // five keeps tail entries 0 to 4, so its encoding ends with startChangeStationLng; chopping
    // two bytes cuts into that text.
    for (int i = 5; i < 24; ++i) (five.*tail[i]).reset();
    const auto cut = Transfer::deserialize(five.serialize().chopped(2));
    EXPECT_EQ(cut.startChangeStationLat, full.startChangeStationLat);
    EXPECT_FALSE(cut.startChangeStationLng.has_value());
    // Surplus after a complete block changes nothing; part A cut short fails.
    EXPECT_EQ(Transfer::deserialize(fullBytes + QByteArray("\x00\x03xyz", 5)).serialize(), fullBytes);
    Transfer partA = full;
    // With no tail, partA ends at endBusDistance, so a one-byte cut lands in an unguarded field.
    for (auto m : tail) (partA.*m).reset();
    EXPECT_THROW(Transfer::deserialize(partA.serialize().chopped(1)), DataStreamException);
}

TEST(GuardedTails, EncoderEndsTheTailAtTheFirstAbsentField) {
    // What the simulator sends for an older server: nothing after the first absent field.
    RouteRTimeInfoObj o = fullRealtime();
    RouteRTimeInfoObj head = o;
    head.routeNiHePointLatLng.reset();
    head.routeBean.reset();
    head.stationRelatedRouteBeanVector.reset();
    o.routeNiHePointLatLng.reset();
    // Once the shape text is absent, routeBean and the vector are not written even though o still
    // holds them.
    EXPECT_EQ(o.serialize(), head.serialize());

    Transfer t;
    t.startRouteNumberNew = QStringLiteral("17");
    t.startChangeStationName = QStringLiteral("火车站");  // after an absent field: not written
    Transfer plain;
    plain.startRouteNumberNew = QStringLiteral("17");
    // t and plain must encode to the same bytes, since t's second field sits after an absent one.
    EXPECT_EQ(t.serialize(), plain.serialize());
}

}  // namespace
