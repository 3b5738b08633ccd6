/*
 * Tests how a base screen takes positions and headings from the map view, checks the located city,
 * and routes map search answers back to the asking screen. toMap turns a device coordinate into
 * map coordinates through GPSAdjust, and positionAt wraps a map coordinate as an updating user
 * location. didUpdateUserLocation stores the map pair in currentLat/currentLng and the device pair
 * in the Real fields. The first position also schedules a reverse-geocode check ten seconds later,
 * whose reply can post cityLocate and prompt a city change. The reply parsers of MapSearch are
 * tested on their own at the end.
 */
#include "base_fixture.h"

#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/UIAlertView.h"
#include "platform/GPSAdjust.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A device position in Xiamen's Siming district and its map coordinates.
constexpr CLLocationCoordinate2D kXiamenDevice{24.4420, 118.0780};

// GPSAdjust::adjust works on x as longitude and y as latitude, so the result is swapped back into
// latitude, longitude order.
CLLocationCoordinate2D toMap(const CLLocationCoordinate2D& device) {
    const QPointF p = GPSAdjust::adjust(QPointF(device.longitude, device.latitude));
    return {p.y(), p.x()};
}

MKUserLocation positionAt(const CLLocationCoordinate2D& map) {
    MKUserLocation u;
    u.updating = true;
    u.location = map;
    return u;
}

// Records the search answers it receives.
class AskingScreen : public PlainScreen {
public:
    using PlainScreen::PlainScreen;
    // Records "keywords->first district name", or "keywords->" when there is none. It then calls
    // the base handler so the map is still centred.
    void onDistrictSearchDone(const AMapDistrictSearchRequest& request, const AMapDistrictSearchResponse& response) override {
        answers.append(request.keywords + u"->"_s + (response.districts.isEmpty() ? QString() : response.districts[0].name));
        PlainScreen::onDistrictSearchDone(request, response);
    }
    // Failures are recorded only, without the base handling.
    void searchRequestDidFail(const QString& error) override { failures.append(error); }
    QStringList answers;
    QStringList failures;
};

}  // namespace

class BasePositionTest : public BaseTest {};

// Each row starts from zeroed coordinates and a fresh screen. The map pair is stored exactly, and
// the device pair is recovered to within 1e-5. Only a screen with a start field whose text is
// empty or whitespace posts receviceText. That post is the "我的位置" place with empty coordinates and
// tag "1".
TEST_F(BasePositionTest, APositionWritesBothCoordinatePairsAndOnlyAnEmptyQueryStartGetsMyPosition) {
    struct Case {
        const char* what;
        bool queryHome;
        QString startText;
        bool posts;
    };
    const Case cases[] = {
        {"plain screen", false, {}, false},
        {"query home, start empty", true, {}, true},
        {"query home, start blank", true, u" \t\r\n"_s, true},
        {"query home, start filled", true, u"武林广场"_s, false},
    };
    QVariantList& texts = observe(u"receviceText"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        texts.clear();
        app->currentLat = app->currentLng = app->currentLatReal = app->currentLngReal = 0;
        PlainScreen screen(u"S"_s);
        screen.hasStartField = c.queryHome;
        screen.startText = c.startText;
        const CLLocationCoordinate2D map = toMap(kXiamenDevice);
        screen.didUpdateUserLocation(app->mapView, positionAt(map), true);

        EXPECT_DOUBLE_EQ(app->currentLat, map.latitude);
        EXPECT_DOUBLE_EQ(app->currentLng, map.longitude);
        EXPECT_NEAR(app->currentLatReal, kXiamenDevice.latitude, 1e-5);
        EXPECT_NEAR(app->currentLngReal, kXiamenDevice.longitude, 1e-5);
        // The two pairs must differ by more than 1e-4 in total, so the test would catch the map
        // and device pairs being swapped.
        EXPECT_GT(std::fabs(app->currentLat - app->currentLatReal) + std::fabs(app->currentLng - app->currentLngReal), 1e-4);
        ASSERT_EQ(texts.size(), c.posts ? 1 : 0);
        if (c.posts) {
            EXPECT_EQ(texts[0].toMap(), (QVariantMap{{u"name"_s, u"我的位置"_s}, {u"lat"_s, QString()},
                                                      {u"lng"_s, QString()}, {u"tag"_s, u"1"_s}}));
        }
    }
}

// Four updates are rejected: a location with no coordinate, latitude 95, a NaN latitude, and a
// good position passed with false as the last argument, which is the heading-report case. Each one
// leaves currentLat at 1, posts nothing and schedules no city check.
TEST_F(BasePositionTest, AHeadingReportOrAnUnusablePositionLeavesThePositionAlone) {
    PlainScreen screen(u"S"_s);
    screen.hasStartField = true;
    QVariantList& texts = observe(u"receviceText"_s);
    app->currentLat = 1;
    MKUserLocation noFix;
    noFix.updating = true;
    screen.didUpdateUserLocation(app->mapView, noFix, true);
    screen.didUpdateUserLocation(app->mapView, positionAt({95.0, 10.0}), true);
    screen.didUpdateUserLocation(app->mapView, positionAt({NAN, 10.0}), true);
    screen.didUpdateUserLocation(app->mapView, positionAt(toMap(kXiamenDevice)), false);
    EXPECT_EQ(app->currentLat, 1);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_FALSE(app->hasTipChangeCity);
    EXPECT_FALSE(screen.isLocateCityScheduled());
}

// A position set on the shared LocationSource reaches the shown screen through the map view. Its
// map pair matches toMap to within 1e-9.
TEST_F(BasePositionTest, TheDevicePositionReachesTheShownScreenThroughTheMapView) {
    auto* a = new PlainScreen(u"A"_s);
    show(a);
    ASSERT_TRUE(LocationSource::shared().setPosition(kXiamenDevice));
    driver().settle();
    const CLLocationCoordinate2D map = toMap(kXiamenDevice);
    EXPECT_NEAR(app->currentLat, map.latitude, 1e-9);
    EXPECT_NEAR(app->currentLng, map.longitude, 1e-9);
    EXPECT_NEAR(app->currentLatReal, kXiamenDevice.latitude, 1e-5);
    EXPECT_TRUE(a->isCurrentLngLat());

    // A replayed track moves it on with (virtual) time.
    const auto track = LocationSource::parseTrack(
        R"([{"t":0,"lat":30.2741,"lng":120.1551},{"t":5,"lat":30.2600,"lng":120.1300,"heading":90}])");
    ASSERT_TRUE(track.has_value());
    ASSERT_TRUE(LocationSource::shared().replayTrack(*track));
    driver().settle();
    EXPECT_NEAR(app->currentLatReal, 30.2741, 1e-5);
    RunLoop::advance(5);
    driver().settle();
    EXPECT_NEAR(app->currentLatReal, 30.2600, 1e-5);
    EXPECT_FALSE(LocationSource::shared().isReplaying());

    QString error;
    EXPECT_FALSE(LocationSource::parseTrack(R"([{"t":5,"lat":1,"lng":1},{"t":1,"lat":1,"lng":1}])", &error));
    EXPECT_FALSE(LocationSource::parseTrack(R"([{"t":0,"lat":91,"lng":1}])", &error));
    EXPECT_FALSE(LocationSource::parseTrack(R"({"t":0})", &error));
    EXPECT_FALSE(LocationSource::shared().setPositionFromSetting(u"north"_s));
}

// The mark turns by the heading minus the map's own rotation. Example: heading 120 and map 30 give
// 90 degrees, π/2 radians, animated over 0.1 s. A heading alone must not set hasTipChangeCity.
TEST_F(BasePositionTest, TheHeadingTurnsTheUserMarkAgainstTheMapsOwnTurn) {
    auto* a = new PlainScreen(u"A"_s);
    show(a);
    auto* mark = new MKAnnotationView(nullptr, u"userLocationStyleReuseIndetifier"_s, app->mapView);
    app->userLocationAnnotationView = mark;
    app->mapView->setRotationDegree(30);
    LocationSource::shared().setHeading(120);
    driver().settle();
    EXPECT_NEAR(mark->rotation(), M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(mark->lastAnimationSeconds(), 0.1);
    EXPECT_FALSE(app->hasTipChangeCity);   // a heading is no position
}

// The first position sets hasTipChangeCity and schedules the check on screen a. B's later position
// finds the flag set and schedules nothing.
TEST_F(BasePositionTest, OnlyTheFirstPositionSchedulesTheLocatedCityCheckTenSecondsLater) {
    auto* a = new PlainScreen(u"A"_s);
    UINavigationController* nav = show(a);
    a->didUpdateUserLocation(app->mapView, positionAt(toMap(kXiamenDevice)), true);
    EXPECT_TRUE(app->hasTipChangeCity);
    EXPECT_TRUE(a->isLocateCityScheduled());
    auto* b = new PlainScreen(u"B"_s);
    nav->pushViewController(b, false);
    b->didUpdateUserLocation(app->mapView, positionAt(toMap(kXiamenDevice)), true);
    EXPECT_FALSE(b->isLocateCityScheduled());

    // At 9.9 virtual seconds no request has gone out, and the remaining 0.1 s triggers exactly
    // one, with radius 100 and extensions base. The reply sets locationCityName, fills a's
    // cityDict and raises a two-button prompt.
    RunLoop::advance(9.9);
    EXPECT_EQ(mapSearch->requestCount(), 0);
    RunLoop::advance(0.1);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !UIAlertView::visibleAlerts().isEmpty(); }));
    EXPECT_EQ(mapSearch->requestCount(), 1);
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue(u"radius"_s), u"100"_s);
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue(u"extensions"_s), u"base"_s);
    const UIRecord alert = ScreenDriver::lastAlert();
    EXPECT_EQ(alert.text, u"是否切换到定位的城市：厦门"_s);
    EXPECT_EQ(alert.buttons, (QStringList{u"否"_s, u"是"_s}));
    EXPECT_EQ(app->locationCityName, u"厦门"_s);
    EXPECT_EQ(a->cityDict.value(u"citycode"_s), u"0592"_s);

    // The second button posts changeCity with the city name and clears isFirstChangeCity. The
    // extra 60 seconds show the check is not repeated.
    QVariantList& changes = observe(u"changeCity"_s);
    ASSERT_TRUE(driver().tapAlertButton(u"是"_s));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].toMap().value(u"cityname"_s), u"厦门"_s);
    EXPECT_FALSE(app->isFirstChangeCity);

    // Nothing more is scheduled in this run.
    RunLoop::advance(60);
    EXPECT_EQ(mapSearch->requestCount(), 1);
}

// A reverse-geocode reply posts the located name and, for a listed city other than the current
// one, prompts a change. The located name comes from the district for a listed county-level city,
// from the city for a big city's district, and from the province, kept whole, when the city is
// empty. The row called the current city posts but does not prompt, and an empty address posts
// nothing.
TEST_F(BasePositionTest, TheLocatedCityPromptTable) {
    struct Case {
        const char* what;
        AMapAddressComponent address;
        QString located;      // cityLocate / locationCityName; empty: nothing posted
        QString prompt;       // empty: no prompt
    };
    const Case cases[] = {
        {"another listed city", {u"福建省"_s, u"厦门市"_s, u"思明区"_s, u"0592"_s, u"350203"_s}, u"厦门"_s,
         u"是否切换到定位的城市：厦门"_s},
        {"the current city", {u"浙江省"_s, u"杭州市"_s, u"西湖区"_s, u"0571"_s, u"330106"_s}, u"杭州"_s, {}},
        {"a listed county-level city", {u"江苏省"_s, u"苏州市"_s, u"昆山市"_s, u"0512"_s, u"320583"_s}, u"昆山"_s,
         u"是否切换到定位的城市：昆山"_s},
        {"a big city's district", {u"江苏省"_s, u"苏州市"_s, u"姑苏区"_s, u"0512"_s, u"320508"_s}, u"苏州"_s,
         u"是否切换到定位的城市：苏州"_s},
        {"an unlisted municipality", {u"北京市"_s, {}, u"东城区"_s, u"010"_s, u"110101"_s}, u"北京市"_s, {}},
        {"nowhere", {}, {}, {}},
    };
    QVariantList& located = observe(u"cityLocate"_s);
    QVariantList& changes = observe(u"changeCity"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        located.clear();
        UIRecorder::clear();
        // The placeholder is reset each row, so an unchanged value proves that nothing was
        // located.
        app->locationCityName = u"定位中..."_s;
        PlainScreen screen(u"S"_s);
        AMapReGeocodeSearchResponse response;
        response.regeocode.addressComponent = c.address;
        screen.onReGeocodeSearchDone({}, response);
        if (c.located.isEmpty()) {
            EXPECT_TRUE(located.isEmpty());
            EXPECT_EQ(app->locationCityName, u"定位中..."_s);
        } else {
            EXPECT_EQ(located, QVariantList{c.located});
            EXPECT_EQ(app->locationCityName, c.located);
        }
        EXPECT_EQ(ScreenDriver::lastAlert().text, c.prompt);
        // Each prompt is answered with button 0, so no alert carries over into the next row. That
        // answer logs click0, posts no changeCity and leaves isFirstChangeCity true.
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->clickButtonAtIndex(0);
    }
    // "否" changes nothing.
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(logged(u"click0"_s));
    EXPECT_TRUE(app->isFirstChangeCity);
}

// Each answer goes to the screen that asked, even though b took over as the search delegate before
// either answer came back.
TEST_F(BasePositionTest, SearchAnswersGoToTheScreenThatAskedEvenAfterAnotherTookOver) {
    auto* a = new AskingScreen(u"A"_s);
    UINavigationController* nav = show(a);
    a->districtSearch(u"厦门"_s);
    auto* b = new AskingScreen(u"B"_s);
    nav->pushViewController(b, false);   // b is now the search delegate
    b->districtSearch(u"杭州"_s);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return a->answers.size() + b->answers.size() == 2; }));
    EXPECT_EQ(a->answers, QStringList{u"厦门->厦门市"_s});
    EXPECT_EQ(b->answers, QStringList{u"杭州->杭州市"_s});

    // A screen gone before its answer gets nothing, and no one else gets it.
    auto* c = new AskingScreen(u"C"_s);
    nav->pushViewController(c, false);
    const int served = mapSearch->requestCount();
    c->districtSearch(u"苏州"_s);
    nav->popViewControllerAnimated(false);
    driver().settle();   // c is destroyed
    ASSERT_TRUE(TestEnvironment::spinUntil(
        [&] { return mapSearch->requestCount() == served + 1 && app->search->pendingCount() == 0; }));
    driver().settle();
    EXPECT_EQ(a->answers, QStringList{u"厦门->厦门市"_s});
    EXPECT_EQ(b->answers, QStringList{u"杭州->杭州市"_s});
}

// A district answer centres the map on the district's centre. Keywords containing "&" and "=" are
// percent-encoded, so the server decodes them as one value. The empty answer that follows leaves
// the centre unchanged. With no service address, the failure is reported on a later turn, not
// inside the districtSearch call.
TEST_F(BasePositionTest, ADistrictSearchCentresTheMapAndAnEmptyAnswerChangesNothing) {
    auto* a = new AskingScreen(u"A"_s);
    show(a);
    a->districtSearch(u"厦门"_s);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !a->answers.isEmpty(); }));
    EXPECT_NEAR(app->mapView->centerCoordinate().latitude, 24.479834, 1e-6);
    EXPECT_NEAR(app->mapView->centerCoordinate().longitude, 118.089425, 1e-6);
    // Keywords travel percent-encoded, one by one.
    a->districtSearch(u"思明&x=1"_s);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return a->answers.size() == 2; }));
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue(u"keywords"_s, QUrl::FullyDecoded), u"思明&x=1"_s);
    EXPECT_EQ(a->answers[1], u"思明&x=1->"_s);
    EXPECT_NEAR(app->mapView->centerCoordinate().latitude, 24.479834, 1e-6);

    // No service: a failure, on a later turn.
    MapSearch::setServiceAddress(QUrl());
    a->districtSearch(u"厦门"_s);
    EXPECT_TRUE(a->failures.isEmpty());
    driver().settle();
    EXPECT_EQ(a->failures.size(), 1);
}

// parseDistrictReply refuses text that is not JSON, a status of "0" (with its info copied into the
// error), and districts that are not an array. Bad entries are skipped, not fatal. A is dropped
// for its centre longitude of 999 and the second entry for its empty name. B is kept with an array
// adcode, and its centre "120.5,30.25" is read as longitude, latitude.
TEST(MapSearchReplies, MalformedRepliesAreRefusedAndBadEntriesSkipped) {
    QString error;
    EXPECT_FALSE(MapSearch::parseDistrictReply("not json", &error));
    EXPECT_FALSE(MapSearch::parseDistrictReply(R"({"status":"0","info":"INVALID_USER_KEY"})", &error));
    EXPECT_TRUE(error.contains(u"INVALID_USER_KEY"_s));
    EXPECT_FALSE(MapSearch::parseDistrictReply(R"({"status":"1","districts":{}})", &error));
    const auto d = MapSearch::parseDistrictReply(
        R"({"status":"1","districts":[{"name":"A","adcode":"1","citycode":"2","level":"city","center":"999,30"},
                                       {"name":"","adcode":"1","citycode":"2","level":"city","center":"120,30"},
                                       {"name":"B","adcode":[],"citycode":"2","level":"city","center":"120.5,30.25"}]})");
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(d->districts.size(), 1);
    EXPECT_EQ(d->districts[0].name, u"B"_s);
    EXPECT_DOUBLE_EQ(d->districts[0].center.latitude, 30.25);
    EXPECT_DOUBLE_EQ(d->districts[0].center.longitude, 120.5);

    // In a reverse-geocode reply, a numeric city refuses the whole reply, while an array city is
    // read as an empty string.
    EXPECT_FALSE(MapSearch::parseReGeocodeReply(R"({"status":"1","regeocode":{"addressComponent":{"city":5}}})", &error));
    const auto r = MapSearch::parseReGeocodeReply(
        R"({"status":"1","regeocode":{"formatted_address":"北京市东城区","addressComponent":{"province":"北京市","city":[],"district":"东城区","citycode":"010","adcode":"110101"}}})");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->regeocode.addressComponent.city, QString());
    EXPECT_EQ(r->regeocode.addressComponent.province, u"北京市"_s);
}
