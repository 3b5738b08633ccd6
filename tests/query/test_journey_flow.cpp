// The journeys and favourites through the real screens: the query home's query opening the
// plans of the simulator's planner, and adding a followed line from the favourites tab
// through the search screen and the line screen.
#include "plan_fixture.h"
#include "query_fixture.h"

#include "platform/ui/UIButton.h"
#include "query/CommonQueryViewController.h"
#include "query/QueryViewController.h"
#include "query/ZhanZhanResultViewController.h"
#include "realtime/FavViewController.h"
#include "realtime/LineFavViewCell.h"
#include "realtime/RealtimeScreens.h"
#include "realtime/RealtimeViewController.h"
#include "shell/LocalFiles.h"
#include "sim/lib/JourneyPlanner.h"

#include <QLabel>

namespace {

// Runs the query screens inside the tab layout with the planner answering, so a query goes from
// the real home screen to the real plan list, and a followed line goes from the favourites tab
// through the search and line screens.
class JourneyFlowTest : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        // Loaded once for the whole run and shared, as in the plan fixture.
        static const auto network = std::make_shared<const sim::TransitNetwork>(sim::TransitNetwork::load().value());
        JourneyHandlers::registerJourneyHandler(*bus, std::make_shared<const sim::JourneyPlanner>(network));
        QueryScreens::registerScreens();   // the real plan list instead of the fixture's stand-in
        RealtimeScreens::registerScreens();
        ScreenFactory::registerScreen("RealtimeMapViewController", [] { return new StandInScreen("map"); });
    }
    // The four tabs as the launch screen builds them, on the one given.
    UITabBarController* openTabs(int selected) {
        auto* tabs = new UITabBarController();
        QList<UIViewController*> stacks;
        for (const char* name : {"favorites", "query", "nearbyMap", "more"}) {
            UIViewController* root = QLatin1String(name) == QLatin1String("nearbyMap") || QLatin1String(name) == QLatin1String("more")
                                         ? new StandInScreen(QLatin1String(name))
                                         : ScreenFactory::make(QLatin1String(name));
            stacks << new UINavigationController(root);
        }
        tabs->setViewControllers(stacks);
        app->window->setRootViewController(tabs);
        app->window->makeKeyAndVisible();
        // Index 0 is the favourites tab, 1 the query tab.
        tabs->setSelectedIndex(selected);
        driver().settle();
        return tabs;
    }
};

TEST_F(JourneyFlowTest, TheQueryHomeOpensThePlansOfItsTwoPoints) {
    openTabs(1);
    auto* home = qobject_cast<QueryViewController*>(driver().topScreen());
    ASSERT_NE(home, nullptr);
    home->startParam = point("火车东站");
    home->endParam = point("浙大紫金港");
    // With both points set the query pushes the plan list, which then asks the planner; the direct
    // 夜1路 plan comes first.
    home->changeQueryAction();
    driver().settle();
    auto* plans = qobject_cast<ZhanZhanResultViewController*>(driver().topScreen());
    ASSERT_NE(plans, nullptr);
    ASSERT_TRUE(settle(plans));
    ASSERT_FALSE(plans->dataArray.isEmpty());
    EXPECT_EQ(plans->dataArray.first().toMap().value("zd_route").toString(), "夜1路");
    EXPECT_EQ(plans->startPointNameLabel->text(), "火车东站");
    // A query made from the home screen is saved to the history.
    EXPECT_TRUE(plans->needSaveHistory);
}

TEST_F(JourneyFlowTest, AddingALineEndsOnTheFavouritesTabWithTheNewRowAndTheFlagCleared) {
    openTabs(0);
    auto* fav = qobject_cast<FavViewController*>(driver().topScreen());
    ASSERT_NE(fav, nullptr);
    ASSERT_TRUE(driver().tap("addFavButton"));
    auto* search = qobject_cast<CommonQueryViewController*>(driver().topScreen());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->searchType, 1);   // lines only
    // The search is opened in add mode: isAddFav stays set until a stop is picked.
    EXPECT_TRUE(app->isAddFav);
    ASSERT_TRUE(driver().type("searchBar", "27"));
    // Moves virtual time past the typing pause so the line search goes out, then waits for the
    // place searches to end.
    RunLoop::advance(CommonQueryViewController::kTypingPause);
    settleSearch();
    ASSERT_GT(search->searchResultTableView->numberOfRowsInSection(0), 0);
    ASSERT_TRUE(driver().tapRow({0, 0}, search->searchResultTableView));
    auto* line = qobject_cast<RealtimeViewController*>(driver().topScreen());
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(settle(line));
    // indexOf gives -1 when the stop is missing, which the next check turns into a failure.
    const int stop = static_cast<int>(line->names().indexOf("黄龙体育中心"));
    ASSERT_GE(stop, 0);
    // Picking a stop in add mode completes the add: the flag is cleared and the stack returns to
    // the favourites screen.
    ASSERT_TRUE(driver().tapRow({0, stop}, line->stationsTable));
    driver().settle();
    EXPECT_FALSE(app->isAddFav);
    ASSERT_EQ(driver().topScreen(), fav);
    settle(fav);
    ASSERT_EQ(fav->routeTableView->numberOfRowsInSection(0), 1);
    auto* cell = qobject_cast<LineFavViewCell*>(fav->routeTableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->stationLabel->text(), "黄龙体育中心");
    EXPECT_TRUE(cell->nearLabel->text().startsWith("最近公交:"));
    // The new line is also written to Hangzhou's followed-lines file, one entry for 27路.
    const QVariantList stored = LocalFiles::loadList(LocalFiles::cityFileName(LocalFiles::kFavRoute, "0571"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toMap().value("routenumber").toString(), "27路");
}

}  // namespace
