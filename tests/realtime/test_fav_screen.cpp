// The favourites tab against the in-process simulator in virtual time: followed lines with
// their nearest and next bus, the switch that leaves a line out, the refresh while the tab is
// shown, moving and deleting rows read back from the files, a followed journey opening its
// plans, and adding a line through the search and the line screen.
#include "live_fixture.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITabBarController.h"
#include "protocol/CommandTypes.h"
#include "realtime/FavViewController.h"
#include "realtime/LineFavViewCell.h"
#include "realtime/RealtimeScreens.h"
#include "realtime/RealtimeViewController.h"
#include "realtime/RouteFavourites.h"
#include "realtime/TranFavViewCell.h"
#include "shell/LocalFiles.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

// Builds a followed-line entry through RouteFavourites::entry, with the fixed ends "起" and "终";
// the first row's info text "B1路 | 起→终" comes from these. Route and stop are converted from UTF-8
// because they are Chinese literals.
QVariantMap line(const char* route, const char* direction, const char* stop) {
    return RouteFavourites::entry(QString::fromUtf8(route), direction, QString::fromUtf8(stop), "起", "终");
}

// A followed journey with names only; the lat and lng of both ends are left as empty strings.
QVariantMap journey(const char* from, const char* to) {
    return {{"from", QVariantMap{{"name", QString::fromUtf8(from)}, {"lat", ""}, {"lng", ""}}},
            {"to", QVariantMap{{"name", QString::fromUtf8(to)}, {"lat", ""}, {"lng", ""}}}};
}

// Collects one string field from each map in the list, in order; an entry without the key gives an
// empty string, so a wrong key still yields a list of the right length.
QStringList names(const QVariantList& list, const char* key) {
    QStringList out;
    for (const QVariant& v : list) out << v.toMap().value(key).toString();
    return out;
}

// Each test starts with three followed lines (B1路 at 新塘, 27路 at 武林广场, 7路 at 解放路) and three
// journeys, both in memory and in the current city's files. Row indices in the tests refer to this
// order.
class FavTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        app->routeFav = {line("B1路", "0", "新塘"), line("27路", "0", "武林广场"), line("7路", "0", "解放路")};
        // The list is written to the city's file as well, so tests that read the files back start
        // from the same content as app->routeFav.
        LocalFiles::saveCityList(*app, LocalFiles::kFavRoute, app->routeFav);
        app->tranFav = {journey("火车东站", "浙大紫金港"), journey("城站火车站", "古荡"), journey("古荡", "龙翔桥")};
        LocalFiles::saveCityList(*app, LocalFiles::kFavTran, app->tranFav);
    }

    // The favourites tab and a second tab in a tab bar, the favourites shown.
    QPointer<FavViewController> openTab() {
        auto* fav = new FavViewController();
        // The second tab, a plain screen, lets a test take the favourites out of view and bring
        // them back, which starts and stops the refresh.
        tabs = new UITabBarController();
        tabs->setViewControllers({new UINavigationController(fav), new UINavigationController(new StandInScreen("query"))});
        app->window->setRootViewController(tabs);
        app->window->makeKeyAndVisible();
        tabs->setSelectedIndex(0);
        QPointer<FavViewController> f(fav);
        // Waits for the request sent on first showing, so counts of kLineRealtime requests start
        // at one.
        settle(f.data());
        return f;
    }
    LineFavViewCell* lineCell(FavViewController* f, int row) {
        // Null when section 0 has no cell at that row, or when the cell there is not a
        // LineFavViewCell.
        return qobject_cast<LineFavViewCell*>(f->routeTableView->cellForRowAtIndexPath({0, row}));
    }
    [[nodiscard]] QStringList askedLines() const {
        // Walks the recorded requests from the newest back and decodes the route numbers of the
        // latest line-realtime request; this gives the lines the screen asked for last. An empty
        // list means none was sent.
        for (auto it = bus->requests().crbegin(); it != bus->requests().crend(); ++it)
            if (it->cmdType == CommandType::kLineRealtime) {
                QStringList out;
                for (const auto& d : BusLineDirectionVector::deserialize(it->payload).busLineDirections) out << d.routeNumber;
                return out;
            }
        return {};
    }
    QPointer<UITabBarController> tabs;
};

TEST_F(FavTest, FollowedLinesShowTheirNearestAndNextBus) {
    auto f = openTab();
    EXPECT_EQ(f->title(), "关注");
    ASSERT_EQ(f->routeTableView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(askedLines(), QStringList({"B1路", "27路", "7路"}));
    // The simulated buses move, so the stop count cannot be fixed; each row must show either a
    // count of stops or the no-information text.
    const QRegularExpression near("^最近公交:(\\d+站|暂无信息)$");
    for (int row = 0; row < 3; ++row) {
        LineFavViewCell* cell = lineCell(f, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(near.match(cell->nearLabel->text()).hasMatch()) << cell->nearLabel->text().toStdString();
        EXPECT_TRUE(cell->switchButton->isOn());
    }
    EXPECT_EQ(lineCell(f, 0)->stationLabel->text(), "新塘");
    EXPECT_EQ(lineCell(f, 0)->lineFavInfoLabel->text(), "B1路 | 起→终");
    // The segment switch shows the journeys.
    ASSERT_TRUE(driver().tap("segment1"));
    EXPECT_TRUE(f->transTableView->isVisible());
    EXPECT_FALSE(f->routeTableView->isVisible());
    auto* j = qobject_cast<TranFavViewCell*>(f->transTableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->fromTextLabel->text(), "火车东站");
    EXPECT_EQ(j->toTextLabel->text(), "浙大紫金港");
}

TEST_F(FavTest, ALongRowEndsInAnEllipsisInsideTheRow) {
    // A stop and ends far longer than a row is wide, put first so that it takes row 0.
    app->routeFav.prepend(RouteFavourites::entry("B1路", "0", "火车东站东广场公交枢纽站", "火车东站东广场公交枢纽站",
                                                 "武林广场北口公交枢纽站"));
    LocalFiles::saveCityList(*app, LocalFiles::kFavRoute, app->routeFav);
    auto f = openTab();
    LineFavViewCell* cell = lineCell(f, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->lineFavInfoLabel->text(), "B1路 | 火车东站东广场公交枢纽站→武林广场北口公交枢纽站");
    for (QLabel* l : std::initializer_list<QLabel*>{cell->stationLabel, cell->lineFavInfoLabel}) {
        EXPECT_TRUE(showsWholeText(l)) << fitReport(l).toStdString();
        // The label's right edge, mapped into the cell, must not pass the switch's left edge.
        EXPECT_LE(l->mapTo(cell, QPoint(l->width(), 0)).x(), cell->switchButton->mapTo(cell, QPoint()).x())
            << fitReport(l).toStdString();
    }
    // The label's text stays whole while the shown text is cut and ends in U+2026.
    EXPECT_TRUE(cell->lineFavInfoLabel->shownText().endsWith(QChar(0x2026)));
    // A row that fits is shown whole.
    EXPECT_EQ(lineCell(f, 1)->lineFavInfoLabel->shownText(), "B1路 | 起→终");
}

// Every row's texts can be read, with the switches at the rows' right end and, while editing,
// with the move-up, delete and reorder controls beside them; no switch is titled in English.
TEST_F(FavTest, TheSwitchesLineUpAndNoControlCoversARowsTexts) {
    auto f = openTab();
    // Turning the switch off clears that row's next-bus text, so the rows below have texts of a
    // different width.
    ASSERT_TRUE(driver().tap("switchButton"));   // the first row's: its next bus goes blank
    settle(f.data());
    ASSERT_EQ(f->routeTableView->numberOfRowsInSection(0), 3);
    QList<int> switchesAt;
    for (int row = 0; row < 3; ++row) {
        LineFavViewCell* cell = lineCell(f, row);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->switchButton->isVisibleTo(cell)) << row;
        switchesAt << cell->switchButton->mapTo(f->routeTableView, QPoint(0, 0)).x();
        EXPECT_EQ(textLayoutFaults(cell).join(u'\n').toStdString(), "") << row;
    }
    // Rows with texts of different widths beside the switches.
    EXPECT_TRUE(lineCell(f, 0)->nextLabel->text().isEmpty());
    EXPECT_TRUE(lineCell(f, 1)->nextLabel->text().startsWith("下一公交:"));
    // All three switches share the first one's x position, whatever the width of the texts beside
    // them.
    EXPECT_EQ(switchesAt, QList<int>(3, switchesAt.first()));
    EXPECT_FALSE(lineCell(f, 0)->switchButton->isOn());
    EXPECT_TRUE(lineCell(f, 1)->switchButton->isOn());
    for (const char* english : {"On", "Off"}) EXPECT_FALSE(driver().visibleTexts().contains(english)) << english;

    ASSERT_TRUE(driver().tap("editButton"));
    for (int row = 0; row < 3; ++row) {
        LineFavViewCell* cell = lineCell(f, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->isShowingDeleteButton()) << row;
        // Row 0 cannot move higher, so only the rows below it offer the move-up button.
        EXPECT_EQ(cell->moveUpButton->isVisibleTo(cell), row > 0) << row;
        EXPECT_EQ(textLayoutFaults(cell).join(u'\n').toStdString(), "") << row;
    }
    ASSERT_TRUE(driver().tap("segment1"));
    for (int row = 0; row < 3; ++row) {
        auto* cell = qobject_cast<TranFavViewCell*>(f->transTableView->cellForRowAtIndexPath({0, row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->isShowingDeleteButton()) << row;
        EXPECT_EQ(textLayoutFaults(cell).join(u'\n').toStdString(), "") << row;
    }
}

TEST_F(FavTest, TheRefreshRunsWhileTheTabIsShownAndTheSwitchLeavesALineOut) {
    auto f = openTab();
    // The fixture sets rate to 10, so each ten seconds of virtual time sends one more request: 1
    // on showing, plus 2 after two advances, gives 3.
    EXPECT_EQ(requests(CommandType::kLineRealtime), 1);
    advance(f.data(), 10);
    advance(f.data(), 10);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 3);
    ASSERT_TRUE(driver().tap("switchButton"));   // the first row's
    settle(f.data());
    // Turning a line off asks again at once rather than waiting for the next tick.
    EXPECT_EQ(requests(CommandType::kLineRealtime), 4);   // at once
    EXPECT_EQ(askedLines(), QStringList({"27路", "7路"}));
    EXPECT_FALSE(lineCell(f, 0)->switchButton->isOn());
    EXPECT_EQ(lineCell(f, 0)->nearLabel->text(), "暂无信息");
    tabs->setSelectedIndex(1);
    driver().settle();
    // Leaving the tab stops the timer, so forty seconds in the other tab add no request.
    EXPECT_TRUE(f->timer.isNull());
    advance(f.data(), 40);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 4);
    tabs->setSelectedIndex(0);
    settle(f.data());
    // Coming back asks at once and restarts the timer, which sends the sixth request ten seconds
    // later.
    EXPECT_EQ(requests(CommandType::kLineRealtime), 5);   // again on return, still without B1路
    EXPECT_EQ(askedLines(), QStringList({"27路", "7路"}));
    advance(f.data(), 10);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 6);
}

TEST_F(FavTest, ManualRefreshAsksOnceOnEachShowing) {
    // A rate of zero creates no timer, so only the request sent on showing is made.
    app->rate = 0;
    auto f = openTab();
    EXPECT_TRUE(f->timer.isNull());
    advance(f.data(), 60);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 1);
}

TEST_F(FavTest, AFailedRefreshChangesNothingOnScreen) {
    auto f = openTab();
    const QString shown = lineCell(f, 1)->nearLabel->text();
    // The next timed refresh is answered with status 500; the row keeps its earlier text and no
    // toast appears.
    bus->setFault(CommandType::kLineRealtime, statusFault(500));
    advance(f.data(), 10);
    EXPECT_EQ(lineCell(f, 1)->nearLabel->text(), shown);
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(FavTest, MovingAndDeletingRowsRewriteTheFiles) {
    auto f = openTab();
    // Moving the first row to the third place moves it, the others move up.
    f->moveRowAtIndexPath(f->routeTableView, {0, 0}, {0, 2});
    EXPECT_EQ(names(LocalFiles::loadList(LocalFiles::cityFileName(LocalFiles::kFavRoute, "0571")), "routenumber"),
              QStringList({"27路", "7路", "B1路"}));
    // The edit button shows the move-up buttons; one tap moves a row up by one.
    ASSERT_TRUE(driver().tap("editButton"));
    EXPECT_EQ(f->navigationItem()->rightBarButtonItem().title, "完成");
    auto* cell = lineCell(f, 2);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->moveUpButton->isVisible());
    // B1路 in row 2 moves up one: 27路, B1路, 7路. Deleting row 0 then leaves B1路, 7路 in both memory
    // and file.
    cell->moveUpButton->click();
    EXPECT_EQ(names(app->routeFav, "routenumber"), QStringList({"27路", "B1路", "7路"}));
    ASSERT_TRUE(driver().deleteRow({0, 0}, f->routeTableView));
    EXPECT_EQ(lastToast(), "取消关注成功");
    EXPECT_EQ(names(LocalFiles::loadList(LocalFiles::cityFileName(LocalFiles::kFavRoute, "0571")), "routenumber"),
              QStringList({"B1路", "7路"}));
    settle(f.data());
    // The next request asks only for the lines that are left.
    EXPECT_EQ(askedLines(), QStringList({"B1路", "7路"}));

    ASSERT_TRUE(driver().tap("segment1"));
    // The journeys go 城站火车站, 古荡, 火车东站; deleting row 0 leaves 古荡, 火车东站.
    f->moveRowAtIndexPath(f->transTableView, {0, 0}, {0, 2});
    ASSERT_TRUE(driver().deleteRow({0, 0}, f->transTableView));
    QStringList from;
    for (const QVariant& v : LocalFiles::loadList(LocalFiles::cityFileName(LocalFiles::kFavTran, "0571")))
        from << v.toMap().value("from").toMap().value("name").toString();
    EXPECT_EQ(from, QStringList({"古荡", "火车东站"}));
}

TEST_F(FavTest, AFollowedLineOpensItsLineScreenByNameAtItsStop) {
    QPointer<BaseUIViewController> line;
    ScreenFactory::registerScreen("RealtimeViewController", [&line] {
        auto* s = new StandInScreen("line");
        line = s;
        return s;
    });
    auto f = openTab();
    // Row 1 is 27路 followed at 武林广场; its direction object and the selected stop must carry that
    // route, direction and stop.
    ASSERT_TRUE(driver().tapRow({0, 1}, f->routeTableView));
    ASSERT_TRUE(line);
    EXPECT_EQ(driver().topScreen(), line.data());
    const auto direction = line->intent.value("busLineDirectionObj").value<BusLineDirectionObj>();
    EXPECT_EQ(direction.routeNumber, "27路");
    EXPECT_EQ(direction.upperOrDown, "0");
    EXPECT_EQ(direction.stationName, "武林广场");
    EXPECT_TRUE(direction.readAllStation);
    EXPECT_EQ(line->intent.value("selectedStationName").toString(), "武林广场");
    EXPECT_TRUE(line->hidesBottomBarWhenPushed());
}

TEST_F(FavTest, AFollowedJourneyOpensItsPlans) {
    QPointer<BaseUIViewController> plans;
    ScreenFactory::registerScreen("ZhanZhanResultViewController", [&plans] {
        auto* s = new StandInScreen("plans");
        plans = s;
        return s;
    });
    auto f = openTab();
    ASSERT_TRUE(driver().tap("segment1"));
    // Row 1 is 城站火车站 to 古荡; the end point is also stored on the application.
    ASSERT_TRUE(driver().tapRow({0, 1}, f->transTableView));
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->intent.value("startPoint").toMap().value("name").toString(), "城站火车站");
    EXPECT_EQ(plans->intent.value("endPoint").toMap().value("name").toString(), "古荡");
    EXPECT_EQ(app->endPoint.value("name").toString(), "古荡");
    // A journey from the device's own position needs that position.
    app->tranFav.prepend(journey("我的位置", "古荡"));
    f->transTableView->reloadData();
    driver().tap("tab0");
    // Pops the plans screen so the favourites are on top again before the second tap.
    f->navigationController()->popToRootViewControllerAnimated(false);
    driver().settle();
    // Cleared so that a screen created by the next tap would show up as non-null.
    plans.clear();
    ASSERT_TRUE(driver().tapRow({0, 0}, f->transTableView));
    EXPECT_TRUE(plans.isNull());
    EXPECT_EQ(lastToast(), "未能获取到您的位置，可能您不允许获取位置");
}

// The search screen as the favourites tab uses it: a chosen line opens its line screen.
class StandInSearch : public StandInScreen {
public:
    StandInSearch() : StandInScreen("search") {}
    // Does what a chosen line does in the search screen: it pushes a real line screen for the
    // route in direction 0, reading all stations.
    void choose(const QString& route) {
        auto* screen = new RealtimeViewController();
        screen->busLineDirectionObj.routeNumber = route;
        screen->busLineDirectionObj.upperOrDown = "0";
        screen->busLineDirectionObj.readAllStation = true;
        navigationController()->pushViewController(screen, false);
    }
};

TEST_F(FavTest, AddingALineEndsOnTheTabWithTheNewRowAndTheFlagCleared) {
    QPointer<StandInSearch> search;
    ScreenFactory::registerScreen("CommonQueryViewController", [&search] {
        search = new StandInSearch();
        return search.data();
    });
    auto f = openTab();
    // The add button opens the search with searchType 1 and sets isAddFav until a stop is chosen.
    ASSERT_TRUE(driver().tap("addFavButton"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(app->isAddFav);
    EXPECT_EQ(search->intent.value("searchType").toLongLong(), 1);
    search->choose("27路");
    auto* lineScreen = qobject_cast<RealtimeViewController*>(driver().topScreen());
    ASSERT_NE(lineScreen, nullptr);
    // Waits for the line screen's station list before tapping a stop in it.
    ASSERT_TRUE(settle(lineScreen));
    ASSERT_TRUE(driver().tapRow({0, 4}, lineScreen->stationsTable));   // 黄龙体育中心
    driver().settle();
    // Choosing a stop clears the flag, returns to the favourites tab, adds a fourth row and file
    // entry, and the next request asks for four lines.
    EXPECT_FALSE(app->isAddFav);
    EXPECT_EQ(driver().topScreen(), f.data());
    settle(f.data());
    ASSERT_EQ(f->routeTableView->numberOfRowsInSection(0), 4);
    EXPECT_EQ(lineCell(f, 3)->stationLabel->text(), "黄龙体育中心");
    EXPECT_EQ(askedLines().size(), 4);
    EXPECT_EQ(LocalFiles::loadList(LocalFiles::cityFileName(LocalFiles::kFavRoute, "0571")).size(), 4);
}

}  // namespace
