// Live-arrival replies turned into what the line screen shows, without widgets: the stops in
// map coordinates, the selected stop and its notices, refusals that keep what is shown, and
// the tips panel arithmetic.
#include "realtime/RealtimeLineModel.h"
#include "realtime/RealtimeTips.h"
#include "platform/GPSAdjust.h"

#include <gtest/gtest.h>

namespace {

using Mode = RealtimeLineModel::Mode;
using Result = RealtimeLineModel::Result;

// Builds one vehicle for a reply. Its stationName is "站" plus the index, so for indexes 0..3 it
// matches the stop names that line() gives. The default 30.0, 120.0 is stop 0's raw position. In
// these tests the status strings read "0" at the stop, "1" on the way to it and "2" waiting at the
// first stop.
RTimeBusObj bus(const char* number, int index, const char* status, double lat = 30.0, double lng = 120.0) {
    RTimeBusObj b;
    b.busNumber = QString::fromUtf8(number);
    b.stationIndex = index;
    b.statusType = QString::fromLatin1(status);
    b.bus_lat = lat;
    b.bus_lng = lng;
    b.stationName = QStringLiteral("站%1").arg(index);
    return b;
}

// "9路" direction "0": stops 站0..站3 going north from 30.00 N, 120.00 E, 0.01 degree apart.
RouteRTimeInfoObj line(QList<RTimeBusObj> buses = {}, bool withStops = true, const char* route = "9路",
                       const char* direction = "0") {
    // stationIndex "1" is the reply's own stop. It is what the model selects when there is neither
    // a wanted stop on the line nor a position. With withStops false the name, latitude, longitude
    // and curve strings stay empty, which is how a refresh that carries only vehicles looks.
    RouteRTimeInfoObj o;
    o.routeName = QString::fromUtf8(route);
    o.upperOrDown = QString::fromLatin1(direction);
    o.stationIndex = QStringLiteral("1");
    o.beginTime = QStringLiteral("06:00");
    o.endTime = QStringLiteral("22:00");
    o.planTime = QStringLiteral("08:10");
    if (withStops) {
        o.allStations = QStringLiteral("站0-站1-站2-站3");
        o.allStationLat = QStringLiteral("30.00-30.01-30.02-30.03");
        o.allStationLng = QStringLiteral("120.00-120.00-120.00-120.00");
        // Two "lat,lng" pairs joined by ';', which the model turns into the two curve points
        // checked through nihePoints().
        o.routeNiHePointLatLng = QStringLiteral("30.00,120.00;30.03,120.00");
    }
    o.rTimeBusVector.items = buses;
    return o;
}

RouteRTimeInfoVector reply(const RouteRTimeInfoObj& o) {
    RouteRTimeInfoVector r;
    r.items.append(o);
    return r;
}

// Route "9路" and direction "0" match line()'s defaults. A reply for any other route or direction
// is refused with "搜索不到该线路".
RealtimeLineModel::Context context(const QString& wanted = {}, std::optional<QPointF> position = std::nullopt) {
    RealtimeLineModel::Context c;
    c.routeNumber = QStringLiteral("9路");
    c.upperOrDown = QStringLiteral("0");
    c.wantedStation = wanted;
    c.position = position;
    return c;
}

// GPSAdjust::adjust takes x as longitude and y as latitude, so the result's y() is compared with
// lats() and its x() with lngs().
QPointF mapPointOf(double lat, double lng) { return GPSAdjust::adjust(QPointF(lng, lat)); }

TEST(RealtimeLineModel, TheSelectedStopAndItsNotice) {
    struct Case {
        const char* what;
        QString wanted;
        std::optional<QPointF> position;
        int selected;
        QString toast;
    };
    // 30.029 is 0.001 degree from 站3 and 0.009 from 站2, so 站3 is nearest. 30.011 is nearest 站1.
    // Without a position the model falls back to the reply's stationIndex "1". A toast appears
    // only when the model picked the stop itself from the position or could not find the wanted
    // one.
    const Case cases[] = {
        {"wanted stop on the line", "站2", mapPointOf(30.0, 120.0), 2, {}},
        {"nearest stop to the user", {}, mapPointOf(30.029, 120.0), 3, "已自动定位到最近站点 站3"},
        {"wanted stop elsewhere: the nearest instead", "别处", mapPointOf(30.011, 120.0), 1,
         "该方向未途径 别处 已为您定位至 站1"},
        {"wanted stop elsewhere, no position: the reply's stop", "别处", std::nullopt, 1,
         "该方向未途径 别处 已为您定位至 站1"},
        {"no position: the reply's stop, no notice", {}, std::nullopt, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealtimeLineModel m;
        // Each case starts from a fresh model, so the reply's stop list is loaded and
        // stationsReloaded is true.
        const auto out = m.apply(reply(line()), context(c.wanted, c.position));
        ASSERT_EQ(out.result, Result::Applied);
        EXPECT_TRUE(out.stationsReloaded);
        EXPECT_EQ(m.selectedIndex(), c.selected);
        EXPECT_EQ(out.toast, c.toast);
    }
}

TEST(RealtimeLineModel, StopsAndVehiclesAreKeptInMapCoordinates) {
    RealtimeLineModel m;
    // The vehicles are given out of line order (B before A) to show that the model reorders them.
    m.apply(reply(line({bus("B", 2, "1", 30.015, 120.0), bus("A", 1, "0", 30.01, 120.0)})), context());
    ASSERT_EQ(m.names(), QStringList({"站0", "站1", "站2", "站3"}));
    const QPointF stop1 = mapPointOf(30.01, 120.0);
    EXPECT_NEAR(m.lats()[1].toDouble(), stop1.y(), 1e-6);
    EXPECT_NEAR(m.lngs()[1].toDouble(), stop1.x(), 1e-6);
    // The converted longitude differs from the raw 120.0 by more than 0.003 degree, so the
    // conversion is not an identity.
    EXPECT_GT(std::abs(m.lngs()[1].toDouble() - 120.0), 0.003);   // the offset was applied
    ASSERT_EQ(m.nihePoints().size(), 2);
    EXPECT_NEAR(m.nihePoints()[1].y, mapPointOf(30.03, 120.0).y(), 1e-6);
    // In line order: A at stop 1 before B on its way to stop 2; positions converted too.
    ASSERT_EQ(m.rTimeBus().size(), 2);
    EXPECT_EQ(m.rTimeBus()[0].busNumber, "A");
    EXPECT_NEAR(m.rTimeBus()[1].bus_lng, mapPointOf(30.015, 120.0).x(), 1e-6);
    EXPECT_EQ(m.fromtoText(), "站0→站3");
    EXPECT_EQ(m.startEndText(), "06:00-22:00");
    EXPECT_EQ(m.planText(), "08:10");
    EXPECT_EQ(m.commonText(), "-");
    EXPECT_EQ(m.title(Mode::Line, {}), "9路");
    // In vehicle mode the vehicle number follows the route name in brackets.
    EXPECT_EQ(m.title(Mode::BusNumber, "浙A-1"), "9路 [浙A-1]");
}

TEST(RealtimeLineModel, ARefreshKeepsTheStopsAndTheChoiceAndDropsVehiclesOffTheLine) {
    RealtimeLineModel m;
    m.apply(reply(line()), context("站3"));
    // Row 2 is inside the four stops, so the manual choice is accepted and should survive the
    // refresh below.
    ASSERT_TRUE(m.selectStation(2));
    // A refresh without the stop list: vehicles only; one points past the last stop.
    const auto out = m.apply(reply(line({bus("A", 0, "2"), bus("X", 4, "1"), bus("Y", -1, "0")}, false)), context("站3"));
    ASSERT_EQ(out.result, Result::Applied);
    EXPECT_FALSE(out.stationsReloaded);
    // The manual choice 2 is kept rather than being resolved again to the wanted 站3.
    EXPECT_EQ(m.selectedIndex(), 2);
    EXPECT_EQ(m.names().size(), 4);
    ASSERT_EQ(m.rTimeBus().size(), 1);
    EXPECT_EQ(m.rTimeBus()[0].busNumber, "A");
    // Index 4 is past the last of the four kept stops, so it is refused.
    EXPECT_FALSE(m.selectStation(4));
}

TEST(RealtimeLineModel, RepliesThatDoNotApplyChangeNothing) {
    RouteRTimeInfoObj shortLats = line();
    shortLats.allStationLat = QStringLiteral("30.00-30.01-30.02");
    RouteRTimeInfoObj emptyBlocks = line();
    emptyBlocks.allStations = QStringLiteral("站0-站1--站3");   // same counts, but parts empty: still one row each
    struct Case {
        const char* what;
        RouteRTimeInfoVector reply;
        Mode mode;
        Result result;
        QString message;
    };
    // An empty reply vector gives a message that depends on the mode. A mismatched route or
    // direction is NotFound. Stop lists of unequal length (three latitudes for four names) are
    // BadReply.
    const Case cases[] = {
        {"no line", {}, Mode::Line, Result::NotFound, "没有找到该线路或该线路已停运"},
        {"no vehicle", {}, Mode::BusNumber, Result::NotFound, "暂无该车辆的运营信息..."},
        {"another line", reply(line({}, true, "10路")), Mode::Line, Result::NotFound, "搜索不到该线路"},
        {"another direction", reply(line({}, true, "9路", "1")), Mode::Line, Result::NotFound, "搜索不到该线路"},
        {"stop lists of different lengths", reply(shortLats), Mode::Line, Result::BadReply, "数据加载失败,请稍候再试..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealtimeLineModel m;
        // The state every case must leave untouched: four stops, stop 1 selected and one vehicle.
        m.apply(reply(line({bus("A", 1, "0")})), context("站1"));
        auto ctx = context();
        // Only the mode is changed, so route "9路" and direction "0" still decide what matches.
        ctx.mode = c.mode;
        const auto out = m.apply(c.reply, ctx);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(m.names().size(), 4);   // what was shown stays
        EXPECT_EQ(m.selectedIndex(), 1);
        EXPECT_EQ(m.rTimeBus().size(), 1);
    }
    // A first reply that lacks the stop list cannot be shown.
    RealtimeLineModel fresh;
    // With no stops shown yet, a stopless reply is NotFound rather than a vehicles-only refresh.
    EXPECT_EQ(fresh.apply(reply(line({}, false)), context()).result, Result::NotFound);
    EXPECT_FALSE(fresh.hasStations());
    // Empty names keep their rows, so the lists stay parallel.
    RealtimeLineModel gaps;
    // The empty third name still counts as a row, so the names stay in step with the four
    // latitudes and longitudes.
    ASSERT_EQ(gaps.apply(reply(emptyBlocks), context()).result, Result::Applied);
    EXPECT_EQ(gaps.names().size(), 4);
}

TEST(RealtimeLineModel, BusNumberModeFollowsTheVehicleToItsOtherDirection) {
    RealtimeLineModel m;
    // Only the mode is set: no route, direction or wanted stop. The reply's line and direction are
    // taken as they come.
    RealtimeLineModel::Context c;
    c.mode = Mode::BusNumber;
    m.apply(reply(line({bus("A", 1, "1")})), c);
    // A is at status "1" on index 1, so its next stop, row 1, is selected.
    EXPECT_EQ(m.selectedIndex(), 1);   // the stop the vehicle heads to
    RouteRTimeInfoObj back = line({bus("A", 0, "2")}, true, "9路", "1");
    back.allStations = QStringLiteral("站3-站2-站1-站0");
    // Vehicle A at index 0 and the reply's stationIndex both point to row 0, so the expected
    // selection of 0 holds under either rule.
    back.stationIndex = QStringLiteral("0");
    const auto out = m.apply(reply(back), c);
    // A direction different from the one shown forces a reload of the stop list, now starting at
    // 站3.
    EXPECT_TRUE(out.stationsReloaded);
    EXPECT_EQ(m.upperOrDown(), "1");
    EXPECT_EQ(m.names().first(), "站3");
    EXPECT_EQ(m.selectedIndex(), 0);
}

TEST(RealtimeTips, NearestVehiclesBeforeTheStopWithTheirTexts) {
    RealtimeLineModel m;
    // Stops 0.01 degree apart (about 1.1 km). Selected stop 3.
    m.apply(reply(line({bus("past", 3, "1", 30.025, 120.0), bus("far", 0, "2"), bus("near", 2, "0", 30.02, 120.0),
                        bus("mid", 2, "1", 30.015, 120.0)})),
            context("站3"));
    // The arguments are the selected stop 3 and a limit of 2. "past" (on its way to 3) and "near"
    // (at 2) are each one stop away, and "past" is nearer in metres. "far" and "mid" fall past the
    // limit.
    const QList<QVariantMap> near = RealtimeTips::getNearAndNextBus(m.rTimeBus(), 3, 2, m.lats(), m.lngs());
    ASSERT_EQ(near.size(), 2);
    EXPECT_EQ(near[0].value("busNumber").toString(), "past");   // on its way to stop 3: 1 stop
    EXPECT_EQ(near[0].value("subCount").toLongLong(), 1);
    EXPECT_EQ(near[1].value("busNumber").toString(), "near");   // at stop 2: 1 stop, further along the line
    EXPECT_GT(near[1].value("distance").toDouble(), near[0].value("distance").toDouble());
    // 0.01 degree of latitude is about 1112 m (about 111.2 km per degree), checked to within 15 m.
    EXPECT_NEAR(near[1].value("distance").toDouble(), 1112, 15);
    // A limit of 10 returns all four vehicles, so the limit only cuts and never pads.
    EXPECT_EQ(RealtimeTips::getNearAndNextBus(m.rTimeBus(), 3, 10, m.lats(), m.lngs()).size(), 4);

    struct Case {
        const char* what;
        RTimeBusObj bus;
        int stop;
        QStringList texts;   // where, when, distance
    };
    // 556 m is the 0.005 degree from 30.025 to 30.03. The waiting vehicle sits at stop 0, 0.01
    // degree (1.11 km) before stop 1. "further away" is 0.03 degree, about 3336 m, shown as 3.34
    // km. Distances of a kilometre or more switch to 千米 with two decimals.
    const Case cases[] = {
        {"at the stop", bus("A", 3, "0", 30.03), 3, {"到达 站3", "已到站", "0站/0米"}},
        {"coming to the stop", bus("A", 3, "1", 30.025), 3, {"开往 站3", "即将到站", "1站/556米"}},
        {"waiting at the first stop", bus("A", 0, "2"), 1, {"驻场起点站", "3分钟", "1站/1.11千米"}},
        {"further away", bus("A", 0, "0"), 3, {"到达 站0", "10分钟", "3站/3.34千米"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealtimeLineModel one;
        // A fresh model per case, so the one vehicle's position has gone through the same map
        // conversion as the stops.
        one.apply(reply(line({c.bus})), context());
        const auto tips = RealtimeTips::getNearAndNextBus(one.rTimeBus(), c.stop, 2, one.lats(), one.lngs());
        ASSERT_EQ(tips.size(), 1);
        const auto t = RealtimeTips::tipTexts(tips[0]);
        EXPECT_EQ(t.busNumber, "A");
        EXPECT_EQ(QStringList({t.where, t.when, t.distance}), c.texts);
    }
}

TEST(RealtimeTips, TheVehicleToRemindOfAndTheRowCounts) {
    const QList<RTimeBusObj> buses{bus("at2", 2, "0"), bus("to2", 2, "1"), bus("wait", 0, "2"), bus("past", 4, "1")};
    // "at2" is at stop 2, one stop before stop 3. StationOrder echoes the stop asked about, and
    // BusIndex is the vehicle's own index.
    const auto near = RealtimeTips::findNearBus(buses, 3);
    ASSERT_TRUE(near.has_value());
    EXPECT_EQ(near->value("BusNumber").toString(), "at2");   // 1 stop before stop 3
    EXPECT_EQ(near->value("StationOrder").toLongLong(), 3);
    EXPECT_EQ(near->value("BusIndex").toLongLong(), 2);
    const auto coming = RealtimeTips::findNearBus({bus("to3", 3, "1")}, 3);
    ASSERT_TRUE(coming.has_value());
    // A vehicle on its way to stop 3 is still reported with index 2, the stop it last left.
    EXPECT_EQ(coming->value("BusIndex").toLongLong(), 2);   // still one stop away
    // A vehicle past the stop gives no reminder, and neither does a negative stop.
    EXPECT_FALSE(RealtimeTips::findNearBus({bus("past", 4, "1")}, 3).has_value());
    EXPECT_FALSE(RealtimeTips::findNearBus(buses, -1).has_value());

    // Both outputs start at -1, so the checks below show that the call writes each of them.
    int32_t arrived = -1, comingCount = -1;
    // For stop 2, "at2" (status "0") counts as arrived and "to2" (status "1") as coming.
    RealtimeTips::checkBusInfoForStation(buses, 2, &arrived, &comingCount);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(comingCount, 1);
    RealtimeTips::checkBusInfoForStation(buses, 0, &arrived, &comingCount);
    EXPECT_EQ(arrived, 1);   // waiting to leave counts as at the stop
    EXPECT_EQ(comingCount, 0);
}

}  // namespace
