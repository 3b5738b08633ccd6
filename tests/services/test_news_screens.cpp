// The news list and detail against the simulator: the rows, the progress indicator, the
// refresh, the row tap, the reload when the list shows again, and the detail's texts.
#include "shell/news_fixture.h"

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "services/news/NewsDetailViewController.h"
#include "services/news/NewsItemViewCell.h"
#include "services/news/NewsListViewController.h"
#include "services/news/NewsScreens.h"
#include "support/TextFit.h"

namespace {

// Registers the news screens after the base SetUp, so ScreenFactory::make can build the list.
class NewsScreensTest : public NewsFixture {
protected:
    void SetUp() override {
        NewsFixture::SetUp();
        NewsScreens::registerScreens();
    }
    // The navigation stack of the selected tab, where the list and detail are pushed.
    UINavigationController* tabStack() const {
        return qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
    }
    // Builds the list through ScreenFactory and pushes it without animation; it returns after one
    // settle, while the loads may still be out, so tests then wait for the indicator to go.
    NewsListViewController* openList() {
        auto* list = qobject_cast<NewsListViewController*>(ScreenFactory::make("NewsListViewController"));
        tabStack()->pushViewController(list, false);
        settle();
        return list;
    }
    // Joins type and title of visible cells only, so hidden reused cells don't count;
    // findChildren's order is not the row order, so tests use contains.
    [[nodiscard]] static QStringList rowTexts(UITableView* table) {
        QStringList out;
        for (auto* cell : table->findChildren<NewsItemViewCell*>())
            if (cell->isVisible()) out << cell->newsType->text() + cell->newsTitle->text();
        return out;
    }
};

TEST_F(NewsScreensTest, OpeningTheListReloadsBothSourcesUnderTheIndicatorAndShowsTheRows) {
    startOn();
    // Both cleared so that the requests and items counted below come only from opening the list.
    bus->clearRequests();
    app().newsOfTextNews.clear();
    NewsListViewController* list = openList();
    EXPECT_TRUE(ProgressHUD::isShown());
    EXPECT_EQ(ProgressHUD::status(), "资讯列表加载中，请稍候...");
    EXPECT_EQ(list->newsTableView->numberOfRowsInSection(0), 0);
    ASSERT_TRUE(waitFor([&] { return !ProgressHUD::isShown(); }));
    // The city and nationwide answers together make nine items.
    EXPECT_EQ(app().newsOfTextNews.size(), 9);
    EXPECT_EQ(list->newsTableView->numberOfRowsInSection(0), 9);
    const QStringList rows = rowTexts(list->newsTableView);
    EXPECT_TRUE(rows.contains("[新闻]新开通夜间公交线路N3路"));
    EXPECT_TRUE(rows.contains("[全国]全国公交出行周活动"));
    // The city first, then the nationwide server.
    QList<bool> order;
    // Records, in send order, whether each news request went to the nationwide server.
    for (const BusServer::Request& r : bus->requests())
        if (r.cmdType == CommandType::kNewsList) order << r.isNationwide();
    EXPECT_EQ(order, QList<bool>({false, true}));
}

TEST_F(NewsScreensTest, RefreshReloadsTwiceAndAFailureStillDismissesTheIndicator) {
    startOn();
    NewsListViewController* list = openList();
    ASSERT_TRUE(waitFor([&] { return !ProgressHUD::isShown(); }));
    bus->clearRequests();
    BusServer::Fault down;
    down.status = 503;
    bus->setFault(CommandType::kNewsList, down);
    bus->setFault(CommandType::kBannerList, down);
    // Two refreshes in a row, both against failing servers.
    list->rightButtonAction();
    list->rightButtonAction();
    EXPECT_TRUE(ProgressHUD::isShown());
    // Waits until every news request of both refreshes has finished, failed ones included.
    ASSERT_TRUE(waitFor([&] { return app().pendingNewsRequests() == 0; }));
    EXPECT_FALSE(ProgressHUD::isShown());
    // The failed reloads leave the table with no rows.
    EXPECT_EQ(list->newsTableView->numberOfRowsInSection(0), 0);
}

TEST_F(NewsScreensTest, ARowTapDispatchesAsTextNewsAndTheDetailShowsTheItem) {
    startOn();
    NewsListViewController* list = openList();
    ASSERT_TRUE(waitFor([&] { return !ProgressHUD::isShown(); }));
    NewsHandlers::clearClicks();
    ASSERT_TRUE(driver->tapRow(IndexPath{0, 1}, list->newsTableView));   // imgtype "2"
    settle();
    auto* detail = qobject_cast<NewsDetailViewController*>(tabStack()->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->titleLabel->text(), "新开通夜间公交线路N3路");
    EXPECT_EQ(detail->titleLabel->textFormat(), Qt::PlainText);
    EXPECT_TRUE(detail->contentTextView->toPlainText().startsWith("N3路自本月起开通"));
    EXPECT_EQ(detail->title(), "新开通夜间公交线路N3路");
    // The click is recorded after the detail opens, hence the wait.
    ASSERT_TRUE(waitFor([&] { return !NewsHandlers::clicks().isEmpty(); }));
    EXPECT_EQ(NewsHandlers::clicks().first().slot, 3);
    EXPECT_EQ(NewsHandlers::clicks().first().id, 102);
}

TEST_F(NewsScreensTest, ALongTitleIsReadWholeInTheDetailAndEndsInAnEllipsisInTheBar) {
    startOn();
    NewsListViewController* list = openList();
    ASSERT_TRUE(waitFor([&] { return !ProgressHUD::isShown(); }));
    const QString title = QStringLiteral("关于2027年元旦期间夜间公交线路N3路、N5路及旅游专线临时调整运营时间和部分站点的通告");
    // The item's title is changed in the app's data after the list loaded; the detail must show
    // the new title.
    app().newsOfTextNews[1].title = title;
    ASSERT_TRUE(driver->tapRow(IndexPath{0, 1}, list->newsTableView));
    settle();
    auto* detail = qobject_cast<NewsDetailViewController*>(tabStack()->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->titleLabel->text(), title);
    EXPECT_TRUE(showsWholeText(detail->titleLabel)) << fitReport(detail->titleLabel).toStdString();
    EXPECT_LE(detail->titleLabel->geometry().bottom(), detail->contentTextView->geometry().top());
    // The bar keeps the title's beginning and ends it in "…", the whole of it in the tool tip.
    auto* bar = tabStack()->navigationBar()->findChild<QLabel*>(QStringLiteral("navigationTitle"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(tabStack()->navigationBar()->titleText(), title);
    EXPECT_TRUE(showsWholeText(bar)) << fitReport(bar).toStdString();
    // chopped(1) drops the trailing ellipsis; what is left must be the start of the title.
    EXPECT_TRUE(title.startsWith(bar->text().chopped(1))) << bar->text().toStdString();
    EXPECT_EQ(bar->toolTip(), title);
}

TEST_F(NewsScreensTest, TheListShowsTheCurrentItemsWhenItShowsAgain) {
    startOn();
    NewsListViewController* list = openList();
    ASSERT_TRUE(waitFor([&] { return !ProgressHUD::isShown(); }));
    ASSERT_TRUE(driver->tapRow(IndexPath{0, 1}, list->newsTableView));
    settle();
    // A reload finishing while the detail covers the list does not reach it.
    app().reloadNewsForQuanGuo(true);
    ASSERT_TRUE(waitFor([&] { return app().pendingNewsRequests() == 0; }));
    // Removing an item after the reload means the row count can only match if the list reads the
    // current items when it shows again.
    app().newsOfTextNews.removeFirst();
    tabStack()->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(list->newsTableView->numberOfRowsInSection(0), app().newsOfTextNews.size());
}

// Built without the fixture's app, from an item with a marked-up title and no content.
TEST_F(NewsScreensTest, ADetailWithEmptyContentShowsTheTitleAlone) {
    NewsItemObj item;
    item.title = "<b>标题</b>";
    NewsDetailViewController detail;
    detail.setNewsItem(item);
    detail.loadViewIfNeeded();
    EXPECT_EQ(detail.titleLabel->text(), "<b>标题</b>");
    // The markup is shown as literal text, not rendered.
    EXPECT_EQ(detail.titleLabel->textFormat(), Qt::PlainText);
    EXPECT_TRUE(detail.contentTextView->toPlainText().isEmpty());
}

}  // namespace
