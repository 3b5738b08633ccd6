// The search screen against the in-process simulator and map search in virtual time: local
// matches as the user types, place pages through endless scrolling, a chosen result opening
// its screen or going back to the field that asked (with a usable position), the map button,
// and the add-favourite flag on every way out.
#include "query_fixture.h"

#include "platform/ui/UIImageView.h"
#include "platform/GPSAdjust.h"
#include "platform/ui/UIInfiniteScrolling.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISearchBar.h"
#include "protocol/SearchPoiParam.h"
#include "query/CommonQueryItemViewCell.h"
#include "query/CommonQueryViewController.h"
#include "query/QueryViewController.h"
#include "query/StationResultViewController.h"
#include "realtime/RealtimeViewController.h"

#include <QSet>

namespace {

using Kind = CommonQueryViewController::Item::Kind;

class SearchScreenTest : public QueryTest {
protected:
    // The three mode fields are set before show(), so the screen appears already in the asked
    // mode. The returned QPointer turns null once the navigation stack deletes the screen, which
    // later tests check with isNull().
    QPointer<CommonQueryViewController> openSearch(qint64 searchType = 0, qint64 goToType = 0, qint64 tag = 0) {
        auto* s = new CommonQueryViewController();
        s->searchType = searchType;
        s->goToType = goToType;
        s->startEndTag = tag;
        QPointer<CommonQueryViewController> p(s);
        show(s);
        return p;
    }
    // Types into the search bar (replacing its text) and lets the pause pass.
    void type(const QString& text, bool pause = true) {
        // ASSERT_TRUE in this void helper ends only the helper, not the calling test, so a failed
        // type shows up as a failure here and the caller goes on.
        ASSERT_TRUE(driver().type("searchBar", text));
        // Without the pause no virtual time passes and no place request goes out, which lets a
        // test model quick typing as several calls in a row.
        if (!pause) return;
        RunLoop::advance(CommonQueryViewController::kTypingPause);
        // The place request made at the pause is answered only when the search settles, so the
        // rows are read after the reply has been merged.
        settleSearch();
    }
    // "L:name" for a line, "S:name" for a stop, "P:name" for a place, in row order.
    QStringList rows(CommonQueryViewController* s) {
        QStringList out;
        // item.index points into the list of its own kind: routes and stations of localSearch()
        // for local rows, places() for place rows. The output therefore follows searchResult order
        // whatever the kinds.
        for (const auto& item : s->searchResult) {
            switch (item.kind) {
            // A line row carries its end stop, so the two directions of one line stay apart, for
            // example "L:B1路>武林广场" and "L:B1路>火车东站".
            case Kind::Route: out << "L:" + s->localSearch().routes()[item.index].routeNumber + ">" +
                                          s->localSearch().routes()[item.index].to; break;
            case Kind::Station: out << "S:" + s->localSearch().stations()[item.index].stationName; break;
            case Kind::Place: out << "P:" + s->places()[item.index].name; break;
            }
        }
        return out;
    }
    // Keeps only the place rows, in their order, so paging checks ignore the local matches.
    [[nodiscard]] static QStringList placesOf(const QStringList& r) { return r.filter(QRegularExpression("^P:")); }
    [[nodiscard]] static QStringList localOf(const QStringList& r) {
        QStringList l = r;
        // Drops the place rows and leaves lines and stops, so local results can be compared alone
        // in a mode that also asks places.
        l.removeIf([](const QString& x) { return x.startsWith("P:"); });
        return l;
    }
};

TEST_F(SearchScreenTest, TheSearchBarSitsInTheNavigationBarWithThePlaceholderOfItsMode) {
    // placeholders[type] is the expected text for searchType type, so the array must follow the
    // mode numbers 0 to 4 used by the loop.
    const char* placeholders[] = {"请输入线路、站点或地点", "请输入线路", "请输入站点", "请输入地点", "请输入站点或地点"};
    for (qint64 type = 0; type <= 4; ++type) {
        auto s = openSearch(type);
        ASSERT_TRUE(s->searchBar);
        EXPECT_EQ(s->searchBar->placeholderText(), QString::fromUtf8(placeholders[type]));
        // isAncestorOf shows the search bar is embedded in the navigation bar's widget tree, not
        // in the screen's own view.
        EXPECT_TRUE(nav->navigationBar()->isAncestorOf(s->searchBar));
        EXPECT_TRUE(s->searchBar->isVisible());
        EXPECT_EQ(s->navigationItem()->rightBarButtonItem().imageName, "icon_location");
        // Each mode is checked on a fresh screen, so the stack is popped back to its root and
        // settled before the next round.
        nav->popToRootViewControllerAnimated(false);
        driver().settle();
    }
}

TEST_F(SearchScreenTest, TypedTextsListTheMatchingLinesAndStops) {
    auto s = openSearch(2);   // stops only: no places asked
    struct Case {
        const char* text;
        QStringList expected;
    };
    // The cases cover a Chinese substring, pinyin initials in either case, surrounding spaces
    // being trimmed, empty and blank text giving no rows, and text that matches nothing.
    const Case cases[] = {
        {"火车", {"S:火车东站", "S:城站火车站"}},
        {"hcdz", {"S:火车东站"}},
        {"HCDZ", {"S:火车东站"}},
        {"  龙翔桥 ", {"S:龙翔桥"}},
        {"zd", {"S:浙大紫金港", "S:杭州大厦"}},   // "zdzjg" first, "hzds" holds it too
        {"", {}},
        {"   ", {}},
        {"无此站", {}},
    };
    for (const Case& c : cases) {
        type(QString::fromUtf8(c.text));
        EXPECT_EQ(rows(s), c.expected) << c.text;
        // The table's row count must agree with searchResult, so the list shown and the list held
        // cannot drift apart.
        EXPECT_EQ(s->searchResultTableView->numberOfRowsInSection(0), c.expected.size()) << c.text;
    }
    // Mode 2 asks for stops only, so no text, including the empty ones, may reach the map search.
    EXPECT_EQ(placeRequests(), 0);

    // Lines too: by name, pinyin initials, or an end stop; lines whose name starts with the
    // text come first.
    auto all = openSearch(1);
    // Each line appears once per direction. "火车" matches through end stops, and for "7" the 7路
    // rows come before 27路 because only 7路 starts with the text.
    const Case lines[] = {
        {"B1", {"L:B1路>武林广场", "L:B1路>火车东站"}},
        {"b1l", {"L:B1路>武林广场", "L:B1路>火车东站"}},
        {"27", {"L:27路>浙大紫金港", "L:27路>龙翔桥"}},
        {"火车", {"L:B1路>武林广场", "L:B1路>火车东站", "L:7路>龙翔桥", "L:7路>城站火车站", "L:夜1路>浙大紫金港",
                  "L:夜1路>火车东站"}},
        {"7", {"L:7路>龙翔桥", "L:7路>城站火车站", "L:27路>浙大紫金港", "L:27路>龙翔桥"}},
    };
    for (const Case& c : lines) {
        type(QString::fromUtf8(c.text));
        EXPECT_EQ(rows(all), c.expected) << c.text;
    }
}

TEST_F(SearchScreenTest, RowsShowTheirKindNameAndSecondLine) {
    auto s = openSearch(0);
    type("B1路");
    ASSERT_FALSE(s->searchResult.isEmpty());
    // Row 0 of section 0 is the first line match, B1路 towards 武林广场, as the line cases above order
    // it.
    auto* line = qobject_cast<CommonQueryItemViewCell*>(s->searchResultTableView->cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->tipsTypeImage->imageName(), "tips_route");
    EXPECT_EQ(line->displayLabel->text(), "B1路");
    EXPECT_EQ(line->addressLabel->text(), "B1路 开往 武林广场");
    // Every result row is 64 high in this layout.
    EXPECT_EQ(s->searchResultTableView->rectForRowAtIndexPath(IndexPath{0, 0}).height(), 64);
    type("龙翔桥");
    // In mode 0 places can join the list, so the stop's row is found by its label. A missing row
    // gives -1, which the ASSERT_GE below stops before the cell is used.
    const int stopRow = static_cast<int>(rows(s).indexOf("S:龙翔桥"));
    ASSERT_GE(stopRow, 0);
    auto* stop = qobject_cast<CommonQueryItemViewCell*>(s->searchResultTableView->cellForRowAtIndexPath(IndexPath{0, stopRow}));
    EXPECT_EQ(stop->tipsTypeImage->imageName(), "tips_bus");
    type("武林坊1号");
    const QStringList r = rows(s);
    const int placeRow = static_cast<int>(r.indexOf("P:武林坊1号"));
    // On failure the whole row list is printed, to show what the place search returned.
    ASSERT_GE(placeRow, 0) << r.join(',').toStdString();
    auto* place = qobject_cast<CommonQueryItemViewCell*>(s->searchResultTableView->cellForRowAtIndexPath(IndexPath{0, placeRow}));
    // A place row's second line is its address, not a line direction as for a line row.
    EXPECT_EQ(place->tipsTypeImage->imageName(), "tips_nearby");
    EXPECT_EQ(place->addressLabel->text(), "武林路1号");
}

TEST_F(SearchScreenTest, PlacesAreAskedOncePerPauseAndPageByPageWithoutDuplicates) {
    auto s = openSearch(4);
    // Quick typing: nothing is asked until the typing pauses, then once for the last text.
    type("武", false);
    type("武林", false);
    type("武", false);
    EXPECT_EQ(placeRequests(), 0);
    RunLoop::advance(CommonQueryViewController::kTypingPause);
    settleSearch();
    EXPECT_EQ(placeRequests(), 1);
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue("keywords"), "武");
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue("city"), "杭州");
    // The offset of 15 is the page size: the first page fills exactly 15 place rows below.
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue("offset"), "15");
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue("page"), "1");
    QStringList places = placesOf(rows(s));
    ASSERT_EQ(places.size(), 15);
    // Mode 4 asks for stops and places but no lines, so the local part is just the one matching
    // stop.
    EXPECT_EQ(localOf(rows(s)), QStringList{"S:武林广场"});
    EXPECT_TRUE(s->hasMorePlaces());

    // Page 2 by scrolling to the end.
    ASSERT_TRUE(driver().scrollToEnd(s->searchResultTableView));
    auto* more = UIInfiniteScrolling::of(s->searchResultTableView);
    ASSERT_NE(more, nullptr);
    settleSearch();
    EXPECT_EQ(placeRequests(), 2);
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue("page"), "2");
    // Once page 2 has been merged the loading indicator must be stopped, or it would keep spinning
    // under the rows.
    EXPECT_FALSE(more->isAnimating());
    places = placesOf(rows(s));
    EXPECT_EQ(places.size(), 30);
    // A set of the same size as the list means no place came twice across pages.
    EXPECT_EQ(QSet<QString>(places.begin(), places.end()).size(), places.size());

    // Up to the last page, then nothing more is asked.
    for (int i = 0; i < 10 && s->hasMorePlaces(); ++i) {
        ASSERT_TRUE(driver().scrollToEnd(s->searchResultTableView));
        settleSearch();
    }
    EXPECT_FALSE(s->hasMorePlaces());
    // At least three pages of 15 had come before hasMorePlaces turned false.
    EXPECT_GE(placesOf(rows(s)).size(), 45);
    const int asked = placeRequests();
    // One more scroll after the last page must ask nothing and must not start the indicator.
    ASSERT_TRUE(driver().scrollToEnd(s->searchResultTableView));
    settleSearch();
    EXPECT_EQ(placeRequests(), asked);
    EXPECT_FALSE(more->isAnimating());
    places = placesOf(rows(s));
    EXPECT_EQ(QSet<QString>(places.begin(), places.end()).size(), places.size());
}

TEST_F(SearchScreenTest, AReplyForAnEarlierTextIsDropped) {
    auto s = openSearch(4);
    // The request for this text is sent at the pause, and its reply is still pending while the
    // text changes below.
    type("武林坊1号");   // its reply is out while the text changes
    ASSERT_EQ(placeRequests(), 1);
    type("武林坊2", false);
    // The reply for "武林坊1号" is delivered here. Since the bar now holds another text, it must not
    // become rows.
    settleSearch();      // the reply of the earlier text arrives here
    EXPECT_TRUE(placesOf(rows(s)).isEmpty());
    // After the pause the new text is searched, and every place row must belong to it.
    RunLoop::advance(CommonQueryViewController::kTypingPause);
    settleSearch();
    const QStringList places = placesOf(rows(s));
    ASSERT_FALSE(places.isEmpty());
    for (const QString& p : places) EXPECT_TRUE(p.contains("武林坊2")) << p.toStdString();
}

TEST_F(SearchScreenTest, AFailedLaterPageKeepsTheEarlierPlaces) {
    auto s = openSearch(4);
    type("武");
    ASSERT_EQ(placesOf(rows(s)).size(), 15);
    // Destroying the simulated map search makes the page 2 request fail after page 1 has loaded.
    mapSearch.reset();   // the map search is gone: page 2 fails
    logLines.clear();
    ASSERT_TRUE(driver().scrollToEnd(s->searchResultTableView));
    // The bound makes a screen that never leaves its loading state fail the test rather than hang
    // it.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isLoadingPlaces(); }, 15000));
    driver().settle();
    EXPECT_EQ(placesOf(rows(s)).size(), 15);
    EXPECT_FALSE(UIInfiniteScrolling::of(s->searchResultTableView)->isAnimating());
    EXPECT_TRUE(logLines.contains(QString()));   // an empty log line, no message to the user
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(SearchScreenTest, ALongTextIsBoundedBeforeItIsSearched) {
    auto s = openSearch(0);
    type(QString(200, QChar(u'武')));
    // 200 characters are cut to kMaxTextLength both in the sent keywords and in the screen's own
    // keywords field.
    EXPECT_EQ(mapSearch->lastQuery().queryItemValue("keywords").size(), LocalSearch::kMaxTextLength);
    EXPECT_EQ(s->keywords.size(), LocalSearch::kMaxTextLength);
}

TEST_F(SearchScreenTest, AChosenLineStopOrPlaceOpensItsScreenAndJoinsTheHistory) {
    // history collects every posting of "historyObserver" and is read only at the end, after all
    // three choices.
    QVariantList& history = observe("historyObserver");
    auto s = openSearch(0);
    type("B1");
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 0}, s->searchResultTableView));
    auto* line = qobject_cast<RealtimeViewController*>(driver().topScreen());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->busLineDirectionObj.routeNumber, "B1路");
    // Row 0 is the B1路 direction towards 武林广场, which is direction "0".
    EXPECT_EQ(line->busLineDirectionObj.upperOrDown, "0");
    settle(line);
    EXPECT_TRUE(line->model().hasStations());
    // Each choice starts from the same search screen, so the stack is popped back to it between
    // choices.
    nav->popToViewController(s, false);
    driver().settle();

    type("龙翔桥");
    ASSERT_TRUE(driver().tapRow(IndexPath{0, static_cast<int>(rows(s).indexOf("S:龙翔桥"))}, s->searchResultTableView));
    auto* stop = qobject_cast<StationResultViewController*>(driver().topScreen());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->busLineQueryParam.stationName, "龙翔桥");
    EXPECT_TRUE(stop->canQueryRealtime);
    settle(stop);
    nav->popToViewController(s, false);
    driver().settle();

    type("武林坊3号");
    ASSERT_TRUE(driver().tapRow(IndexPath{0, static_cast<int>(rows(s).indexOf("P:武林坊3号"))}, s->searchResultTableView));
    // A chosen place pushes no screen here; the map is recorded as one intent with its place, and
    // positions are given with six decimals.
    ASSERT_EQ(maps.size(), 1);
    EXPECT_EQ(maps[0]->intent.value("mapType").toInt(), 2);
    EXPECT_EQ(maps[0]->intent.value("poiDict").toMap(),
              (QVariantMap{{"placename", "武林坊3号"}, {"lat", "30.270300"}, {"lng", "120.160000"}}));

    // The entries follow the order of the choices: type "1" for a line, "2" for a stop, "3" for a
    // place.
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history[0].toMap(),
              (QVariantMap{{"type", "1"}, {"routenumber", "B1路"}, {"upperordown", "0"}, {"to", "武林广场"}}));
    EXPECT_EQ(history[1].toMap(), (QVariantMap{{"type", "2"}, {"stationname", "龙翔桥"}}));
    EXPECT_EQ(history[2].toMap(),
              (QVariantMap{{"type", "3"}, {"placename", "武林坊3号"}, {"lat", "30.270300"}, {"lng", "120.160000"}}));
}

TEST_F(SearchScreenTest, AChosenStopReachesTheFromFieldWithItsPosition) {
    auto* home = new QueryViewController();
    QPointer<QueryViewController> h(home);
    show(home);
    ASSERT_TRUE(driver().tap("fromButton"));
    auto* s = qobject_cast<CommonQueryViewController*>(driver().topScreen());
    ASSERT_NE(s, nullptr);
    type("龙翔桥");
    ASSERT_TRUE(driver().tapRow(IndexPath{0, static_cast<int>(rows(s).indexOf("S:龙翔桥"))}, s->searchResultTableView));
    // Choosing a stop waits for its position to be looked up before returning, so the test spins
    // until the home screen is on top again.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return driver().topScreen() == h.data(); }));
    driver().settle();
    // Looked up by name (command 130), moved from device into map coordinates.
    SearchPoiParam asked;
    // Every request is scanned and the last nearby-search payload is kept.
    for (const BusServer::Request& r : bus->requests())
        if (r.cmdType == CommandType::kNearbySearch) asked = SearchPoiParam::deserialize(r.payload);
    EXPECT_EQ(asked.keyword, "龙翔桥");
    // An empty lat shows the stop was looked up by name only, not around a position.
    EXPECT_TRUE(asked.lat.isEmpty());
    // The expected values come from GPSAdjust on the device position. x is the longitude and y the
    // latitude, both compared as "%f" text with six decimals.
    const QPointF map = GPSAdjust::adjust(QPointF(120.1668, 30.2612));
    EXPECT_EQ(h->fromTextField->text(), "龙翔桥");
    EXPECT_EQ(h->startParam.value("lat").toString(), QString::asprintf("%f", map.y()));
    EXPECT_EQ(h->startParam.value("lng").toString(), QString::asprintf("%f", map.x()));

    // A place goes to the to field with its own position.
    ASSERT_TRUE(driver().tap("toButton"));
    s = qobject_cast<CommonQueryViewController*>(driver().topScreen());
    ASSERT_NE(s, nullptr);
    type("武林坊5号");
    ASSERT_TRUE(driver().tapRow(IndexPath{0, static_cast<int>(rows(s).indexOf("P:武林坊5号"))}, s->searchResultTableView));
    driver().settle();
    EXPECT_EQ(driver().topScreen(), h.data());
    // A place's position is passed on as it came from the map search, with no adjustment.
    EXPECT_EQ(h->endParam, (QVariantMap{{"name", "武林坊5号"}, {"lat", "30.270500"}, {"lng", "120.160000"}}));
}

TEST_F(SearchScreenTest, AStopWhosePositionIsUnknownStaysWithAMessage) {
    auto s = openSearch(4, 1, 1);
    QVariantList& posted = observe("receviceText");
    type("龙翔桥");
    // The fault is set after typing, so the local search works and only the position lookup made
    // on the tap fails.
    bus->setFault(CommandType::kNearbySearch, statusFault(500));
    ASSERT_TRUE(driver().tapRow(IndexPath{0, static_cast<int>(rows(s).indexOf("S:龙翔桥"))}, s->searchResultTableView));
    settle(s.data());
    // A failed lookup posts nothing, shows a toast and keeps the search screen on top.
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(lastToast(), "数据读取失败,请稍候再试...");
    EXPECT_EQ(driver().topScreen(), s.data());
}

TEST_F(SearchScreenTest, EveryWayOutClearsTheAddFavouriteFlag) {
    // Back.
    app->isAddFav = true;
    auto s = openSearch(1);
    ASSERT_TRUE(driver().tap("backButton"));
    driver().settle();
    EXPECT_FALSE(app->isAddFav);

    // A line opened while adding keeps the flag for the line screen; back from there and
    // back again clears it.
    app->isAddFav = true;
    s = openSearch(1);
    type("B1");
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 0}, s->searchResultTableView));
    // Opening a line does not clear the flag, so the line screen can still add it as a favourite.
    EXPECT_TRUE(app->isAddFav);
    settle(qobject_cast<RealtimeViewController*>(driver().topScreen()));
    nav->popToViewController(s, false);
    driver().settle();
    // goBackAction is called directly, the same path the back button takes.
    s->goBackAction();
    driver().settle();
    EXPECT_FALSE(app->isAddFav);

    // The screen goes without its back button (the stack is popped from elsewhere).
    app->isAddFav = true;
    s = openSearch(1);
    // Popping the stack from outside deletes the screen without its back action, and the flag must
    // still be cleared.
    nav->popToRootViewControllerAnimated(false);
    driver().settle();
    EXPECT_TRUE(s.isNull());
    EXPECT_FALSE(app->isAddFav);
}

TEST_F(SearchScreenTest, TheMapButtonReturnsTheStackToItsRootAndShowsTheMapTab) {
    auto* tabs = new UITabBarController();
    QList<UIViewController*> stacks;
    for (const char* name : {"favorites", "query", "nearbyMap", "more"})
        stacks << new UINavigationController(new StandInScreen(QLatin1String(name)));
    tabs->setViewControllers(stacks);
    app->window->setRootViewController(tabs);
    app->window->makeKeyAndVisible();
    tabs->setSelectedIndex(1);
    driver().settle();
    auto* queryStack = qobject_cast<UINavigationController*>(stacks[1]);
    // A screen is pushed between the root and the search screen, so returning to the root must pop
    // two screens.
    queryStack->pushViewController(new StandInScreen("deeper"), false);
    auto* search = new CommonQueryViewController();
    QPointer<CommonQueryViewController> s(search);
    queryStack->pushViewController(search, false);
    driver().settle();
    app->isAddFav = true;
    ASSERT_TRUE(driver().tap("mapButton"));
    driver().settle();
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // Only the root is left, and the search screen itself was deleted by the pop.
    EXPECT_EQ(queryStack->viewControllers().size(), 1);
    EXPECT_TRUE(s.isNull());
    EXPECT_FALSE(app->isAddFav);
}

TEST_F(SearchScreenTest, NewLocalListsAreSearchedAtOnce) {
    auto s = openSearch(2);
    type("新站");
    EXPECT_TRUE(rows(s).isEmpty());
    // The new stop exists only after the typed search has already found nothing.
    app->localStations.append(LocalStationObj{"0571", QStringLiteral("新站"), "xz"});
    NotificationCenter::defaultCenter().postNotificationName("localListsChanged");
    // Only a settle follows the notification, with no typing pause, so the current text must be
    // searched again at once.
    driver().settle();
    EXPECT_EQ(rows(s), QStringList{"S:新站"});
}

}  // namespace
