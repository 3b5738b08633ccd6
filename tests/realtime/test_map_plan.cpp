// The plan map: the walks asked for (and never to 0,0), a plan index out of range, the stop
// lists of the plan's lines asked once each and kept, replies filed under the line they were
// asked for, the ridden parts of the lines and the markers of the journey.
#include "map_fixture.h"

#include "protocol/HttpProcessor.h"
#include "realtime/BusLineStationsCache.h"
#include "sim/lib/RealtimeHandlers.h"
#include "sim/lib/TransitNetwork.h"

#include <cmath>

namespace {

bool sameSpot(const CLLocationCoordinate2D& a, const CLLocationCoordinate2D& b, double tolerance = 1e-6) {
    return std::fabs(a.latitude - b.latitude) < tolerance && std::fabs(a.longitude - b.longitude) < tolerance;
}

CLLocationCoordinate2D mapOf(const DemoStop& s) { return MapPlanDrawing::deviceToMap(s.lat, s.lng); }

// The stop list the simulator answers for a line direction.
BusLineStations demoStations(const char* route, const char* direction = "0") {
    static const auto network = sim::TransitNetwork::load();
    BusLineQueryParam q;
    q.routeNumber = QString::fromUtf8(route);
    q.upperOrDown = QString::fromLatin1(direction);
    return RealtimeHandlers::lineStations(*network->city(QStringLiteral("TrovuHZ")), q);
}

TEST(MapPlanWalksTest, WalksNeedBothEndsAndAllFourChangeStopCoordinates) {
    const CLLocationCoordinate2D start{30.2850, 120.2070}, end{30.2680, 120.1420};
    struct Case {
        const char* what;
        std::function<void(Transfer&, WalkStationParamObj&)> change;
        bool hasStart = true;
        bool hasEnd = true;
        int walks;
    };
    const QList<Case> cases{
        {"all four change-stop coordinates", [](Transfer&, WalkStationParamObj&) {}, true, true, 3},
        {"an empty change-stop latitude", [](Transfer& t, WalkStationParamObj&) { t.startChangeStationLat = QString(); }, true, true, 2},
        {"a blank change-stop longitude", [](Transfer& t, WalkStationParamObj&) { t.endChangeStationLng = QStringLiteral("  "); }, true, true, 2},
        {"a reply that ends inside the change stops",
         [](Transfer& t, WalkStationParamObj&) {
             t.startChangeStationLng.reset();
             t.endChangeStationName.reset();
             t.endChangeStationLat.reset();
             t.endChangeStationLng.reset();
         },
         true, true, 2},
        {"change stops at 0,0", [](Transfer& t, WalkStationParamObj&) { t.endChangeStationLat = t.endChangeStationLng = QStringLiteral("0"); }, true, true, 2},
        {"a boarding stop without a position", [](Transfer&, WalkStationParamObj& w) { w.startStationLat.clear(); }, true, true, 2},
        {"an alighting stop that is not a number", [](Transfer&, WalkStationParamObj& w) { w.endStationLng = QStringLiteral("东"); }, true, true, 2},
        {"no start point", [](Transfer&, WalkStationParamObj&) {}, false, true, 2},
        {"no end point either", [](Transfer&, WalkStationParamObj&) {}, false, false, 1},
    };
    for (const Case& c : cases) {
        Transfer t = demoTransfer();
        WalkStationParamObj w = demoWalk();
        c.change(t, w);
        const auto legs = MapPlanDrawing::walkingLegs(t, w, c.hasStart ? std::optional(start) : std::nullopt,
                                                      c.hasEnd ? std::optional(end) : std::nullopt);
        EXPECT_EQ(legs.size(), c.walks) << c.what;
        for (const auto& leg : legs) {
            EXPECT_FALSE(sameSpot(leg.from, {}, 1e-3) || sameSpot(leg.to, {}, 1e-3)) << c.what << ": a walk to 0,0";
        }
    }
    // The walks in order, ends in map coordinates.
    const auto legs = MapPlanDrawing::walkingLegs(demoTransfer(), demoWalk(), start, end);
    ASSERT_EQ(legs.size(), 3);
    EXPECT_TRUE(sameSpot(legs[0].from, start));
    EXPECT_TRUE(sameSpot(legs[0].to, mapOf(kXinTang), 1e-4));
    EXPECT_TRUE(sameSpot(legs[1].from, mapOf(kWulin), 1e-4));
    EXPECT_TRUE(sameSpot(legs[2].to, end));

    // A start point of "我的位置" (empty coordinates) stands for the current position.
    const QVariantMap mine{{"name", QStringLiteral("我的位置")}, {"lat", ""}, {"lng", ""}};
    EXPECT_TRUE(sameSpot(*MapPlanDrawing::pointOf(mine, start), start));
    EXPECT_FALSE(MapPlanDrawing::pointOf(mine, std::nullopt).has_value());
    EXPECT_FALSE(MapPlanDrawing::pointOf(QVariantMap{}, start).has_value());
}

TEST(MapPlanDrawingTest, RiddenStopsAndTheCutShape) {
    const BusLineStations b1 = demoStations("B1路");
    const Transfer t = demoTransfer();
    const auto span = MapPlanDrawing::rideSpan(b1, t, true);
    EXPECT_EQ(span.board, 1);
    EXPECT_EQ(span.leave, 6);
    EXPECT_TRUE(MapPlanDrawing::stationIsUpOrDownIndex(span, 1));
    EXPECT_TRUE(MapPlanDrawing::stationIsLastNeedDrawIndex(span, 6));
    EXPECT_TRUE(MapPlanDrawing::stationIsHuanChengIndex(span, 6, t, true));
    EXPECT_FALSE(MapPlanDrawing::stationIsNeedDrawIndex(span, 0));
    EXPECT_TRUE(MapPlanDrawing::stationIsNeedDrawIndex(span, 4));

    // Orders the list does not hold: the stops are found by name.
    Transfer byName = t;
    byName.startStationOrder = 99;
    byName.changeStationOrderInStartRouteNumber = -5;
    const auto named = MapPlanDrawing::rideSpan(b1, byName, true);
    EXPECT_EQ(named.board, 1);
    EXPECT_EQ(named.leave, 6);
    Transfer direct = t;
    direct.transferType = 0;
    EXPECT_FALSE(MapPlanDrawing::rideSpan(b1, direct, false).isValid()) << "a plan on one line has no second line";

    // The shape is cut at the points nearest the two stops, with the stops at its ends.
    BusLineStations parsed = *BusLineStationsCache::decodeReply(b1.serialize(), "B1路", "0");
    const auto shape = MapPlanDrawing::shapeOf(parsed);
    ASSERT_GT(shape.size(), 20);
    const auto ridden = MapPlanDrawing::getRouteStartToChangePoints(span, shape, parsed);
    EXPECT_EQ(ridden.first(), MapPlanDrawing::stopPoint(parsed.stations[1]));
    EXPECT_EQ(ridden.last(), MapPlanDrawing::stopPoint(parsed.stations[6]));
    EXPECT_LT(ridden.size(), shape.size());
    // Ridden against the list's order: the cut runs backwards.
    const MapPlanDrawing::RideSpan back{5, 2};
    const auto reversed = MapPlanDrawing::getRouteStartToChangePoints(back, shape, parsed);
    EXPECT_EQ(reversed.first(), MapPlanDrawing::stopPoint(parsed.stations[5]));
    EXPECT_EQ(reversed[1].x, shape[MapPlanDrawing::getIndexofNearestPoint(shape, reversed.first())].x);
    // Without a shape, the stops themselves.
    BusLineStations noShape = parsed;
    noShape.routeNiHePoints.clear();
    EXPECT_EQ(MapPlanDrawing::getRouteStartToChangePoints(span, MapPlanDrawing::shapeOf(noShape), noShape).size(), 6);
    EXPECT_EQ(MapPlanDrawing::getIndexofNearestPoint({}, PointDouble{}), -1);
}

using MapPlanTest = MapTest;

TEST_F(MapPlanTest, APlanIndexOutOfRangeDrawsNothing) {
    for (qint64 index : {qint64(-1), qint64(1), qint64(7)}) {
        auto s = openPlan({planRow(demoTransfer(), demoWalk())}, index);
        ASSERT_TRUE(s);
        settleMap(s);
        EXPECT_FALSE(s->detail_Transfer.has_value()) << index;
        EXPECT_TRUE(app->mapView->annotations().isEmpty()) << index;
        EXPECT_TRUE(app->mapView->overlays().isEmpty()) << index;
        EXPECT_EQ(requests(CommandType::kBusLineStations), 0) << index;
        nav->popViewControllerAnimated(false);
        driver().settle();
    }
    EXPECT_EQ(mapSearch->requestCount(), 0) << "no walk asked for";
    // A row without a transfer is no plan either.
    auto s = openPlan({QVariantMap{{"zd_route", "B1路"}}}, 0);
    EXPECT_TRUE(app->mapView->annotations().isEmpty());
}

TEST_F(MapPlanTest, OpenedOnAPointTheMapShowsTheWholePlanWithThatPointNamed) {
    app->mapView->setZoomLevel(19);   // where an earlier map left the shared view
    // Opened as the plan detail's map button opens it: on the journey's start point.
    auto* screen = new RealtimeMapViewController();
    screen->intent = {{"dataList", QVariantList{planRow(demoTransfer(), demoWalk())}},
                      {"detail_Transfer_Index", 0},
                      {"focusPointLat", 30.2850},
                      {"focusPointLng", 120.2070}};
    auto s = openMap(screen);
    ASSERT_TRUE(s);
    ASSERT_TRUE(settleMap(s));   // the stop lists and walks drawn in as they came
    const QRectF inside = QRectF(app->mapView->rect()).adjusted(20, 20, -20, -20);
    // The journey's two points and the boarding and alighting stops (map coordinates).
    const QList<CLLocationCoordinate2D> plan{{30.2850, 120.2070}, {30.2680, 120.1420}, mapOf(kXinTang), mapOf(kHuanglong)};
    for (const auto& c : plan) {
        const auto p = app->mapView->convertCoordinate(c);
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(inside.contains(*p)) << c.latitude << "," << c.longitude;
    }
    const auto starts = markers(CustomAnnotation::kStartPoint);
    ASSERT_EQ(starts.size(), 1);
    const auto chosen = app->mapView->selectedAnnotations();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0], std::static_pointer_cast<MKAnnotation>(starts[0]));
}

TEST_F(MapPlanTest, EachLineIsAskedForOnceAndKeptForTheNextMap) {
    auto s = openPlan({planRow(demoTransfer(), demoWalk())}, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title(), "换乘地图");
    ASSERT_TRUE(settleMap(s));
    EXPECT_EQ(requests(CommandType::kBusLineStations), 2);
    ASSERT_TRUE(s->busLineStations1 && s->busLineStations2);
    EXPECT_EQ(s->busLineStations1->routeNumber, "B1路");
    EXPECT_EQ(s->busLineStations2->routeNumber, "27路");
    EXPECT_EQ(app->busLineAndStations.size(), 2);
    const BusLineQueryParam sent = BusLineQueryParam::deserialize(bus->requests().last().payload);
    EXPECT_EQ(sent.routeNumber, "27路");
    EXPECT_TRUE(sent.stationName.isEmpty());
    EXPECT_FALSE(sent.isFirst);

    // The ridden parts: B1路 from 新塘 to 武林广场, 27路 from 武林广场 to 黄龙体育中心.
    ASSERT_EQ(lines("station_polyline").size(), 1);
    ASSERT_EQ(lines("station_polyline2").size(), 1);
    const auto first = lines("station_polyline")[0]->coordinates();
    const auto second = lines("station_polyline2")[0]->coordinates();
    EXPECT_TRUE(sameSpot(first.first(), mapOf(kXinTang)));
    EXPECT_TRUE(sameSpot(first.last(), mapOf(kWulin)));
    EXPECT_TRUE(sameSpot(second.first(), mapOf(kWulin)));
    EXPECT_TRUE(sameSpot(second.last(), mapOf(kHuanglong)));
    EXPECT_EQ(lines("walk_polyline").size(), 3);
    EXPECT_EQ(s->walkRouteResultVector.size(), 3);

    QStringList titles;
    for (const auto& m : markers()) {
        if (m->annType != CustomAnnotation::kStation) titles << m->title + (m->subtitle.isEmpty() ? QString() : "|" + m->subtitle);
    }
    QStringList expected{"上车站:新塘|乘坐:B1路", "下车站:黄龙体育中心", "换乘站:武林广场",
                         "换乘站:武林广场|换乘:27路", "起点:新塘小区", "终点:黄龙饭店"};
    titles.sort();
    expected.sort();
    EXPECT_EQ(titles.join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_EQ(markers(CustomAnnotation::kStation).size(), 6) << "景芳 秋涛北路 建国北路 中河北路, 杭州大厦 西湖文化广场";
    (void)snapshot(QStringLiteral("plan-map"));
    // Every marker of the journey is in view.
    for (const auto& m : markers()) EXPECT_TRUE(QRectF(app->mapView->rect()).contains(at(m->coordinate))) << m->title.toStdString();

    // Another map of the same plan draws from the kept stop lists at once: nothing is sent.
    auto again = openPlan({planRow(demoTransfer(), demoWalk())}, 0);
    EXPECT_TRUE(again->busLineStations1 && again->busLineStations2);
    EXPECT_EQ(lines("station_polyline2").size(), 1);
    settleMap(again);
    EXPECT_EQ(requests(CommandType::kBusLineStations), 2);
}

TEST_F(MapPlanTest, AStopListIsFiledUnderTheLineItWasAskedFor) {
    auto s = openPlan({planRow(demoTransfer(), demoWalk())}, 0);
    ASSERT_TRUE(s && s->isRequestInFlight());
    const auto reply = [&](const BusLineStations& payload, const char* route, quint64 plan) {
        HttpProcessor processor(QByteArray(), CommandType::kBusLineStations);
        processor.setRequestParam(QVariantMap{{"routeNumber", QString::fromUtf8(route)}, {"upperOrDown", "0"}, {"plan", plan}});
        s->HttpRequestSucess(HttpReply{}, payload.serialize(), CommandType::kBusLineStations, &processor);
    };
    const quint64 plan = s->planGeneration();
    // A reply naming another line than the one asked for is dropped, not kept under either.
    reply(demoStations("7路"), "B1路", plan);
    EXPECT_FALSE(s->busLineStations1.has_value());
    EXPECT_TRUE(app->busLineAndStations.isEmpty());
    // The second line's list goes under the second line, even while the first is awaited.
    reply(demoStations("27路"), "27路", plan);
    EXPECT_FALSE(s->busLineStations1.has_value());
    ASSERT_TRUE(s->busLineStations2.has_value());
    EXPECT_EQ(s->busLineStations2->routeNumber, "27路");
    // A list asked for an earlier plan is kept for later, not drawn into this one.
    reply(demoStations("7路"), "7路", plan - 1);
    EXPECT_TRUE(BusLineStationsCache::getBusLineStations(app->busLineAndStations, "7路", "0").has_value());
    EXPECT_FALSE(s->busLineStations1.has_value());
    ASSERT_TRUE(settleMap(s));
    EXPECT_EQ(s->busLineStations1->routeNumber, "B1路");
    EXPECT_EQ(requests(CommandType::kBusLineStations), 1) << "the second line was already there";
}

}  // namespace
