// Places on the map: the telephone of the open marker, the action sheet of a callout and the
// place it hands to the query screen, search around with the place list (selection and
// clearing), the long-press marker named by reverse geocoding, the nearby tab with the stops
// near the user, and failures.
#include "map_fixture.h"

#include "platform/ui/MKCalloutView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "realtime/MapPoisView.h"
#include "realtime/MapSearchAroundView.h"
#include "realtime/MapPlaceActions.h"
#include "realtime/POIItemViewCell.h"
#include "realtime/RealtimeScreens.h"
#include "sim/lib/MapPlaces.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Builds a place-type marker with the given title and telephone at one fixed coordinate; the
// telephone test installs it as the screen's selected annotation.
std::shared_ptr<CustomAnnotation> placeMarker(const QString& title, const QString& tel) {
    auto a = std::make_shared<CustomAnnotation>();
    a->annType = CustomAnnotation::kPlace;
    a->title = title;
    a->telphone = tel;
    a->coordinate = {30.2721, 120.1651};
    return a;
}

TEST(MapMarkerTest, NewMarkersAndShapePointsStartEmpty) {
    const CustomAnnotation a;
    EXPECT_EQ(a.annType, 0);
    EXPECT_EQ(a.tag, 0);
    EXPECT_FALSE(a.object.isValid());
    EXPECT_FALSE(a.selected);
    // A fresh marker's telephone is a null QString, not merely empty, so code can tell "never set"
    // apart from a blank number.
    EXPECT_TRUE(a.telphone.isNull());
    // A value-initialised PointDouble compares equal to the origin, so shape points built with {}
    // start at 0, 0.
    EXPECT_EQ(PointDouble{}, (PointDouble{0.0, 0.0}));
}

TEST(MapTelephoneTest, TheOpenMarkersFirstNumberReducedToWhatCanBeDialled) {
    struct Case {
        const char* tel;
        const char* shown;
        const char* dialled;
    };
    // Each case pairs a raw telephone field with the text shown and the digits dialled. Only the
    // part before the first ';' is shown, trimmed: " 0571-85066111 ; ..." shows "0571-85066111".
    // Dialling keeps digits and a leading '+', '*' or '#', so "+86 571 8888 0000" becomes
    // "+8657188880000". Text after "转" is dropped, so "(0592) 222-0666转8" dials "05922220666". A
    // field that dials nothing, such as "javascript:alert(1)", gives "". So does "; 0571-1234",
    // whose first part is empty.
    const Case cases[] = {
        {"0571-87065871;0571-87018638", "0571-87065871", "057187065871"},
        {" 0571-85066111 ; 0571-85066112 ", "0571-85066111", "057185066111"},
        {"   \n ", "", ""},
        {"", "", ""},
        {"95566", "95566", "95566"},
        {"(0592) 222-0666转8", "(0592) 222-0666转8", "05922220666"},
        {"+86 571 8888 0000", "+86 571 8888 0000", "+8657188880000"},
        {"*123#", "*123#", "*123#"},
        {"javascript:alert(1)", "javascript:alert(1)", ""},
        {"; 0571-1234", "", ""},
    };
    // One screen serves every case; each pass only swaps its selected annotation, so no state from
    // an earlier case may leak into the next.
    RealtimeMapViewController screen;
    for (const Case& c : cases) {
        screen.selectedAnnotation = placeMarker(QStringLiteral("店"), QString::fromUtf8(c.tel));
        EXPECT_EQ(screen.formatSelectedAnnTelphone().toStdString(), c.shown) << c.tel;
        // dialable is fed the shown text, not the raw field, so both steps are checked in the
        // order the call path uses them.
        EXPECT_EQ(MapPlaceActions::dialable(screen.formatSelectedAnnTelphone()).toStdString(), c.dialled) << c.tel;
    }
    auto plain = std::make_shared<MKPointAnnotation>();
    // A selection that is not a CustomAnnotation has no telephone to format, and the result must
    // be empty rather than a crash.
    screen.selectedAnnotation = plain;   // not a CustomAnnotation
    EXPECT_TRUE(screen.formatSelectedAnnTelphone().isEmpty());
    screen.selectedAnnotation.reset();
    EXPECT_TRUE(screen.formatSelectedAnnTelphone().isEmpty());
    // Station markers carry an index prefix such as "3:"; the title formatter strips it down to
    // the name.
    screen.selectedAnnotation = placeMarker(QStringLiteral("3:武林广场"), {});
    EXPECT_EQ(screen.formatSelectedAnnTitle(), "武林广场");
}

TEST(MapCategoriesTest, EveryKeywordFindsPlacesNearTheHangzhouCentre) {
    const sim::MapPlaces places = sim::MapPlaces::load();
    const CLLocationCoordinate2D wulin{30.2700, 120.1665};   // 武林广场, map coordinates
    for (const auto& [title, keywords] : MapSearchAroundView::categories()) {
        for (const QString& keyword : keywords) {
            // Every keyword of every category must find at least one place within the screen's own
            // search radius around 武林广场, so no category button can come up empty there.
            EXPECT_GT(places.aroundSearch(wulin.latitude, wulin.longitude, RealtimeMapViewController::kAroundRadius,
                                          keyword, {}, 1, 20).count, 0)
                << title.toStdString() << "/" << keyword.toStdString();
        }
    }
}

class MapPlacesTest : public MapTest {
protected:
    // Opens a place-type map for one named place, with its coordinates given as strings. The
    // QPointer turns null if the screen is destroyed, which the tests check with ASSERT_TRUE.
    QPointer<RealtimeMapViewController> openPlace() {
        auto* s = new RealtimeMapViewController();
        s->intent = {{"mapType", RealtimeMapViewController::kMapTypePlace},
                     {"poiDict", QVariantMap{{"placename", QStringLiteral("杭州大厦")}, {"lat", "30.2744"}, {"lng", "120.1629"}}}};
        return openMap(s);
    }
    // Taps the callout's right button of the open marker.
    bool tapCalloutButton() {
        // Returns false when there is no callout or its right button is hidden, so callers can
        // assert on the result instead of clicking nothing.
        MKCalloutView* callout = app->mapView->calloutView();
        if (!callout || !callout->rightButton()->isVisible()) return false;
        callout->rightButton()->click();
        // Settling lets the action sheet opened by the click appear before the caller taps one of
        // its buttons.
        driver().settle();
        return true;
    }
    // Search around the open marker for a keyword, through the sheet and the panel.
    void searchAroundOpenMarker(RealtimeMapViewController* s, const QString& keyword) {
        // The ASSERTs here return only from this helper, not from the test; the test goes on after
        // a failed step.
        ASSERT_TRUE(tapCalloutButton());
        ASSERT_TRUE(driver().tapActionSheetButton(QStringLiteral("搜索周边")));
        ASSERT_TRUE(s->searchAroundView->isVisible());
        ASSERT_TRUE(driver().tap(keyword));
        // The HUD status is read before settling, while the search is still pending, to show that
        // the wait is announced.
        EXPECT_EQ(ProgressHUD::status(), "搜索中，请稍候...");
        ASSERT_TRUE(settleSearch());
    }
};

TEST_F(MapPlacesTest, APlaceMapShowsItsPlaceWithItsCalloutOpen) {
    auto s = openPlace();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title(), "地点");
    ASSERT_EQ(markers(CustomAnnotation::kSinglePlace).size(), 1);
    EXPECT_NEAR(app->mapView->centerCoordinate().latitude, 30.2744, 1e-9);
    ASSERT_NE(app->mapView->calloutView(), nullptr);
    EXPECT_EQ(app->mapView->calloutView()->title(), "杭州大厦");
    // The screen's own record of the selection must be the very marker the map reports as
    // selected.
    EXPECT_EQ(s->selectedAnnotation, app->mapView->selectedAnnotations().value(0));
    EXPECT_TRUE(s->nearByButton->isVisible());
}

TEST_F(MapPlacesTest, TheSheetHandsThePlaceToTheQueryScreenAsStartOrEnd) {
    auto s = openPlace();
    // observe hands back a reference to a list that grows with each posted notification, so the
    // later size checks see what arrived after this line.
    const auto& texts = observe(QStringLiteral("receviceText"));
    const auto& stops = observe(QStringLiteral("stopTimer"));
    ASSERT_TRUE(tapCalloutButton());
    const UIRecord sheet = UIRecorder::last(QStringLiteral("actionSheet"));
    EXPECT_EQ(sheet.title, "杭州大厦");
    // The place has no telephone, so the sheet offers no call button.
    EXPECT_EQ(sheet.buttons, (QStringList{"搜索周边", "设为出发地", "设为目的地", "返回"})) << "no telephone, no call";
    ASSERT_TRUE(driver().tapActionSheetButton(QStringLiteral("设为出发地")));
    ASSERT_TRUE(tapCalloutButton());
    ASSERT_TRUE(driver().tapActionSheetButton(QStringLiteral("设为目的地")));
    ASSERT_EQ(texts.size(), 2);
    // The coordinates came in as "30.2744" and are handed on with six decimals; tag "1" marks the
    // start point and "2" the end point.
    EXPECT_EQ(texts[0].toMap(), (QVariantMap{{"name", QStringLiteral("杭州大厦")}, {"lat", "30.274400"},
                                             {"lng", "120.162900"}, {"tag", "1"}}));
    EXPECT_EQ(texts[1].toMap().value("tag"), "2");
    // Every hand-over also posts "stopTimer", one for each of the two taps.
    EXPECT_EQ(stops.size(), 2);
    // "返回" does nothing.
    ASSERT_TRUE(tapCalloutButton());
    // Cancelling the sheet must post nothing, so the count stays at two.
    ASSERT_TRUE(driver().tapActionSheetButton(QStringLiteral("返回")));
    EXPECT_EQ(texts.size(), 2);
}

TEST_F(MapPlacesTest, SearchAroundFillsTheListAndTheMarkersInOneOrder) {
    auto s = openPlace();
    searchAroundOpenMarker(s, QStringLiteral("公交站"));
    EXPECT_FALSE(ProgressHUD::isShown());
    EXPECT_EQ(s->keyword, "公交站");
    ASSERT_GE(s->pois.size(), 4);
    ASSERT_EQ(s->anns.size(), s->pois.size());
    for (int i = 0; i < s->pois.size(); ++i) {
        EXPECT_EQ(s->anns[i]->title, s->pois[i].name);
        // Marker tags run from 1 in the list's order, matching the first row's "icon_mark1" image.
        EXPECT_EQ(s->anns[i]->tag, i + 1);
    }
    EXPECT_EQ(markers(CustomAnnotation::kPlace).size(), s->pois.size());
    EXPECT_TRUE(s->poisView->isVisible());
    EXPECT_FALSE(s->searchAroundView->isVisible());
    EXPECT_TRUE(s->cleanPoisButton->isVisible());
    EXPECT_EQ(s->addressForResultLabel->text(), "杭州大厦附近的“公交站”");
    ASSERT_EQ(s->poisTable->numberOfRowsInSection(0), s->pois.size());
    auto* cell = qobject_cast<POIItemViewCell*>(s->poisTable->cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel->text(), s->pois[0].name);
    EXPECT_EQ(cell->distanceLabel->text(), QStringLiteral("距离%1米").arg(s->pois[0].distance));
    EXPECT_EQ(cell->indexImageView->imageName(), "icon_mark1");

    // Row 3: the map goes to the fourth place and opens the fourth marker's callout.
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 3}, s->poisTable));
    EXPECT_FALSE(s->poisView->isVisible());
    EXPECT_NEAR(app->mapView->centerCoordinate().latitude, s->pois[3].location.latitude, 1e-9);
    EXPECT_NEAR(app->mapView->centerCoordinate().longitude, s->pois[3].location.longitude, 1e-9);
    EXPECT_EQ(app->mapView->selectedAnnotations(), (QList<std::shared_ptr<MKAnnotation>>{s->anns[3]}));
    ASSERT_NE(app->mapView->calloutView(), nullptr);
    EXPECT_EQ(app->mapView->calloutView()->title(), s->pois[3].name);
    EXPECT_EQ(s->selectedAnnotation, s->anns[3]);

    // The list comes back; a row's buttons hand its place over too.
    const auto& texts = observe(QStringLiteral("receviceText"));
    // poisAction brings back the list of the last search without searching again.
    s->poisAction();
    EXPECT_TRUE(s->poisView->isVisible());
    auto* second = qobject_cast<POIItemViewCell*>(s->poisTable->cellForRowAtIndexPath(IndexPath{0, 1}));
    ASSERT_NE(second, nullptr);
    // The row's end-point button hands over that row's place with tag "2", just as the sheet does.
    second->setEndPoint->click();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].toMap().value("name"), s->pois[1].name);
    EXPECT_EQ(texts[0].toMap().value("tag"), "2");

    // Clearing: no list, no place markers, no clean button.
    s->cleanPoisAction();
    // Clearing removes the search's place markers but keeps the single marker of the place the map
    // was opened for.
    EXPECT_TRUE(s->pois.isEmpty());
    EXPECT_TRUE(s->anns.isEmpty());
    EXPECT_TRUE(markers(CustomAnnotation::kPlace).isEmpty());
    EXPECT_EQ(markers(CustomAnnotation::kSinglePlace).size(), 1);
    EXPECT_EQ(s->poisTable->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(s->cleanPoisButton->isVisible());
    // With no search results left, the list button reports that there is no history instead of
    // showing an empty list.
    s->poisAction();
    EXPECT_EQ(lastToast(), "还没有分类搜索历史");
}

TEST_F(MapPlacesTest, APlaceWithATelephoneCanBeCalled) {
    auto s = openPlace();
    searchAroundOpenMarker(s, QStringLiteral("中餐厅"));
    int row = -1;
    // The last match wins if the name repeats; the ASSERT fails the test if the restaurant is
    // missing from the results.
    for (int i = 0; i < s->pois.size(); ++i)
        if (s->pois[i].name == QStringLiteral("外婆家(武林店)")) row = i;
    ASSERT_GE(row, 0);
    app->mapView->selectAnnotation(s->anns[row]);
    ASSERT_TRUE(tapCalloutButton());
    // With a telephone, the call button comes fourth, after the three shown before, and its label
    // carries the formatted first number.
    EXPECT_EQ(UIRecorder::last(QStringLiteral("actionSheet")).buttons.value(3), "拨打电话(0571-85066111)");
    URLOpener::clear();
    ASSERT_TRUE(driver().tapActionSheetButton(QStringLiteral("拨打电话(0571-85066111)")));
    // The sheet button only raises a confirmation. The tel: URL is opened only after "呼叫", and it
    // carries the dialable digits.
    EXPECT_TRUE(URLOpener::opened().isEmpty());   // the same confirmation as every other call
    ASSERT_TRUE(driver().tapAlertButton(QStringLiteral("呼叫")));
    EXPECT_EQ(URLOpener::opened(), (QList<QUrl>{QUrl(QStringLiteral("tel:057185066111"))}));
}

TEST_F(MapPlacesTest, ALongPressDropsAMarkerNamedByItsAddress) {
    auto s = openPlace();
    const QPointF point(60, 120);
    // The coordinate under the press point is taken before the press, to compare with where the
    // marker lands.
    const CLLocationCoordinate2D c = app->mapView->convertPoint(point);
    app->mapView->longPressAtPoint(point);
    ASSERT_TRUE(s->annForLongPressed);
    // Until reverse geocoding answers, the marker shows a placeholder title.
    EXPECT_EQ(s->annForLongPressed->title, "搜索中...");
    EXPECT_EQ(s->annForLongPressed->annType, CustomAnnotation::kLongPress);
    EXPECT_NEAR(s->annForLongPressed->coordinate.latitude, c.latitude, 1e-9);
    ASSERT_TRUE(settleSearch());
    EXPECT_TRUE(s->annForLongPressed->title.startsWith(QStringLiteral("杭州市"))) << s->annForLongPressed->title.toStdString();
    ASSERT_NE(app->mapView->calloutView(), nullptr);
    EXPECT_EQ(app->mapView->calloutView()->title(), s->annForLongPressed->title);
    // A second press moves the marker: one on the map.
    app->mapView->longPressAtPoint(QPointF(200, 400));
    // A second press reuses the one long-press marker rather than adding another; the settle after
    // it drains the pending lookup.
    EXPECT_EQ(markers(CustomAnnotation::kLongPress).size(), 1);
    settleSearch();
}

TEST_F(MapPlacesTest, TheNearbyTabShowsTheStopsAroundTheUser) {
    RealtimeScreens::registerScreens();
    QPointer<RealtimeMapViewController> s = qobject_cast<RealtimeMapViewController*>(ScreenFactory::make("nearbyMap"));
    ASSERT_TRUE(s);
    show(s);
    EXPECT_EQ(s->title(), "周边");
    // The nearby map centres on the app's current position, not on a place.
    EXPECT_NEAR(app->mapView->centerCoordinate().latitude, app->currentLat, 1e-9);
    ASSERT_TRUE(settleSearch());
    const auto stops = markers(CustomAnnotation::kPlace);
    ASSERT_GE(stops.size(), 2);
    EXPECT_EQ(stops[0]->title, "杭州大厦(公交站)");
    for (const auto& m : stops) EXPECT_TRUE(m->title.endsWith(QStringLiteral("(公交站)")));
    // The found stops appear as markers only; the list stays hidden until poisAction.
    EXPECT_FALSE(s->poisView->isVisible()) << "the stops show on the map; the list waits for the list button";
    EXPECT_TRUE(UIRecorder::texts(QStringLiteral("hud")).isEmpty());
    (void)snapshot(QStringLiteral("nearby-map"));
    s->poisAction();
    EXPECT_TRUE(s->poisView->isVisible());
}

TEST_F(MapPlacesTest, FailuresAndAMissingPositionAreToldInAToast) {
    // A position of zero latitude and longitude counts as unknown, which the toasts below rely on.
    app->currentLat = app->currentLng = 0;   // no position yet
    auto s = openPlace();
    // With the selection cleared and no position, nearby search has no centre and must refuse with
    // a toast.
    app->mapView->deselectAnnotation(app->mapView->selectedAnnotations().value(0));
    EXPECT_FALSE(s->selectedAnnotation);
    s->nearByAction();
    EXPECT_EQ(lastToast(), "未能获取到您的位置，可能您不允许获取位置");
    EXPECT_FALSE(s->searchAroundView->isVisible());
    s->locateToMeAction();
    // Locate-me without a position also toasts, which makes two toasts in all.
    EXPECT_EQ(toasts().size(), 2);

    // With the search service gone, a search must fail through the toast path, not hang.
    mapSearch.reset();   // the service is gone
    // Reselecting the place marker gives nearby search a centre, whose name appears in the panel's
    // label.
    app->mapView->selectAnnotation(markers(CustomAnnotation::kSinglePlace).value(0));
    s->nearByAction();
    EXPECT_EQ(s->addressLabel->text(), "在“杭州大厦”附近搜索");
    s->buttonAction(QStringLiteral("银行"));
    ASSERT_TRUE(settleSearch());
    EXPECT_FALSE(ProgressHUD::isShown());
    // On failure the HUD is hidden, a toast explains, and no results are kept.
    EXPECT_EQ(lastToast(), "数据加载失败,请稍候再试...");
    EXPECT_TRUE(s->pois.isEmpty());
}

TEST_F(MapPlacesTest, TrafficAndLocateMeWorkTheSharedMap) {
    auto s = openPlace();
    EXPECT_FALSE(app->mapView->showTraffic());
    // The traffic button toggles the shared map's layer and shows its state as selected.
    s->showTrafficButton->click();
    EXPECT_TRUE(app->mapView->showTraffic());
    EXPECT_TRUE(s->showTrafficButton->isSelected());
    s->locateToMeButton->click();
    // Locate-me centres on the app's current position, with the traffic layer still on.
    EXPECT_NEAR(app->mapView->centerCoordinate().latitude, app->currentLat, 1e-9);
    s->showTrafficButton->click();
    EXPECT_FALSE(app->mapView->showTraffic());
}

// The legend of the traffic layer, on the map screens that offer it: every item whole, none
// under the screen's buttons, and the traffic button's own title whole.
TEST_F(MapPlacesTest, TheTrafficLegendShowsWholeAndClearOfTheButtons) {
    // Registering the screens lets ScreenFactory build "nearbyMap" for the second opener.
    RealtimeScreens::registerScreens();
    // Each opener returns a QPointer to a shown map screen, so the same legend checks run on both
    // the place map and the nearby map.
    const std::function<QPointer<RealtimeMapViewController>()> screens[] = {
        [this] { return openPlace(); },
        [this] {
            QPointer<RealtimeMapViewController> s = qobject_cast<RealtimeMapViewController*>(ScreenFactory::make("nearbyMap"));
            if (s) show(s);
            return s;
        },
    };
    for (const auto& open : screens) {
        QPointer<RealtimeMapViewController> s = open();
        ASSERT_TRUE(s);
        SCOPED_TRACE(s->title().toStdString());
        ASSERT_TRUE(driver().tap("showTrafficButton"));
        driver().settle();
        ASSERT_TRUE(app->mapView->showTraffic());
        for (const char* item : {"畅通", "缓行", "拥堵"}) {
            QWidget* label = driver().findByText(QString::fromUtf8(item));
            ASSERT_NE(label, nullptr) << item;
            // Each legend label must sit inside the map view, which travels between screens with
            // it.
            EXPECT_TRUE(app->mapView->isAncestorOf(label)) << item;
        }
        // Any layout fault reported for a legend item fails the test; joining the faults into the
        // message lists each one.
        const QStringList faults = textLayoutFaults(s).filter(QStringLiteral("trafficLegendItem"));
        EXPECT_EQ(faults.join(u'\n').toStdString(), "");
        // The legend's rectangle is mapped into the screen's coordinates before the test for
        // overlap; a hidden button cannot cover it.
        for (UIButton* b : {s->showTrafficButton.data(), s->cleanPoisButton.data()})
            EXPECT_FALSE(b->isVisible() && b->geometry().intersects(QRect(app->mapView->trafficLegend()->mapTo(s, QPoint(0, 0)),
                                                                          app->mapView->trafficLegend()->size())))
                << b->objectName().toStdString();
        EXPECT_EQ(s->showTrafficButton->text(), "路况开");
        // The button is at least as wide as its size hint, so its title fits whole.
        EXPECT_LE(s->showTrafficButton->sizeHint().width(), s->showTrafficButton->width());
        ASSERT_TRUE(driver().tap("showTrafficButton"));
        // Turning traffic off removes the legend along with the layer.
        EXPECT_EQ(driver().findByText(QStringLiteral("缓行")), nullptr);
        // Popping the screen leaves the navigation stack as it was for the next opener.
        s->navigationController()->popViewControllerAnimated(false);
        driver().settle();
    }
}

}  // namespace
