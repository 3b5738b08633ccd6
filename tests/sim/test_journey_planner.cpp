// The journey planner (command 120): a table of journeys on the demo city and on a small city
// built here, checking the fields the plan screens read; the walks agree with the map search's
// walking route; an older server's records end early; the network loads once, indexed.
#include "sim/lib/JourneyPlanner.h"
#include "sim/lib/MapSearchService.h"
#include "sim/lib/TransitNetwork.h"

#include "protocol/JourneyConventions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace sim;

namespace {

// Key of the demo city in the loaded network; a key the network lacks makes the planner answer -1,
// as the "an unknown city" case shows.
const QString kHangzhou = QStringLiteral("TrovuHZ");

// Loaded once and shared read-only by every test here; a test that adds a city copies it first
// (see ATableOfJourneys), so the shared network stays as loaded.
std::shared_ptr<const TransitNetwork> demoNetwork() {
    static const auto network = std::make_shared<const TransitNetwork>(TransitNetwork::load().value());
    return network;
}

// Two lines whose ends are 250 m apart (A: a0 a1 a2, B: b0 b1 b2), 1 km between stops.
City walkingChangeCity() {
    City c;
    c.dir = QStringLiteral("W");
    c.cityName = QStringLiteral("步行");
    // 1 km divided by about 111.2 km per degree of latitude; all stops share longitude 120.0, so
    // distances are pure latitude differences.
    const double km = 0.008993216;   // one kilometre of latitude
    for (int i = 0; i < 3; ++i) c.stops.append(Stop{QStringLiteral("a%1").arg(i), QStringLiteral("甲%1").arg(i), 30.0 + i * km, 120.0});
    // Line B starts 0.25 km past a2: a2 sits at 30 + 2 km and b0 at 30 + 2.25 km, so a2 to b0 is
    // the 250 m walk.
    for (int i = 0; i < 3; ++i)
        c.stops.append(Stop{QStringLiteral("b%1").arg(i), QStringLiteral("乙%1").arg(i), 30.0 + 2 * km + 0.25 * km + i * km, 120.0});
    // Each line has only direction "0", through stops 0,1,2 (甲线) or 3,4,5 (乙线), so nothing runs
    // from B back to A; the "nothing joins them" case depends on that.
    for (int l = 0; l < 2; ++l) {
        Line line;
        line.routeNumber = l == 0 ? QStringLiteral("甲线") : QStringLiteral("乙线");
        line.routeId = 500 + l;
        line.speedMps = 10;
        line.dwellSeconds = 30;
        line.directions.append(Direction{QStringLiteral("0"), QStringLiteral("06:00"), QStringLiteral("22:00"),
                                         {3 * l, 3 * l + 1, 3 * l + 2}, {}});
        c.lines.append(line);
    }
    // Called after every stop and line is in place.
    TransitNetwork::measure(c);
    return c;
}

// Empty coordinates mean a stop named without a position; the version is always the current
// request version unless a test overwrites it.
ZhanZhanSearchParamObj ask(const QString& from, const QString& to, const QString& fromLat = {}, const QString& fromLng = {},
                           const QString& toLat = {}, const QString& toLng = {}) {
    ZhanZhanSearchParamObj p;
    p.StartPointName = from;
    p.StartPointLat = fromLat;
    p.StartPointLng = fromLng;
    p.EndPointName = to;
    p.EndPointLat = toLat;
    p.EndPointLng = toLng;
    p.version = JourneyConventions::kRequestVersion;
    return p;
}

// Through the wire, as the application reads it.
ZhanZhanSearchResultObj planned(const JourneyPlanner& planner, const QString& dir, const ZhanZhanSearchParamObj& p,
                                bool oldServer = false) {
    // Both the request and the answer are serialised and read back, so a field that plan() fills
    // but the wire format drops shows up here as missing.
    return ZhanZhanSearchResultObj::deserialize(
        planner.plan(dir, ZhanZhanSearchParamObj::deserialize(p.serialize()), oldServer).serialize());
}

// Summarises a plan by its lines: "first+second" for a change (transferType 1), otherwise the one
// line; a missing new-style route number shows as "?".
QString lines(const Transfer& t) {
    return t.transferType == 1 ? t.startRouteNumberNew.value_or("?") + "+" + t.endRouteNumberNew.value_or("?")
                               : t.startRouteNumberNew.value_or("?");
}

TEST(JourneyPlanner, ATableOfJourneys) {
    // A copy, so adding the walking city leaves the shared demo network unchanged for the other
    // tests.
    auto network = std::make_shared<TransitNetwork>(*demoNetwork());
    network->addCity(walkingChangeCity());
    const JourneyPlanner planner(network);
    struct Case {
        const char* what;
        QString dir;
        ZhanZhanSearchParamObj request;
        // Expected flag: 1 when plans are found, 0 when the places are understood but nothing
        // joins them, -1 when the request is refused (unusable position, position 0,0, unknown
        // city).
        int flag;
        QString firstPlan;   // lines of the first plan
        int transferType;
        QString board, change1, change2, last;
        // Orders are stop positions along the line direction used; the two change orders are the
        // change stop's position on the first line and on the second.
        int startOrder, changeOrder1, changeOrder2, endOrder;
    };
    const QList<Case> cases{
        {"direct on one line first, before the change", kHangzhou, ask("火车东站", "浙大紫金港"), 1, "夜1路", 0,
         "火车东站", "", "", "浙大紫金港", 0, 0, 0, 6},
        {"one change at a stop", kHangzhou, ask("城站火车站", "浙大紫金港"), 1, "7路+27路", 1, "城站火车站", "龙翔桥",
         "龙翔桥", "浙大紫金港", 0, 6, 0, 7},
        {"a walking change between nearby stops", "W", ask("甲0", "乙2"), 1, "甲线+乙线", 1, "甲0", "甲2", "乙0", "乙2",
         0, 2, 0, 2},
        {"a stop named with no position", kHangzhou, ask("新塘", "武林广场"), 1, "B1路", 0, "新塘", "", "", "武林广场",
         1, 0, 0, 6},
        {"a place naming a stop", kHangzhou, ask("新塘(公交站)", "黄龙体育中心（公交站）", "30.2", "120.2"), 1,
         "B1路+27路", 1, "新塘", "武林广场", "武林广场", "黄龙体育中心", 1, 6, 1, 4},
        {"a position near a stop (the nearer boarding wins)", kHangzhou, ask("我的位置", "武林广场", "30.2870", "120.2045"),
         1, "B1路", 0, "新塘", "", "", "武林广场", 1, 0, 0, 6},
        {"nothing joins them", "W", ask("乙2", "甲0"), 0, "", 0, "", "", "", "", 0, 0, 0, 0},
        {"an unusable position", kHangzhou, ask("某地", "古荡", "abc", "120.2"), -1, "", 0, "", "", "", "", 0, 0, 0, 0},
        {"a position at 0,0", kHangzhou, ask("某地", "古荡", "0", "0"), -1, "", 0, "", "", "", "", 0, 0, 0, 0},
        {"a position far from every stop", kHangzhou, ask("某地", "古荡", "31.5", "121.5"), 0, "", 0, "", "", "", "", 0, 0, 0, 0},
        {"an unknown city", QStringLiteral("Nowhere"), ask("火车东站", "古荡"), -1, "", 0, "", "", "", "", 0, 0, 0, 0},
    };
    // SCOPED_TRACE tags every failure with the case's description, since all cases share these
    // checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZhanZhanSearchResultObj r = planned(planner, c.dir, c.request);
        EXPECT_EQ(r.flag, c.flag);
        EXPECT_EQ(r.busProposal.flag, c.flag);
        EXPECT_TRUE(r.busProposal.listsMatch());
        // The top-level transfer list must have the same size as the proposal's own list.
        EXPECT_EQ(r.transferArray.size(), r.busProposal.transferArr.size());
        // For flags 0 and -1 there must be no plans at all; the field checks below apply only to
        // found journeys.
        if (c.flag != 1) {
            EXPECT_TRUE(r.busProposal.transferArr.isEmpty());
            continue;
        }
        ASSERT_FALSE(r.busProposal.transferArr.isEmpty());
        const Transfer& t = r.busProposal.transferArr.first();
        const WalkStationParamObj& w = r.busProposal.walkStationParamArr.first();
        EXPECT_EQ(lines(t), c.firstPlan);
        EXPECT_EQ(t.transferType, c.transferType);
        EXPECT_EQ(t.startStationName, c.board);
        EXPECT_EQ(w.startStationName, c.board);
        EXPECT_EQ(t.endStationName, c.last);
        EXPECT_EQ(w.endStationName, c.last);
        EXPECT_EQ(t.startStationOrder, c.startOrder);
        EXPECT_EQ(t.endStationOrder, c.endOrder);
        // Change fields are checked only for change plans; in the walking case change1 (甲2) and
        // change2 (乙0) differ, the 250 m walk lying between them, while a change at one stop gives
        // the same name twice.
        if (c.transferType == 1) {
            EXPECT_EQ(t.changeStationName, c.change1);
            EXPECT_EQ(t.startChangeStationName.value_or(""), c.change1);
            EXPECT_EQ(t.endChangeStationName.value_or(""), c.change2);
            EXPECT_EQ(t.changeStationOrderInStartRouteNumber, c.changeOrder1);
            EXPECT_EQ(t.changeStationOrderInEndRouteNumber, c.changeOrder2);
            EXPECT_FALSE(t.endBeginTime.isEmpty());
            EXPECT_FALSE(t.endChangeStationLat.value_or("").isEmpty());
        }
        // Every field the screens read is there.
        EXPECT_TRUE(t.endStationLng.has_value());
        EXPECT_FALSE(t.startBeginTime.isEmpty());
        EXPECT_FALSE(t.startEndTime.isEmpty());
        // toInt returns 0 for text that is not a number, so these also fail on non-numeric values,
        // not just on zero.
        EXPECT_GT(t.startPlanTime.toInt(), 0);
        EXPECT_GT(t.startBusDistance.toInt(), 0);
        EXPECT_FALSE(w.startStationLat.isEmpty());
        bool walkIsNumber = false;
        // The walk must parse as an integer: "120" passes, "12.5" or "" fails.
        w.startWalk.toInt(&walkIsNumber);
        EXPECT_TRUE(walkIsNumber) << w.startWalk.toStdString();
        // Plans on one line come first.
        bool seenChange = false;
        // Once a change plan has been seen, any later single-line plan fails, so all single-line
        // plans must come first.
        for (const Transfer& p : r.busProposal.transferArr) {
            if (p.transferType == 1) seenChange = true;
            else EXPECT_FALSE(seenChange) << "a plan on one line after one with a change";
        }
    }
}

TEST(JourneyPlanner, DemoJourneyHasTheNightLineDirectAndAChangeAtWulin) {
    const JourneyPlanner planner(demoNetwork());
    const auto r = planned(planner, kHangzhou, ask("火车东站", "浙大紫金港"));
    QStringList found;
    for (const Transfer& t : r.busProposal.transferArr) found << lines(t);
    EXPECT_EQ(found.first(), "夜1路");
    EXPECT_TRUE(found.contains("B1路+27路")) << found.join(' ').toStdString();
    const Transfer& night = r.busProposal.transferArr.first();
    EXPECT_EQ(night.startBeginTime, "21:30");
    // The begin time is later than the end time: the line runs past midnight.
    EXPECT_EQ(night.startEndTime, "02:00");   // across midnight
    EXPECT_EQ(night.startRouteNumber, "夜1路(火车东站-浙大紫金港)");
    // Six decimals in the data's device coordinates, not moved into map coordinates.
    EXPECT_EQ(night.startStationLat.value_or(""), "30.290600");   // device coordinates of the data
    // Each line direction used is described once.
    QStringList described;
    for (const ElecInfoObj& e : r.elecInfoArray) described << e.routeNumber + e.upperOrDown;
    // Equal list and set sizes mean no line and direction pair is described twice.
    EXPECT_EQ(described.size(), QSet<QString>(described.begin(), described.end()).size());
    EXPECT_TRUE(described.contains("27路0"));
}

// Runs twice: first with request version 0, then with the oldServer argument set; either way the
// old fields stay while the new-only ones are absent.
TEST(JourneyPlanner, AnOlderServersRecordsEndAfterTheOldFields) {
    const JourneyPlanner planner(demoNetwork());
    ZhanZhanSearchParamObj old = ask("城站火车站", "浙大紫金港");
    for (const bool byVersion : {true, false}) {
        // Version is never restored, so the second pass also sends version 0 along with the
        // oldServer argument.
        if (byVersion) old.version = 0;
        const auto r = planned(planner, kHangzhou, old, !byVersion);
        ASSERT_FALSE(r.busProposal.transferArr.isEmpty());
        const Transfer& t = r.busProposal.transferArr.first();
        EXPECT_EQ(t.startRouteNumber, "7路(城站火车站-龙翔桥)");
        EXPECT_EQ(t.changeStationName, "龙翔桥");
        EXPECT_FALSE(t.startRouteNumberNew.has_value());
        EXPECT_FALSE(t.endStationLng.has_value());
    }
}

TEST(JourneyPlanner, WalksAreTheMapSearchsStreetWalks) {
    MapSearchService search({}, nullptr, demoNetwork().get());
    // Given the map search's places, the planner measures walks by the same places the map search
    // service routes on.
    const JourneyPlanner planner(demoNetwork(), &search.places());
    const QString lat = QStringLiteral("30.2870"), lng = QStringLiteral("120.2045");
    const auto r = planned(planner, kHangzhou, ask("我的位置", "古荡", lat, lng));
    ASSERT_FALSE(r.busProposal.walkStationParamArr.isEmpty());
    const WalkStationParamObj& w = r.busProposal.walkStationParamArr.first();
    // The map asks for the walk in map coordinates, the stop moved from its device position.
    const auto [fromLat, fromLng] = MapPlaces::deviceToMap(lat.toDouble(), lng.toDouble());
    const auto [toLat, toLng] = MapPlaces::deviceToMap(w.startStationLat.toDouble(), w.startStationLng.toDouble());
    QUrlQuery q;
    // The query gives points as "lng,lat" with six decimals, longitude first.
    q.addQueryItem("origin", QString::number(fromLng, 'f', 6) + "," + QString::number(fromLat, 'f', 6));
    q.addQueryItem("destination", QString::number(toLng, 'f', 6) + "," + QString::number(toLat, 'f', 6));
    const QJsonObject route = QJsonDocument::fromJson(search.walkingReply(q)).object().value("route").toObject();
    // The reply carries distance as a string; a missing value reads as 0, which the next check
    // catches.
    const double mapMetres = route.value("paths").toArray().at(0).toObject().value("distance").toString().toDouble();
    EXPECT_GT(mapMetres, 0);
    // Within one metre, allowing for rounding when the planner writes the walk as a whole number.
    EXPECT_NEAR(w.startWalk.toDouble(), mapMetres, 1.0);
    // A straight line would be shorter: the walk follows the streets.
    const double straight = metresBetween(lat.toDouble(), lng.toDouble(), w.startStationLat.toDouble(),
                                          w.startStationLng.toDouble());
    EXPECT_GT(w.startWalk.toDouble(), straight);
}

TEST(TransitNetworkIndex, LookUpsAgreeWithTheListsAndCallsListEveryStopOfEveryDirection) {
    const City& hz = *demoNetwork()->city(kHangzhou);
    ASSERT_TRUE(hz.isIndexed());
    for (int i = 0; i < hz.stops.size(); ++i) {
        // Every stop must be found by its own id and by its name at its own index.
        EXPECT_EQ(hz.stopIndexById(hz.stops[i].id), i);
        // Surrounding spaces in the name must not stop the lookup.
        EXPECT_EQ(hz.stopIndexByName(" " + hz.stops[i].name + " "), i);
    }
    EXPECT_EQ(hz.stopIndexByName("无此站"), -1);
    EXPECT_EQ(hz.line("27路")->routeId, 1027);
    EXPECT_EQ(hz.line("无此线"), nullptr);
    int calls = 0, stopsOfDirections = 0;
    for (const Line& l : hz.lines)
        for (const Direction& d : l.directions) stopsOfDirections += d.stops.size();
    // calls[s] holds one entry per appearance of stop s in any line direction; each must point
    // back to s, and the total must equal the summed direction lengths, so no call is missing or
    // extra.
    for (int s = 0; s < hz.calls.size(); ++s)
        for (const Call& c : hz.calls[s]) {
            ++calls;
            EXPECT_EQ(hz.lines[c.line].directions[c.direction].stops[c.order], s);
        }
    EXPECT_EQ(calls, stopsOfDirections);
    // 武林广场: B1路 both ways and 27路 both ways.
    EXPECT_EQ(hz.calls[hz.stopIndexByName("武林广场")].size(), 4);
}

TEST(TransitNetworkIndex, ABigCityLoadsWithEveryStopLineAndCall) {
    // 12,000 stops and 600 lines of 40 stops (its load time: bench_journey_planner).
    QJsonObject city;
    QJsonArray stations, linesJson;
    // Stops lie on a grid of 100 per row, 0.003 degrees apart in both directions.
    for (int i = 0; i < 12000; ++i)
        stations.append(QJsonObject{{"id", QString::number(i)}, {"name", QStringLiteral("站%1").arg(i)},
                                    {"lat", 30.0 + (i / 100) * 0.003}, {"lng", 120.0 + (i % 100) * 0.003}});
    for (int l = 0; l < 600; ++l) {
        QJsonArray stops;
        for (int k = 0; k < 40; ++k) stops.append(QString::number((l * 37 + k * 101) % 12000));
        linesJson.append(QJsonObject{{"routeNumber", QStringLiteral("%1路").arg(l)},
                                     {"directions", QJsonArray{QJsonObject{{"upperOrDown", "0"}, {"stops", stops}},
                                                               QJsonObject{{"upperOrDown", "1"}, {"stops", "reverse"}}}}});
    }
    city.insert("cityName", "大城");
    city.insert("stations", stations);
    city.insert("lines", linesJson);
    QStringList errors;
    const TransitNetwork net = TransitNetwork::fromJson(QJsonObject{{"Big", city}}, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.value(0).toStdString();
    const City* big = net.city("Big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->stops.size(), 12000);
    EXPECT_EQ(big->lines.size(), 600);
    EXPECT_EQ(big->stopIndexById("11999"), 11999);
    EXPECT_EQ(big->calls[101].size(), 2 * [&] {
        int n = 0;
        for (int l = 0; l < 600; ++l)
            for (int k = 0; k < 40; ++k) n += (l * 37 + k * 101) % 12000 == 101;
        return n;
    }());
}

}  // namespace
