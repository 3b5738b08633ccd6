// The simulated fleets: the demo data loads and matches the line lists the application gets,
// vehicles move with the clock through waiting, driving and stopping, and the live-arrival,
// vehicle-number, lines-at-stop and stop-list answers are built from them.
#include "sim/lib/CityListService.h"
#include "sim/lib/RealtimeHandlers.h"
#include "sim/lib/TransitNetwork.h"
#include "sim/lib/VehicleSimulator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>

using namespace sim;

namespace {

constexpr qint64 kStart = 1797120000000;  // 2026-12-13 08:00:00 +08:00

// A straight line of three stops, 1 km apart, 10 m/s, 20 s dwell, 60 s layover, two vehicles.
City straightCity() {
    // 0.008993216 degrees of latitude is about 1 km, so stop i lies i km north of the first one.
    // The stops have ids 100 to 102 and names 站0 to 站2.
    City c;
    c.dir = QStringLiteral("T");
    c.cityName = QStringLiteral("测试");
    for (int i = 0; i < 3; ++i)
        c.stops.append(Stop{QString::number(100 + i), QStringLiteral("站%1").arg(i), 30.0 + i * 0.008993216, 120.0});
    Line l;
    l.routeNumber = QStringLiteral("9路");
    l.routeId = 9;
    l.speedMps = 10;
    l.dwellSeconds = 20;
    l.layoverSeconds = 60;
    // Two vehicles whose numbers are the prefix plus 900 and 901: 浙A-900 and 浙A-901.
    l.fleet = Fleet{QStringLiteral("浙A-"), 900, 2};
    l.directions.append(Direction{QStringLiteral("0"), QStringLiteral("06:00"), QStringLiteral("22:00"), {0, 1, 2}, {}});
    // Direction 1 runs the same stops in reverse.
    l.directions.append(Direction{QStringLiteral("1"), QStringLiteral("06:00"), QStringLiteral("22:00"), {2, 1, 0}, {}});
    c.lines.append(l);
    // measure runs last, once all stops and lines are in place.
    TransitNetwork::measure(c);
    return c;
}

// Reads a JSON file from the data folder. A file that fails to open is reported and gives an empty
// object.
QJsonObject readJson(const QString& name) {
    QFile f(QDir(CityListService::defaultDataDir()).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

TEST(TransitNetwork, DemoDataLoadsAndServesEveryListedLine) {
    QStringList errors;
    const auto net = TransitNetwork::load({}, &errors);
    ASSERT_TRUE(net.has_value());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Every line direction of the line lists (version check) has moving vehicles here.
    const QJsonObject lists = readJson(QStringLiteral("local-lists.json"));
    // Keys starting with _ are not cities and are skipped.
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        if (it.key().startsWith('_')) continue;
        const City* city = net->city(it.key());
        ASSERT_NE(city, nullptr) << it.key().toStdString();
        for (const QJsonValue& v : it.value().toObject().value("routes").toArray()) {
            const QJsonObject r = v.toObject();
            const QString where = it.key() + ' ' + r.value("busName").toString() + ' ' + r.value("upperOrDown").toString();
            const Line* line = city->line(r.value("busName").toString());
            ASSERT_NE(line, nullptr) << where.toStdString();
            const Direction* d = city->direction(*line, r.value("upperOrDown").toString());
            ASSERT_NE(d, nullptr) << where.toStdString();
            // The first and last stop of each direction must be the list's from and to stops.
            EXPECT_EQ(city->stops[d->stops.first()].name, r.value("from").toString()) << where.toStdString();
            EXPECT_EQ(city->stops[d->stops.last()].name, r.value("to").toString()) << where.toStdString();
            // Every listed direction's line must have at least one vehicle.
            EXPECT_GT(line->fleet.count, 0);
        }
    }
}

// Stop 3 is left out because its name holds -, the separator of the joined stop lists. Stop 4 is
// left out for a latitude of 95, beyond 90, and the second id 1 as a duplicate, which leaves two
// stops. Of the lines, 未知站 names stop 9, 一站 has a single stop, 无速度 has speed 0, 反向在前 reverses with
// no direction before it, and the second 好 repeats a route number. Only the first 好 remains, and
// its reverse direction of stops 2,1 becomes indices 1,0.
TEST(TransitNetwork, BadEntriesAreLeftOutAndTheRestLoads) {
    const QByteArray json = R"({
      "X": {"cityName": "X", "stations": [
          {"id": "1", "name": "甲", "lat": 30.0, "lng": 120.0},
          {"id": "2", "name": "乙", "lat": 30.01, "lng": 120.0},
          {"id": "3", "name": "丙-丁", "lat": 30.02, "lng": 120.0},
          {"id": "4", "name": "戊", "lat": 95.0, "lng": 120.0},
          {"id": "1", "name": "重复", "lat": 30.0, "lng": 120.0}],
        "lines": [
          {"routeNumber": "好", "fleet": {"count": 1}, "directions": [{"upperOrDown": "0", "stops": ["1", "2"]},
                                                                     {"upperOrDown": "1", "stops": "reverse"}]},
          {"routeNumber": "未知站", "directions": [{"upperOrDown": "0", "stops": ["1", "9"]}]},
          {"routeNumber": "一站", "directions": [{"upperOrDown": "0", "stops": ["1"]}]},
          {"routeNumber": "无速度", "speedKmh": 0, "directions": [{"upperOrDown": "0", "stops": ["1", "2"]}]},
          {"routeNumber": "反向在前", "directions": [{"upperOrDown": "0", "stops": "reverse"}]},
          {"routeNumber": "好", "directions": [{"upperOrDown": "0", "stops": ["2", "1"]}]}]}})";
    QStringList errors;
    const TransitNetwork net = TransitNetwork::fromJson(QJsonDocument::fromJson(json).object(), &errors);
    const City* city = net.city("X");
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->stops.size(), 2);
    ASSERT_EQ(city->lines.size(), 1);
    EXPECT_EQ(city->lines[0].routeNumber, "好");
    ASSERT_EQ(city->lines[0].directions.size(), 2);
    EXPECT_EQ(city->lines[0].directions[1].stops, (QVector<int>{1, 0}));
    EXPECT_EQ(errors.size(), 3 + 5 + 3);  // three stops; five lines (+ "left out" for three of them)
}

TEST(VehicleSimulator, AVehicleWaitsDrivesStopsAndTurnsAtTheEnd) {
    const City c = straightCity();
    const Line& l = c.lines[0];
    // One direction: 60 s waiting, 100 s driving + 20 s at stop 1, 100 s driving + 20 s at stop 2.
    EXPECT_NEAR(VehicleSimulator::runSeconds(l, l.directions[0]), 300.0, 0.5);
    const double cycle = VehicleSimulator::cycleSeconds(l);
    // Vehicle 0 at a cycle boundary: find one, then walk through its run.
    const qint64 base = kStart - static_cast<qint64>(std::fmod(kStart / 1000.0, cycle) * 1000.0);
    struct Expect {
        double at;
        int direction;
        int index;
        VehicleStatus status;
    };
    // The layover ends at 60 s, so at 61 s the vehicle drives to stop 1. It arrives at 160 and
    // stands there until 180, then drives to stop 2 until 280 and stands there until 300.
    // Direction 1 then waits from 300 to 360 and drives on from there.
    const Expect table[] = {
        {10, 0, 0, VehicleStatus::Waiting}, {59, 0, 0, VehicleStatus::Waiting}, {61, 0, 1, VehicleStatus::Coming},
        {159, 0, 1, VehicleStatus::Coming}, {165, 0, 1, VehicleStatus::AtStop}, {200, 0, 2, VehicleStatus::Coming},
        {290, 0, 2, VehicleStatus::AtStop}, {305, 1, 0, VehicleStatus::Waiting}, {370, 1, 1, VehicleStatus::Coming},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.at);
        const VehicleState s = VehicleSimulator::stateOf(c, l, 0, base + static_cast<qint64>(e.at * 1000));
        EXPECT_EQ(s.direction, e.direction);
        EXPECT_EQ(s.stationIndex, e.index);
        EXPECT_EQ(s.status, e.status);
        EXPECT_EQ(s.busNumber, "浙A-900");
    }
    // Half-way along the first segment it is half-way between the stops; at a stop, on it.
    const VehicleState mid = VehicleSimulator::stateOf(c, l, 0, base + 110'000);
    EXPECT_NEAR(mid.lat, (c.stops[0].lat + c.stops[1].lat) / 2, 1e-6);
    const VehicleState at = VehicleSimulator::stateOf(c, l, 0, base + 165'000);
    EXPECT_DOUBLE_EQ(at.lat, c.stops[1].lat);
    // The second vehicle is half a cycle behind: on the other direction.
    EXPECT_EQ(VehicleSimulator::stateOf(c, l, 1, base + 10'000).direction, 1);
}

// Steps vehicle 0 of B1路 through one cycle every 10 s. It records each direction, stop index and
// status seen, and counts the steps where the position changed.
TEST(VehicleSimulator, DemoVehiclesMoveWithTheClockAndVisitEveryState) {
    const auto net = TransitNetwork::load();
    ASSERT_TRUE(net.has_value());
    const City* city = net->city("TrovuHZ");
    ASSERT_NE(city, nullptr);
    const Line& line = *city->line("B1路");
    std::set<std::tuple<int, int, int>> seen;  // direction, index, status
    int moves = 0;
    VehicleState previous = VehicleSimulator::stateOf(*city, line, 0, kStart);
    for (qint64 t = kStart + 10'000; t < kStart + qint64(VehicleSimulator::cycleSeconds(line) * 1000); t += 10'000) {
        const VehicleState s = VehicleSimulator::stateOf(*city, line, 0, t);
        seen.insert({s.direction, s.stationIndex, int(s.status)});
        if (s.lat != previous.lat || s.lng != previous.lng) ++moves;
        previous = s;
    }
    const int stops = static_cast<int>(line.directions[0].stops.size());
    // Each direction must show waiting at its first stop, and both coming and at-stop for every
    // later stop, so no state is skipped at a 10 s step.
    for (int d = 0; d < 2; ++d) {
        EXPECT_TRUE(seen.count({d, 0, int(VehicleStatus::Waiting)}));
        for (int k = 1; k < stops; ++k) {
            EXPECT_TRUE(seen.count({d, k, int(VehicleStatus::Coming)})) << d << " " << k;
            EXPECT_TRUE(seen.count({d, k, int(VehicleStatus::AtStop)})) << d << " " << k;
        }
    }
    // More than 50 changes of position show the vehicle moves between stops, not only at them.
    EXPECT_GT(moves, 50);
}

// Builds one asked direction. readAllStation asks for the full stop lists, and stationName is the
// stop of interest, empty for none.
BusLineDirectionObj direction(const QString& route, const QString& dir, bool all, const QString& stop) {
    BusLineDirectionObj d;
    d.routeNumber = route;
    d.upperOrDown = dir;
    d.readAllStation = all;
    d.stationName = stop;
    return d;
}

TEST(RealtimeReplies, LineDirectionsAnswerTheirStopAndVehicles) {
    const City c = straightCity();
    // The four asked directions are: 9路 direction 0 with full lists and no stop of its own, 9路
    // direction 1 at 站0, an unknown line, and 9路 direction 0 at a stop not on the line.
    BusLineDirectionVector asked;
    asked.stationName = QStringLiteral("站1");
    asked.busLineDirections.append(direction("9路", "0", true, {}));
    asked.busLineDirections.append(direction("9路", "1", false, "站0"));
    asked.busLineDirections.append(direction("99路", "0", true, {}));
    asked.busLineDirections.append(direction("9路", "0", false, "别处"));
    // Going through serialize and deserialize checks the reply as it is sent, not only the object
    // in memory.
    const RouteRTimeInfoVector reply = RouteRTimeInfoVector::deserialize(
        RealtimeHandlers::lineRealtime(c, asked, kStart).serialize());
    ASSERT_EQ(reply.items.size(), 3);  // the unknown line is left out
    const RouteRTimeInfoObj& full = reply.items[0];
    EXPECT_EQ(full.stationName, "站1");  // the vector's stop when the direction names none
    EXPECT_EQ(full.stationIndex, "1");
    EXPECT_EQ(full.allStations, "站0-站1-站2");
    EXPECT_TRUE(full.stationListsMatch());
    // allStationLat is joined by -, with one value per stop.
    EXPECT_EQ(full.allStationLat.split('-').size(), 3);
    ASSERT_TRUE(full.routeNiHePointLatLng.has_value());
    EXPECT_EQ(full.routeNiHePointLatLng->split(';').size(), 3 + 2 * 3);
    ASSERT_TRUE(full.routeBean.has_value());
    EXPECT_EQ(full.routeBean->routeName, "9路");
    EXPECT_FALSE(full.planTime.isEmpty());
    const RouteRTimeInfoObj& other = reply.items[1];
    EXPECT_EQ(other.stationIndex, "2");  // 站0 is the last stop of direction 1
    // Without readAllStation the stop list is left empty.
    EXPECT_TRUE(other.allStations.isEmpty());
    EXPECT_EQ(reply.items[2].stationIndex, "-1");  // not on this direction
    EXPECT_TRUE(reply.items[2].station_lat.isEmpty());
    // Both vehicles appear exactly once, each on the direction it runs.
    EXPECT_EQ(full.rTimeBusVector.items.size() + other.rTimeBusVector.items.size(), 2);
    // Each vehicle's stationName must be the name of the stop at its index, and statusType is one
    // of 0, 1 or 2.
    for (const RTimeBusObj& b : full.rTimeBusVector.items) {
        EXPECT_EQ(b.stationName, c.stops[b.stationIndex].name);
        EXPECT_TRUE(QStringList({"0", "1", "2"}).contains(b.statusType));
    }
}

// What a live-arrival answer says beyond the asked direction: the other lines at the stop
// (never the asked line, not even its other direction), the line's description with the
// times of its first and second direction whichever was asked, and, with no stop named, the
// direction without a stop.
TEST(RealtimeReplies, OtherLinesAtTheStopLineTimesAndNoStopNamed) {
    // Direction 1 of 9路 gets hours of its own. 8路 is a copy serving only 站1 and 站2, so it is the
    // only other line at 站1.
    City c = straightCity();
    c.lines[0].directions[1].beginTime = QStringLiteral("06:30");
    c.lines[0].directions[1].endTime = QStringLiteral("22:30");
    Line eight = c.lines[0];
    eight.routeNumber = QStringLiteral("8路");
    eight.routeId = 8;
    eight.directions[0].stops = {1, 2};
    eight.directions[1].stops = {2, 1};
    c.lines.append(eight);
    // measure runs again because a line was added after the city was built.
    TransitNetwork::measure(c);

    BusLineDirectionVector asked;
    asked.busLineDirections.append(direction("9路", "0", true, "站1"));
    asked.busLineDirections.append(direction("9路", "1", false, "站1"));
    asked.busLineDirections.append(direction("9路", "0", true, {}));
    const RouteRTimeInfoVector reply = RouteRTimeInfoVector::deserialize(
        RealtimeHandlers::lineRealtime(c, asked, kStart).serialize());
    ASSERT_EQ(reply.items.size(), 3);
    // Both asked directions of 9路 at 站1 list 8路 twice, once per direction, and never 9路 itself.
    // Both carry suTime/euTime from direction 0 and sdTime/edTime from direction 1, even when
    // direction 1 was asked.
    for (int i : {0, 1}) {
        const RouteRTimeInfoObj& o = reply.items[i];
        ASSERT_TRUE(o.stationRelatedRouteBeanVector.has_value());
        const auto& related = o.stationRelatedRouteBeanVector->items;
        ASSERT_EQ(related.size(), 2) << i;
        EXPECT_EQ(related[0].routeBean.routeName, "8路");
        EXPECT_EQ(related[0].stationIndex, 0);   // 站1 opens 8路's first direction
        EXPECT_EQ(related[1].routeBean.routeName, "8路");
        EXPECT_EQ(related[1].stationIndex, 1);   // and is the second stop of the other one
        EXPECT_EQ(related[0].stationName, "站1");
        ASSERT_TRUE(o.routeBean.has_value());
        EXPECT_EQ(o.routeBean->suTime, "06:00");
        EXPECT_EQ(o.routeBean->euTime, "22:00");
        EXPECT_EQ(o.routeBean->sdTime, "06:30");
        EXPECT_EQ(o.routeBean->edTime, "22:30");
    }
    EXPECT_EQ(reply.items[1].beginTime, "06:30");   // the asked direction's own hours

    // The third direction names no stop and neither does the vector. It gets no stop fields and an
    // empty related list, yet the full stop list, and the same vehicles as the first item, which
    // asks the same direction.
    const RouteRTimeInfoObj& none = reply.items[2];
    EXPECT_TRUE(none.stationName.isEmpty());
    EXPECT_EQ(none.stationIndex, "-1");
    EXPECT_TRUE(none.station_lat.isEmpty());
    ASSERT_TRUE(none.stationRelatedRouteBeanVector.has_value());
    EXPECT_TRUE(none.stationRelatedRouteBeanVector->items.isEmpty());
    EXPECT_EQ(none.allStations, "站0-站1-站2");
    EXPECT_EQ(none.rTimeBusVector.items.size(), reply.items[0].rTimeBusVector.items.size());
}

TEST(RealtimeReplies, AVehicleNumberFindsItsLineDirection) {
    const City c = straightCity();
    // The full number, a lower-case letter with a space in place of -, and the bare number all
    // find vehicle 1 of 9路.
    for (const QString& number : {QStringLiteral("浙A-901"), QStringLiteral("浙a 901"), QStringLiteral("901")}) {
        SCOPED_TRACE(number.toStdString());
        BusSearchParamObj p;
        p.busNumber = number;
        p.isFirstSearch = true;
        const RouteRTimeInfoVector reply = RealtimeHandlers::busNumber(c, p, kStart);
        ASSERT_EQ(reply.items.size(), 1);
        const RouteRTimeInfoObj& o = reply.items[0];
        EXPECT_EQ(o.routeName, "9路");
        EXPECT_FALSE(o.allStations.isEmpty());
        const auto it = std::find_if(o.rTimeBusVector.items.begin(), o.rTimeBusVector.items.end(),
                                     [](const RTimeBusObj& b) { return b.busNumber == "浙A-901"; });
        ASSERT_NE(it, o.rTimeBusVector.items.end());
        EXPECT_EQ(o.stationIndex.toInt(), it->stationIndex);  // the stop the vehicle is at or heading to
    }
    // A number past the fleet and a blank number both find nothing.
    BusSearchParamObj unknown;
    unknown.busNumber = QStringLiteral("浙A-12345");
    EXPECT_TRUE(RealtimeHandlers::busNumber(c, unknown, kStart).items.isEmpty());
    unknown.busNumber = QStringLiteral("  ");
    EXPECT_TRUE(RealtimeHandlers::busNumber(c, unknown, kStart).items.isEmpty());
}

TEST(RealtimeReplies, LinesAtAStopAndAStopList) {
    const auto net = TransitNetwork::load();
    ASSERT_TRUE(net.has_value());
    const City& hz = *net->city("TrovuHZ");
    // Lines at 武林广场 looked up by name, and below by its id 10007, must give the same serialized
    // reply. Index -1 gives no lines.
    const BusLineQueryResultVer2 at = RealtimeHandlers::linesAtStop(hz, hz.stopIndexByName("武林广场"));
    QStringList got;
    for (const BusLineVerObj& l : at.lines) {
        got << l.busName + '/' + l.upperOrDown;
        EXPECT_EQ(l.stationName.value_or(""), "武林广场");
        EXPECT_EQ(l.stationID.value_or(""), "10007");
    }
    // The expected order, B1路 then 27路, each with direction 0 then 1, is compared exactly.
    EXPECT_EQ(got, QStringList({"B1路/0", "B1路/1", "27路/0", "27路/1"}));
    EXPECT_EQ(RealtimeHandlers::linesAtStop(hz, hz.stopIndexById("10007")).serialize(), at.serialize());
    EXPECT_TRUE(RealtimeHandlers::linesAtStop(hz, -1).lines.isEmpty());

    BusLineQueryParam q;
    q.routeNumber = QStringLiteral("7路");
    q.upperOrDown = QStringLiteral("1");
    // Direction 1 of 7路 has seven stops starting at 龙翔桥 with order 0, upperOrDown given as a
    // number, and x as the longitude. Direction 5 does not exist and gives no stations.
    const BusLineStations st = BusLineStations::deserialize(RealtimeHandlers::lineStations(hz, q).serialize());
    ASSERT_EQ(st.stations.size(), 7);
    EXPECT_EQ(st.stations.first().stationName, "龙翔桥");
    EXPECT_EQ(st.stations.first().order, 0);
    EXPECT_EQ(st.stations.first().upperOrDown, 1);
    EXPECT_DOUBLE_EQ(st.stations.first().x, 120.1668);  // longitude, device coordinates
    q.upperOrDown = QStringLiteral("5");
    EXPECT_TRUE(RealtimeHandlers::lineStations(hz, q).stations.isEmpty());
}

}  // namespace
