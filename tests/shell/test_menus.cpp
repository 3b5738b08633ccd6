// About, terms and the interface-test page.
#include "news_fixture.h"

#include "platform/ui/Toast.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UITableViewCell.h"
#include "shell/menus/AboutUSViewController.h"
#include "shell/menus/DebugViewController.h"
#include "shell/menus/LawServiceViewController.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebViewController.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Fixture for the About, terms and test-page screens. Each helper works on the navigation stack of
// whichever tab the main tab bar has selected, so `startOn()` must have built the tab bar first.
class MenusTest : public NewsFixture {
protected:
    UINavigationController* tabStack() const {
        // `qobject_cast` yields null when the selected tab is not a navigation controller. Every
        // helper below dereferences this result without checking it.
        return qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
    }
    template <typename T> T* push() {
        // The screen is pushed without animation and then settled, so its view and table exist
        // before the test reads them. The test keeps only a raw pointer to the screen it handed to
        // the stack.
        auto* screen = new T();
        tabStack()->pushViewController(screen, false);
        settle();
        return screen;
    }
    static QVariantMap rowTitled(const QVariantList& rows, const QString& title) {
        // This is a linear search that returns the first row whose "title" matches. When no row
        // matches it returns an empty map, and tests use that to assert that a row is absent.
        for (const QVariant& v : rows)
            if (v.toMap().value("title").toString() == title) return v.toMap();
        return {};
    }
};

TEST_F(MenusTest, AboutShowsTheVersionAndTheCitysContactsAndActsOnThem) {
    // The city's phone and promotion entries are inserted before the About screen is pushed, so
    // its rows are built from them.
    startOn();
    app().currentCity.insert("tel", "0571-8888 6666");
    app().currentCity.insert("tuiguang", "杭州公交集团");
    auto* about = push<AboutUSViewController>();
    // There are nine rows while the microblog setting holds an address. With that setting empty
    // the row is dropped and eight remain, as the third test checks.
    ASSERT_EQ(about->aboutItems.size(), 9);
    EXPECT_EQ(about->aboutTableView->numberOfRowsInSection(0), 9);
    const QVariantMap version = about->aboutItems.first().toMap();
    EXPECT_EQ(version.value("title").toString(), "软件版本");
    EXPECT_EQ(version.value("comment").toString(),
              QStringLiteral("Trovu(v%1)").arg(BundleInfo::mainBundle().shortVersion));
    EXPECT_EQ(rowTitled(about->aboutItems, "运营推广").value("comment").toString(), "杭州公交集团");

    // Tapping the phone row does not dial. It raises an alert holding the number with its dash and
    // space removed, and only the alert's call button passes a `tel:` address to the URL opener.
    ASSERT_TRUE(driver->tapRow(IndexPath{0, 5}, about->aboutTableView));   // 客服电话
    EXPECT_TRUE(URLOpener::opened().isEmpty());   // asked first
    EXPECT_EQ(ScreenDriver::lastAlert().text, "057188886666");
    ASSERT_TRUE(driver->tapAlertButton("呼叫"));
    ASSERT_EQ(URLOpener::opened().size(), 1);
    EXPECT_EQ(URLOpener::opened().first(), QUrl("tel:057188886666"));
    // Row 4 copies the promotion text to the general pasteboard and confirms this with a toast
    // that repeats the copied text.
    ASSERT_TRUE(driver->tapRow(IndexPath{0, 4}, about->aboutTableView));   // 运营推广: copy
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "杭州公交集团");
    EXPECT_EQ(Toast::currentText(), "已复制到剪贴板：杭州公交集团");
    ASSERT_TRUE(driver->tapRow(IndexPath{0, 0}, about->aboutTableView));   // no newer version
    EXPECT_EQ(Toast::currentText(), "当前已是最新版本！");
    // The terms screen is opened by calling the action directly, not by a row. After settling, it
    // must be on top of the same tab's stack.
    about->showLawServiceAction();
    settle();
    EXPECT_NE(qobject_cast<LawServiceViewController*>(tabStack()->topViewController()), nullptr);
}

TEST_F(MenusTest, TermsFillEveryMarkWithTheCitysOrganisationAndTheAppName) {
    // Every occurrence of each mark is replaced, not just the first one; the two app-name marks
    // show this. Text without marks comes back unchanged.
    EXPECT_EQ(LawServiceViewController::fillMarks("##APPNAME##，##APPNAME##。##ORGANIZEATION##", "甲公司", "Trovu"),
              "Trovu，Trovu。甲公司");
    EXPECT_EQ(LawServiceViewController::fillMarks("没有标记", "甲公司", "Trovu"), "没有标记");
    startOn();
    app().currentCity.insert("tuiguang", "杭州公交集团");
    auto* terms = push<LawServiceViewController>();
    const QString text = terms->lawTextView->toPlainText();
    EXPECT_TRUE(text.startsWith("Trovu 使用条款"));
    EXPECT_TRUE(text.contains("由杭州公交集团运营"));
    // The pushed terms screen takes the organisation from the current city, so no mark may survive
    // in the shown text.
    EXPECT_FALSE(text.contains("##"));
    EXPECT_EQ(terms->title(), "使用条款");
}

TEST_F(MenusTest, TheMicroblogAndTestPageRowsOpenTheShippedPages) {
    startOn();
    // The expectations come from the shipped `web.json` file in the source tree, read relative to
    // the test data directory, rather than from fixed strings.
    QFile file(QStringLiteral(TROVU_TEST_DATA_DIR "/../../resources/web.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject shipped = QJsonDocument::fromJson(file.readAll()).object();
    auto* about = push<AboutUSViewController>();
    const QVariantMap weibo = rowTitled(about->aboutItems, "微博");
    EXPECT_EQ(weibo.value("target").toString(), shipped.value("microblogPage").toString());
    // This guards against the row's target and the shipped setting both being empty and matching
    // trivially.
    EXPECT_FALSE(weibo.value("target").toString().isEmpty());
    tabStack()->popViewControllerAnimated(false);
    settle();
    auto* debug = push<DebugViewController>();
    // Rows 1 to 3 of the test page map, in order, to these three settings. Row 0 is the bundled
    // page, which the last test checks.
    const char* keys[] = {"intranetTestPage", "extranetTestPage", "metroNetworkPage"};
    for (int row = 1; row <= 3; ++row) {
        ASSERT_TRUE(driver->tapRow(IndexPath{0, row}, debug->tableView));
        settle();
        auto* page = qobject_cast<WebViewController*>(tabStack()->topViewController());
        ASSERT_NE(page, nullptr) << row;
        EXPECT_EQ(page->indexUrl, shipped.value(QLatin1String(keys[row - 1])).toString()) << row;
        EXPECT_FALSE(page->indexUrl.isEmpty());
        // Each web page is popped so that the next row is tapped on the test page again.
        tabStack()->popViewControllerAnimated(false);
        settle();
    }
    // Without an address the microblog row is left out.
    const QString before = WebHostPolicy::setting("microblogPage");
    // Emptying the setting removes the microblog row from a freshly pushed About screen. The old
    // value is put back at the end so that later tests see the shipped address.
    WebHostPolicy::setSetting("microblogPage", "");
    auto* bare = push<AboutUSViewController>();
    EXPECT_TRUE(rowTitled(bare->aboutItems, "微博").isEmpty());
    EXPECT_EQ(bare->aboutItems.size(), 8);
    WebHostPolicy::setSetting("microblogPage", before);
}

TEST_F(MenusTest, TheTestPageListsFourPagesAndChecksATypedAddress) {
    startOn();
    auto* debug = push<DebugViewController>();
    ASSERT_EQ(debug->items.size(), 4);
    EXPECT_EQ(debug->tableView->numberOfRowsInSection(0), 4);
    // Only visible cells are checked, because the table can hold cells that are not shown.
    for (auto* cell : debug->tableView->findChildren<UITableViewCell*>()) {
        if (cell->isVisible()) {
            EXPECT_TRUE(cell->detailTextLabel()->text().isEmpty());
        }
    }
    // The rejected inputs are empty text, a non-http scheme, a missing scheme, and a scheme with
    // no host. Each must raise the hint toast and leave the test page on top, with nothing pushed.
    for (const char* bad : {"", "ftp://127.0.0.1/x", "www.trovu.cn", "http://"}) {
        debug->indexTextField->setText(bad);
        debug->goAction();
        EXPECT_TRUE(Toast::currentText().startsWith("请输入合法地址\n如: ")) << bad;
        EXPECT_EQ(tabStack()->topViewController(), debug);
    }
    // Surrounding spaces and an upper-case scheme are still accepted, and a web page is pushed.
    debug->indexTextField->setText("  HTTP://127.0.0.1:18093/pages/bridge.html ");
    debug->goAction();
    settle();
    EXPECT_NE(qobject_cast<WebViewController*>(tabStack()->topViewController()), nullptr);
    tabStack()->popViewControllerAnimated(false);
    settle();
    // Row 0 opens the page bundled in the Qt resources. Both the controller's `indexUrl` and the
    // address the fake web view loaded must be that `qrc:` address.
    ASSERT_TRUE(driver->tapRow(IndexPath{0, 0}, debug->tableView));   // the bundled page
    settle();
    auto* page = qobject_cast<WebViewController*>(tabStack()->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->indexUrl, "qrc:/web/1.html");
    EXPECT_EQ(FakeWebView::last()->current, QUrl("qrc:/web/1.html"));
}

}  // namespace
