// The map search client against the simulated map search service: places by keyword with
// pages, places around a point nearest first, walking routes along the street grid, district
// search and reverse geocoding; answers on a later turn to the delegate that asked; one
// failure callback for refused, malformed and unsendable requests.
#include "platform/MapSearch.h"
#include "platform/RunLoop.h"
#include "sim/lib/MapPlaces.h"
#include "sim/lib/MapSearchService.h"

#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// 杭州大厦 area, map coordinates.
constexpr CLLocationCoordinate2D kWulin{30.2720, 120.1640};

// Keeps the latest answer of each kind plus every error; answers counts every callback, failures
// included, so a test can wait for the nth.
class Recorder : public QObject, public MapSearchDelegate {
public:
    void onDistrictSearchDone(const AMapDistrictSearchRequest&, const AMapDistrictSearchResponse& r) override {
        districts = r;
        ++answers;
    }
    void onReGeocodeSearchDone(const AMapReGeocodeSearchRequest&, const AMapReGeocodeSearchResponse& r) override {
        regeo = r;
        ++answers;
    }
    // The request is kept too so a test can match its requestNumber to the number the search call
    // returned.
    void onPOISearchDone(const AMapPOISearchBaseRequest& request, const AMapPOISearchResponse& r) override {
        poiRequest = request;
        pois = r;
        ++answers;
    }
    void onRouteSearchDone(const AMapWalkingRouteSearchRequest& request, const AMapRouteSearchResponse& r) override {
        routeRequest = request;
        route = r;
        ++answers;
    }
    void searchRequestDidFail(const QString& error) override {
        errors << error;
        ++answers;
    }
    int answers = 0;
    QStringList errors;
    std::optional<AMapDistrictSearchResponse> districts;
    std::optional<AMapReGeocodeSearchResponse> regeo;
    std::optional<AMapPOISearchBaseRequest> poiRequest;
    std::optional<AMapPOISearchResponse> pois;
    std::optional<AMapWalkingRouteSearchRequest> routeRequest;
    std::optional<AMapRouteSearchResponse> route;
};

class MapSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.isLoaded());
        // listen(0) takes any free port; 0 back means the service failed to listen.
        ASSERT_NE(service.listen(0), 0);
        // The address is set on the class, not on this search object, so TearDown clears it for
        // later tests.
        MapSearch::setServiceAddress(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(service.port())));
        search.setDelegate(&recorder);
    }
    void TearDown() override { MapSearch::setServiceAddress(QUrl()); }
    // Waits until the total number of callbacks reaches answers; since failures count too, callers
    // then check which optional was filled.
    bool waitFor(Recorder& r, int answers = 1) {
        return TestEnvironment::spinUntil([&] { return r.answers >= answers; });
    }

    TestEnvironment env;
    MapSearchService service;
    MapSearch search;
    Recorder recorder;
};

TEST_F(MapSearchTest, PlacesByKeywordInACityComeInPages) {
    AMapPOIKeywordsSearchRequest request;
    request.keywords = QStringLiteral("酒店");
    request.city = QStringLiteral("杭州");
    // Page size 2: the total count is 3 matches, so page 1 holds two and page 2 the remaining one.
    request.offset = 2;
    const int number = search.AMapPOIKeywordsSearch(request);
    ASSERT_TRUE(waitFor(recorder));
    ASSERT_TRUE(recorder.pois) << recorder.errors.join(u'\n').toStdString();
    EXPECT_EQ(recorder.poiRequest->requestNumber, number);
    EXPECT_EQ(recorder.pois->count, 3);   // names and types: two 快捷酒店 and a 星级酒店
    ASSERT_EQ(recorder.pois->pois.size(), 2);
    EXPECT_EQ(recorder.pois->pois[0].name, QStringLiteral("汉庭酒店(武林广场店)"));
    EXPECT_EQ(recorder.pois->pois[0].citycode, QStringLiteral("0571"));

    request.page = 2;
    search.AMapPOIKeywordsSearch(request);
    ASSERT_TRUE(waitFor(recorder, 2));
    ASSERT_EQ(recorder.pois->pois.size(), 1);
    EXPECT_EQ(recorder.pois->pois[0].name, QStringLiteral("杭州友好饭店"));

    // Offset stays 2; only places of the named city are counted, and the count drops to 2.
    request.city = QStringLiteral("厦门市");   // another city's places only
    request.page = 1;
    search.AMapPOIKeywordsSearch(request);
    ASSERT_TRUE(waitFor(recorder, 3));
    EXPECT_EQ(recorder.pois->count, 2);
    EXPECT_EQ(recorder.pois->pois[0].citycode, QStringLiteral("0592"));
}

TEST_F(MapSearchTest, PlacesAroundAPointNearestFirstIncludingBusStops) {
    AMapPOIAroundSearchRequest request;
    request.location = kWulin;
    request.keywords = QStringLiteral("公交站");
    request.radius = 1000;
    search.AMapPOIAroundSearch(request);
    ASSERT_TRUE(waitFor(recorder));
    ASSERT_TRUE(recorder.pois) << recorder.errors.join(u'\n').toStdString();
    const QList<AMapPOI>& stops = recorder.pois->pois;
    ASSERT_GE(stops.size(), 2);
    EXPECT_EQ(stops[0].name, QStringLiteral("杭州大厦(公交站)"));
    EXPECT_EQ(stops[0].address, QStringLiteral("27路")) << "the lines that call there";
    // Results must be in non-decreasing distance from the point.
    for (int i = 1; i < stops.size(); ++i) EXPECT_LE(stops[i - 1].distance, stops[i].distance);
    for (const AMapPOI& p : stops) EXPECT_LE(p.distance, 1000);
    EXPECT_TRUE(stops[0].tel.isEmpty());

    request.keywords = QStringLiteral("中餐厅");
    search.AMapPOIAroundSearch(request);
    ASSERT_TRUE(waitFor(recorder, 2));
    ASSERT_FALSE(recorder.pois->pois.isEmpty());
    EXPECT_EQ(recorder.pois->pois[0].name, QStringLiteral("外婆家(武林店)"));
    EXPECT_TRUE(recorder.pois->pois[0].tel.contains(u';')) << "two numbers, as the data give them";
}

TEST_F(MapSearchTest, AWalkFollowsTheStreetGridFromOriginToDestination) {
    AMapWalkingRouteSearchRequest request;
    request.origin = {30.2712, 120.1623};
    request.destination = {30.2790, 120.1701};
    const int number = search.AMapWalkingRouteSearch(request);
    ASSERT_TRUE(waitFor(recorder));
    ASSERT_TRUE(recorder.route) << recorder.errors.join(u'\n').toStdString();
    EXPECT_EQ(recorder.routeRequest->requestNumber, number);
    ASSERT_EQ(recorder.route->route.paths.size(), 1);
    const AMapPath& path = recorder.route->route.paths[0];
    // At least two legs, since the origin and destination differ in both latitude and longitude.
    ASSERT_GE(path.steps.size(), 2);
    QList<CLLocationCoordinate2D> points;
    qint64 metres = 0;
    for (const AMapStep& step : path.steps) {
        const auto p = AMapPolylineCoordinates(step.polyline);
        ASSERT_EQ(p.size(), 2);
        // Each leg runs along a latitude or a longitude: a street of the grid.
        EXPECT_TRUE(std::fabs(p[0].latitude - p[1].latitude) < 1e-9 || std::fabs(p[0].longitude - p[1].longitude) < 1e-9);
        if (!points.isEmpty()) {
            // Each leg must start where the previous one ended.
            EXPECT_NEAR(points.last().latitude, p[0].latitude, 1e-6);
            EXPECT_NEAR(points.last().longitude, p[0].longitude, 1e-6);
        }
        points << p;
        metres += step.distance;
        EXPECT_FALSE(step.instruction.isEmpty());
    }
    EXPECT_NEAR(points.first().latitude, request.origin.latitude, 1e-6);
    EXPECT_NEAR(points.last().longitude, request.destination.longitude, 1e-6);
    // The tolerance is one metre per step, allowing each step's distance to be rounded separately.
    EXPECT_NEAR(static_cast<double>(path.distance), static_cast<double>(metres), path.steps.size());
    EXPECT_GT(path.duration, 0);
    EXPECT_FALSE(path.steps[1].road.isEmpty()) << "the second leg runs along a named street";
}

TEST_F(MapSearchTest, DistrictsAndReverseGeocodingStillAnswer) {
    search.AMapDistrictSearch(AMapDistrictSearchRequest{QStringLiteral("厦门"), false});
    ASSERT_TRUE(waitFor(recorder));
    ASSERT_TRUE(recorder.districts);
    EXPECT_EQ(recorder.districts->districts.value(0).citycode, QStringLiteral("0592"));
    AMapReGeocodeSearchRequest regeo;
    regeo.location = kWulin;
    search.AMapReGoecodeSearch(regeo);
    ASSERT_TRUE(waitFor(recorder, 2));
    ASSERT_TRUE(recorder.regeo);
    EXPECT_EQ(recorder.regeo->regeocode.addressComponent.citycode, QStringLiteral("0571"));
}

TEST_F(MapSearchTest, AnswersGoToTheDelegateThatAskedOnALaterTurnAndFailuresToOneCallback) {
    // Requests that cannot go out fail on a later turn, never inside the call.
    AMapPOIAroundSearchRequest nowhere;
    // 120 given as latitude, beyond the ±90 range.
    nowhere.location = {120.0, 30.0};   // latitude out of range
    AMapPOIKeywordsSearchRequest noWords;
    AMapWalkingRouteSearchRequest badWalk;
    badWalk.origin = {NAN, 0};
    AMapPOIKeywordsSearchRequest badPage;
    badPage.keywords = QStringLiteral("银行");
    // Page size 500 is refused before any request goes out.
    badPage.offset = 500;
    search.AMapPOIAroundSearch(nowhere);
    search.AMapPOIKeywordsSearch(noWords);
    search.AMapWalkingRouteSearch(badWalk);
    search.AMapPOIKeywordsSearch(badPage);
    // No callback has run yet: the failures wait for the next turn of the run loop.
    EXPECT_EQ(recorder.answers, 0);
    RunLoop::processEvents();
    // One error for each of the four bad requests.
    EXPECT_EQ(recorder.errors.size(), 4);

    // A screen that took over the delegate after asking does not get the first screen's answer;
    // a screen that is gone gets nothing.
    auto first = std::make_unique<Recorder>();
    Recorder second;
    search.setDelegate(first.get());
    AMapPOIKeywordsSearchRequest banks;
    banks.keywords = QStringLiteral("银行");
    search.AMapPOIKeywordsSearch(banks);
    // The delegate is replaced after asking, yet the answer must still reach first, the delegate
    // current when the request was made.
    search.setDelegate(&second);
    ASSERT_TRUE(waitFor(*first));
    EXPECT_EQ(second.answers, 0);
    search.AMapPOIKeywordsSearch(banks);
    search.setDelegate(first.get());
    // Asked by first, which is destroyed before the answer comes; that answer must be dropped
    // rather than delivered.
    search.AMapPOIKeywordsSearch(banks);
    first.reset();
    ASSERT_TRUE(waitFor(second));
    RunLoop::processEvents();
    // The dropped answer must still leave the pending list, so pending reaches 0.
    EXPECT_TRUE(TestEnvironment::spinUntil([&] { return search.pendingCount() == 0; }));
    // second gets only its own request's answer.
    EXPECT_EQ(second.answers, 1);
}

TEST(MapSearchReplyTest, MalformedAndHostileRepliesAreRefusedOrTrimmed) {
    QString error;
    // Empty body, a bare array, status "0", status "1" with no data and a negative count must all
    // be refused by both parsers.
    for (const char* body : {"", "[]", "{\"status\":\"0\",\"info\":\"INVALID_KEY\"}", "{\"status\":\"1\"}",
                             "{\"status\":\"1\",\"count\":\"-3\",\"pois\":[]}"}) {
        EXPECT_FALSE(MapSearch::parsePOIReply(body, &error)) << body;
        // Each refusal sets a non-empty error.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(MapSearch::parseWalkingReply(body, &error)) << body;
    }
    // Entries without a name or a position are left out; the rest stay.
    const QByteArray mixed =
        R"({"status":"1","count":"3","pois":[{"id":"1","name":"甲","location":"120.1,30.2","tel":[]},)"
        R"({"id":"2","name":"","location":"120.1,30.2"},{"id":"3","name":"丙","location":"999,30"}]})";
    // Entry 2 has an empty name and entry 3 a longitude of 999, so only 甲 is kept; its tel given
    // as an array reads as empty.
    const auto r = MapSearch::parsePOIReply(mixed, &error);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pois.size(), 1);
    EXPECT_EQ(r->pois[0].name, QStringLiteral("甲"));
    EXPECT_TRUE(r->pois[0].tel.isEmpty());
    // A non-numeric distance refuses the whole walking reply.
    EXPECT_FALSE(MapSearch::parseWalkingReply(
        R"({"status":"1","route":{"origin":"1,1","destination":"2,2","paths":[{"distance":"x","duration":"1","steps":[]}]}})",
        &error));
    // Points are "lng,lat" pairs split on ';'; "bad" and "200,10" (longitude beyond 180) are
    // dropped, leaving two.
    EXPECT_EQ(AMapPolylineCoordinates(QStringLiteral("120.1,30.2;bad;200,10;120.2,30.3")).size(), 2);
}

TEST(MapPlacesTest, BusStopsAreOffsetIntoMapCoordinatesAndWalksSkipEmptyLegs) {
    const sim::MapPlaces places = sim::MapPlaces::load();
    ASSERT_GT(places.placeCount(), 40);
    // 火车东站 is at (30.2906, 120.2126) on the device's system; the map shows it a few hundred
    // metres away, where the offset puts it.
    const auto [lat, lng] = sim::MapPlaces::deviceToMap(30.2906, 120.2126);
    // A 5 m radius around the offset point finds exactly the station's place, so the place is
    // stored at its map position.
    const auto page = places.aroundSearch(lat, lng, 5, QStringLiteral("公交站"), {}, 1, 20);
    ASSERT_EQ(page.hits.size(), 1);
    EXPECT_EQ(page.hits[0].place->name, QStringLiteral("火车东站(公交站)"));
    // The map position lies more than 100 m from the device position.
    EXPECT_GT(sim::MapPlaces::metresBetween(lat, lng, 30.2906, 120.2126), 100);
    // A walk between two points of one street is a single leg; no walk for one point.
    EXPECT_EQ(places.walk(30.273, 120.160, 30.273, 120.166).size(), 1);
    EXPECT_TRUE(places.walk(30.273, 120.160, 30.273, 120.160).isEmpty());
}

}  // namespace
