// The query home against the in-process simulator in virtual time: "我的位置" filling a blank
// from field, swapping, the checks and toasts of the query button, the query history (drawn,
// reopened, deleted by long press, cleared, written back), the nearest stops (command 130 in
// device coordinates) opening the stop screen, and the top-up entry.
#include "query_fixture.h"

#include "platform/BluetoothDiscovery.h"
#include "platform/DocumentStore.h"
#include "platform/GPSAdjust.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITextField.h"
#include "protocol/SearchPoiParam.h"
#include "query/CommonQueryViewController.h"
#include "query/HistoryItemViewCell.h"
#include "query/QueryViewController.h"
#include "query/StationResultViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/LocalFiles.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// 杭州大厦 in device coordinates (sim/data/realtime-lines.json) and moved into map coordinates.
constexpr double kDeviceLat = 30.2745;
// The demo stop's device position; mapOf moves it into the map coordinates that the map view
// reports.
constexpr double kDeviceLng = 120.1605;
// GPSAdjust::adjust takes and returns x as longitude and y as latitude, so the point is built
// (lng, lat) and read back with latitude first.
CLLocationCoordinate2D mapOf(double lat, double lng) {
    const QPointF p = GPSAdjust::adjust(QPointF(lng, lat));
    return {p.y(), p.x()};
}

// With the default coordinates every named point is at one fixed place; an empty name posts a
// blank point that clears the field it is tagged for.
QVariantMap point(const char* name, const char* lat = "30.2800", const char* lng = "120.1700") {
    return {{"name", QString::fromUtf8(name)}, {"lat", QString::fromUtf8(lat)}, {"lng", QString::fromUtf8(lng)}};
}

// One entry of each type, 1 to 4. The history test draws them as line, stop, place and journey.
// Its icons are tips_route, tips_bus, tips_nearby and tips_change. The journey starts at "我的位置"
// with empty coordinates, so reopening it needs a current position.
const QVariantList kHistory = {
    QVariantMap{{"type", "1"}, {"routenumber", QStringLiteral("B1路")}, {"upperordown", "0"}, {"to", QStringLiteral("武林广场")}},
    QVariantMap{{"type", "2"}, {"stationname", QStringLiteral("龙翔桥")}},
    QVariantMap{{"type", "3"}, {"placename", QStringLiteral("西湖")}, {"lat", "30.2500"}, {"lng", "120.1500"}},
    QVariantMap{{"type", "4"}, {"from", point("我的位置", "", "")}, {"to", point("黄龙饭店")}},
};

class QueryHomeTest : public QueryTest {
protected:
    // The QPointer turns null if the screen is deleted, so later checks never read a freed
    // controller.
    QPointer<QueryViewController> openHome() {
        auto* home = new QueryViewController();
        QPointer<QueryViewController> h(home);
        show(home);
        return h;
    }
    // A new position, as the map view reports it to its delegate: the screen shown last.
    void locateAt(const CLLocationCoordinate2D& map) {
        MKUserLocation u;
        u.updating = true;
        u.location = map;
        // The position goes only to whichever screen is on top, so a home hidden under another
        // screen hears nothing until it shows again. The ASSERT ends this helper early, not the
        // test.
        auto* top = qobject_cast<BaseUIViewController*>(driver().topScreen());
        ASSERT_NE(top, nullptr);
        top->didUpdateUserLocation(app->mapView, u, true);
        driver().settle();
    }
    void locate() { locateAt(mapOf(kDeviceLat, kDeviceLng)); }
    // Tag "1" fills the from field and tag "2" the to field, as the tests below show. The
    // notification name is used exactly as spelled.
    void postPoint(const QVariantMap& p, const char* tag) {
        QVariantMap posted = p;
        posted.insert("tag", QLatin1String(tag));
        NotificationCenter::defaultCenter().postNotificationName("receviceText", posted);
        driver().settle();
    }
    // Reads the query history file for city code 0571, the file these tests expect the home to
    // write after a deletion or clearing.
    [[nodiscard]] QVariantList savedHistory() const {
        return LocalFiles::loadList(LocalFiles::cityFileName(LocalFiles::kHistoryQuery, "0571"));
    }
    HistoryItemViewCell* historyCell(QueryViewController* h, int row) {
        // Rows live in section 0; the cast yields null for any cell that is not a
        // HistoryItemViewCell.
        return qobject_cast<HistoryItemViewCell*>(h->queryHistoryTable->cellForRowAtIndexPath(IndexPath{0, row}));
    }
    void tapButton(const QString& name) {
        ASSERT_TRUE(driver().tap(name)) << name.toStdString();
        driver().settle();
    }
};

// A position writes "我的位置", with empty lat and lng, into the from field only when that field is
// blank.
TEST_F(QueryHomeTest, APositionFillsOnlyABlankFromFieldWithMyPosition) {
    auto home = openHome();
    EXPECT_TRUE(home->fromTextField->text().isEmpty());
    locate();
    EXPECT_EQ(home->fromTextField->text(), "我的位置");
    EXPECT_EQ(home->startParam, (QVariantMap{{"name", "我的位置"}, {"lat", ""}, {"lng", ""}}));
    EXPECT_TRUE(home->toTextField->text().isEmpty());

    // A chosen start stays through later positions; a blank one is filled again.
    postPoint(point("龙翔桥"), "1");
    locate();
    EXPECT_EQ(home->fromTextField->text(), "龙翔桥");
    // Whitespace and a newline alone still count as blank, so the next position replaces them.
    home->setFromTextValue(" \n");
    locate();
    EXPECT_EQ(home->fromTextField->text(), "我的位置");

    // A position while another screen is on top leaves the field alone until the home shows.
    postPoint(point(""), "1");
    nav->pushViewController(new StandInScreen("other"), false);
    driver().settle();
    locate();
    EXPECT_TRUE(home->fromTextField->text().isEmpty());
    nav->popViewControllerAnimated(false);
    driver().settle();
    EXPECT_EQ(home->fromTextField->text(), "我的位置");
    EXPECT_EQ(home->startParam, (QVariantMap{{"name", "我的位置"}, {"lat", ""}, {"lng", ""}}));
}

// The from field is blank and the to field holds 黄龙饭店. After the swap the names and params trade
// places, and app->startPoint stays empty because the swap touches only the home.
TEST_F(QueryHomeTest, SwapExchangesThePointsAndLeavesTheApplicationsPointsAlone) {
    auto home = openHome();
    postPoint(point("黄龙饭店"), "2");
    home->changeStartEndAction();
    EXPECT_EQ(home->fromTextField->text(), "黄龙饭店");
    EXPECT_TRUE(home->toTextField->text().isEmpty());
    EXPECT_EQ(home->startParam.value("name").toString(), "黄龙饭店");
    EXPECT_TRUE(home->endParam.value("name").toString().isEmpty());
    EXPECT_TRUE(app->startPoint.isEmpty());
}

TEST_F(QueryHomeTest, TheQueryButtonChecksThePointsAndOpensThePlanList) {
    auto home = openHome();
    struct Case {
        const char* from;
        const char* to;
        bool located;
        const char* toast;   // null: the plan list opens
    };
    // The first three rows are refused before any position is looked at. Either side naming the
    // user's place ("我的位置" or "当前位置") needs a position. Two plain names pass even when the user is
    // not located.
    const Case cases[] = {
        {"", "黄龙饭店", true, "请输入起点"},
        {"龙翔桥", "", true, "请输入终点"},
        {"龙翔桥", "龙翔桥", true, "请选择不同的起始点"},
        {"我的位置", "黄龙饭店", false, "未能获取到您的位置，可能您不允许获取位置"},
        {"龙翔桥", "当前位置", false, "未能获取到您的位置，可能您不允许获取位置"},
        {"龙翔桥", "黄龙饭店", false, nullptr},
        {"我的位置", "黄龙饭店", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // A successful case pushes the plan list, so each case starts again from the home with no
        // recorded toasts or opened screens.
        nav->popToViewController(home, false);
        driver().settle();
        UIRecorder::clear();
        opened.clear();
        // Zero for both coordinates stands for "no position known".
        app->currentLat = c.located ? 30.2721 : 0;
        app->currentLng = c.located ? 120.1651 : 0;
        postPoint(point(c.from), "1");
        postPoint(point(c.to), "2");
        tapButton("queryButton");
        if (c.toast) {
            EXPECT_EQ(lastToast(), QString::fromUtf8(c.toast));
            EXPECT_TRUE(opened.isEmpty());
            continue;
        }
        EXPECT_TRUE(toasts().isEmpty());
        ASSERT_EQ(opened.size(), 1);
        // A query from the button asks the plan list to save it into the history.
        EXPECT_EQ(opened[0]->intent.value("needSaveHistory").toBool(), true);
        EXPECT_EQ(app->endPoint.value("name").toString(), QString::fromUtf8(c.to));
        if (QString::fromUtf8(c.from) == "我的位置") {
            // The user's position, in map coordinates like every point.
            EXPECT_EQ(app->startPoint.value("lat").toString(), "30.272100");
            EXPECT_EQ(app->startPoint.value("lng").toString(), "120.165100");
        } else {
            EXPECT_EQ(app->startPoint, point(c.from));
        }
    }
}

// A factory that returns nullptr leaves no plan list to push. The home stays on top, and the log
// names the missing screen.
TEST_F(QueryHomeTest, WithoutThePlanListTheQueryButtonStays) {
    ScreenFactory::registerScreen("ZhanZhanResultViewController", [] { return nullptr; });
    auto home = openHome();
    postPoint(point("龙翔桥"), "1");
    postPoint(point("黄龙饭店"), "2");
    tapButton("queryButton");
    EXPECT_EQ(driver().topScreen(), home.data());
    EXPECT_TRUE(logLines.join('\n').contains("ZhanZhanResultViewController"));
}

TEST_F(QueryHomeTest, TheFieldsOpenTheSearchInTheirModes) {
    auto home = openHome();
    struct Case {
        const char* button;
        qint64 searchType, goToType, startEndTag;
    };
    // The middle button opens a plain search, 0/0/0. The from and to buttons open mode 4/1 with
    // startEndTag 1 or 2, the same tags postPoint uses for those fields.
    for (const Case& c : {Case{"touchActionButton", 0, 0, 0}, Case{"fromButton", 4, 1, 1}, Case{"toButton", 4, 1, 2}}) {
        nav->popToViewController(home, false);
        driver().settle();
        tapButton(QLatin1String(c.button));
        auto* search = qobject_cast<CommonQueryViewController*>(driver().topScreen());
        ASSERT_NE(search, nullptr) << c.button;
        EXPECT_EQ(search->searchType, c.searchType);
        EXPECT_EQ(search->goToType, c.goToType);
        EXPECT_EQ(search->startEndTag, c.startEndTag);
        EXPECT_TRUE(search->hidesBottomBarWhenPushed());
        // The search field has the keyboard at once: typing reaches it without a tap on it.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, search->searchBar.data()) << c.button;
        // The key carries text but no key code, so only the focused widget's text handling can
        // turn it into the typed character.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("武"));
        QCoreApplication::sendEvent(focus, &key);
        EXPECT_EQ(search->searchBar->text(), QStringLiteral("武"));
    }
}

TEST_F(QueryHomeTest, TheHistoryIsDrawnAndReopensItsEntries) {
    app->historyOfQuery = kHistory;
    auto home = openHome();
    ASSERT_EQ(home->queryHistoryTable->numberOfRowsInSection(0), 4);
    EXPECT_TRUE(home->historyView->isVisible());
    // Line entries read "route 开往 destination" and journeys "from → to"; stops and places show
    // their bare name.
    const QStringList texts{"B1路 开往 武林广场", "龙翔桥", "西湖", "我的位置 → 黄龙饭店"};
    const QStringList images{"tips_route", "tips_bus", "tips_nearby", "tips_change"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(historyCell(home, row)->historyTextLabel->text(), texts[row]);
        EXPECT_EQ(historyCell(home, row)->historyTypeImage->imageName(), images[row]);
    }
    QVariantList& moved = observe("historyObserver");

    // Tapping the line entry opens the realtime screen for route B1路 in direction 0.
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 0}, home->queryHistoryTable));
    auto* line = qobject_cast<RealtimeViewController*>(driver().topScreen());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->busLineDirectionObj.routeNumber, "B1路");
    EXPECT_EQ(line->busLineDirectionObj.upperOrDown, "0");
    settle(line);

    nav->popToViewController(home, false);
    driver().settle();
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 1}, home->queryHistoryTable));
    auto* stop = qobject_cast<StationResultViewController*>(driver().topScreen());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->busLineQueryParam.stationName, "龙翔桥");
    settle(stop);

    nav->popToViewController(home, false);
    driver().settle();
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 2}, home->queryHistoryTable));
    // The place entry opens a map of type 2 whose poiDict is the entry without its "type" key.
    ASSERT_EQ(maps.size(), 1);
    EXPECT_EQ(maps[0]->intent.value("mapType").toInt(), 2);
    EXPECT_EQ(maps[0]->intent.value("poiDict").toMap(),
              (QVariantMap{{"placename", "西湖"}, {"lat", "30.2500"}, {"lng", "120.1500"}}));

    // A journey from "我的位置" needs a position.
    nav->popToViewController(home, false);
    driver().settle();
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 3}, home->queryHistoryTable));
    // With the app's coordinates still zero, the journey from "我的位置" gives the same toast as the
    // query button and opens nothing.
    EXPECT_EQ(lastToast(), "未能获取到您的位置，可能您不允许获取位置");
    EXPECT_TRUE(opened.isEmpty());
    app->currentLat = 30.2721;
    app->currentLng = 120.1651;
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 3}, home->queryHistoryTable));
    ASSERT_EQ(opened.size(), 1);
    // The start is the current position formatted with six decimals: 30.2721 becomes "30.272100".
    EXPECT_EQ(app->startPoint.value("lat").toString(), "30.272100");

    // Each reopened entry goes to the top of the history through the launch screen.
    ASSERT_EQ(moved.size(), 4);
    EXPECT_EQ(moved[0].toMap(), kHistory[0].toMap());
    EXPECT_EQ(moved[3].toMap(), kHistory[3].toMap());
}

TEST_F(QueryHomeTest, ALongPressDeletesOneEntryAfterAskingAndWritesTheFile) {
    app->historyOfQuery = kHistory;
    auto home = openHome();
    ASSERT_TRUE(driver().longPressRow(IndexPath{0, 1}, home->queryHistoryTable));
    EXPECT_EQ(driver().lastAlert().text, "删除当前选中记录？");
    // A long press must not also open the row, so the home stays on top while the alert asks.
    EXPECT_EQ(driver().topScreen(), home.data());   // the press is not a tap
    ASSERT_TRUE(driver().tapAlertButton("否"));
    EXPECT_EQ(app->historyOfQuery.size(), 4);

    ASSERT_TRUE(driver().longPressRow(IndexPath{0, 1}, home->queryHistoryTable));
    ASSERT_TRUE(driver().tapAlertButton("是"));
    // Removing row 1 (龙翔桥) leaves the line, place and journey entries in their order, so 西湖
    // becomes row 1.
    const QVariantList left{kHistory[0], kHistory[2], kHistory[3]};
    EXPECT_EQ(app->historyOfQuery, left);
    EXPECT_EQ(savedHistory(), left);
    EXPECT_EQ(home->queryHistoryTable->numberOfRowsInSection(0), 3);
    EXPECT_EQ(historyCell(home, 1)->historyTextLabel->text(), "西湖");

    // The last entries: the history hides and the file holds an empty list.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver().longPressRow(IndexPath{0, 0}, home->queryHistoryTable));
        ASSERT_TRUE(driver().tapAlertButton("是"));
    }
    EXPECT_TRUE(app->historyOfQuery.isEmpty());
    EXPECT_FALSE(home->historyView->isVisible());
    // The file still reads as Ok, so the last deletion writes an empty list instead of removing
    // the file.
    EXPECT_EQ(DocumentStore::instance().readPropertyList(LocalFiles::cityFileName(LocalFiles::kHistoryQuery, "0571")).status,
              DocumentStore::ReadStatus::Ok);
    EXPECT_TRUE(savedHistory().isEmpty());
}

TEST_F(QueryHomeTest, ClearingAsksFirstAndWritesAnEmptyList) {
    app->historyOfQuery = kHistory;
    auto home = openHome();
    tapButton("dustbinButton");
    EXPECT_EQ(driver().lastAlert().text, "清空查询历史？");
    ASSERT_TRUE(driver().tapAlertButton("否"));
    EXPECT_EQ(app->historyOfQuery.size(), 4);
    tapButton("dustbinButton");
    ASSERT_TRUE(driver().tapAlertButton("是"));
    EXPECT_TRUE(app->historyOfQuery.isEmpty());
    EXPECT_EQ(DocumentStore::instance().readPropertyList(LocalFiles::cityFileName(LocalFiles::kHistoryQuery, "0571")).status,
              DocumentStore::ReadStatus::Ok);
    EXPECT_TRUE(savedHistory().isEmpty());
    // Clearing redraws the table at once, with no rows left.
    EXPECT_EQ(home->queryHistoryTable->numberOfRowsInSection(0), 0);
}

TEST_F(QueryHomeTest, TheNearestStopsAreAskedInDeviceCoordinatesAndOpenTheNearestStop) {
    auto home = openHome();
    // With no position yet, the search stops at a toast and sends no request to the simulator.
    home->searchNearStationsAction();
    EXPECT_EQ(lastToast(), "未能获取到您的位置，无法感知最近站点");
    EXPECT_EQ(requests(CommandType::kNearbySearch), 0);

    locate();   // at 杭州大厦
    tapButton("nearStationButton");
    // The indicator animates and the HUD shows while the request is in flight.
    EXPECT_TRUE(home->xinhaoImageView->isAnimating());
    EXPECT_EQ(ProgressHUD::status(), "数据加载中,请稍候...");
    settle(home.data());
    ASSERT_EQ(requests(CommandType::kNearbySearch), 1);
    SearchPoiParam sent;
    for (const BusServer::Request& r : bus->requests())
        if (r.cmdType == CommandType::kNearbySearch) sent = SearchPoiParam::deserialize(r.payload);
    // The position was reported in map coordinates, yet the request carries the device values of
    // kDeviceLat and kDeviceLng with six decimals. The radius, "3000", is sent as a string.
    EXPECT_EQ(sent.lat, "30.274500");   // device coordinates, not the map's
    EXPECT_EQ(sent.lng, "120.160500");
    EXPECT_EQ(sent.citycode, "0571");
    EXPECT_EQ(sent.radius, "3000");
    EXPECT_EQ(sent.searchtype, "公交站");
    EXPECT_FALSE(home->xinhaoImageView->isAnimating());   // (the indicator now is the stop screen's)

    auto* stop = qobject_cast<StationResultViewController*>(driver().topScreen());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->busLineQueryParam.stationName, "杭州大厦");
    // Stops come nearest first: 杭州大厦 itself, then 武林广场 and 西湖文化广场.
    ASSERT_GE(stop->nearStations.size(), 3);
    EXPECT_EQ(stop->nearStations[0].name, "杭州大厦");
    EXPECT_EQ(stop->nearStations[1].name, "武林广场");   // 500 m, then 西湖文化广场 at 580 m
    EXPECT_EQ(stop->nearStations[2].name, "西湖文化广场");
    settle(stop);
}

TEST_F(QueryHomeTest, NearestStopsFailuresAndEmptyAnswersSayWhy) {
    auto home = openHome();
    // Far from every demo stop.
    locateAt(mapOf(31.5, 121.9));
    tapButton("nearStationButton");
    settle(home.data());
    EXPECT_EQ(lastToast(), "没有搜索到附近的站点");
    EXPECT_EQ(driver().topScreen(), home.data());

    locate();
    // A server status of 500 gives the read-failure toast for 3 seconds, and the HUD is hidden
    // again.
    bus->setFault(CommandType::kNearbySearch, statusFault(500));
    tapButton("nearStationButton");
    settle(home.data());
    EXPECT_EQ(lastToast(), "数据读取失败,请稍候再试...");
    EXPECT_EQ(UIRecorder::last("toast").seconds, 3.0);
    EXPECT_FALSE(ProgressHUD::isShown());
    EXPECT_EQ(driver().topScreen(), home.data());
}

TEST_F(QueryHomeTest, TheTopUpEntryNeedsBluetoothAndOnlyShowsWhereOffered) {
    auto home = openHome();
    EXPECT_FALSE(home->chargeButton->isVisible());   // Hangzhou has no bracelet top-up
    // The home is rebuilt from the root so that it reads the changed city code 0791 when it is
    // created.
    nav->popToRootViewControllerAnimated(false);
    driver().settle();
    app->currentCity.insert("citycode", "0791");
    home = openHome();
    ASSERT_TRUE(home->chargeButton->isVisible());
    // With Bluetooth off the entry stops at a toast. Once it is on, the top-up screen opens with
    // the bottom bar hidden.
    BluetoothDiscovery::setBluetoothState(BluetoothDiscovery::PoweredOff);
    tapButton("chargeButton");
    EXPECT_EQ(lastToast(), "请先打开蓝牙功能");
    EXPECT_TRUE(opened.isEmpty());
    BluetoothDiscovery::setBluetoothState(BluetoothDiscovery::PoweredOn);
    tapButton("chargeButton");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0]->objectName(), "LaKaLaViewController");
    EXPECT_TRUE(opened[0]->hidesBottomBarWhenPushed());
}

}  // namespace
