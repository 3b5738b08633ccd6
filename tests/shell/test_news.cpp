// News reload against the simulator (lists, sources side by side, faults, earlier cities),
// the banner views, and the tap dispatch (sign-in, click report, imgtype branches).
#include "news_fixture.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIImage.h"
#include "shell/news/BannerFlowView.h"
#include "shell/news/NewsRouting.h"
#include "shell/web/WebViewController.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace {

// Fixture for news loading and tap dispatch. Items built by `item()` carry the fixed ID 77. A tap
// goes through `actionForNews` on a one-item list, and click reports are read back from the
// simulator's handlers.
class NewsTest : public NewsFixture {
protected:
    UINavigationController* tabStack() const {
        return qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
    }
    UIViewController* top() const { return tabStack()->topViewController(); }
    // `loginflag` defaults to "0" so that a tap needs no sign-in. The sign-in test passes "1" to
    // require it.
    NewsItemObj item(const QString& imgtype, const QString& clickurl = {}, const QString& loginflag = "0") const {
        NewsItemObj n;
        n.ID = 77;
        n.imgtype = imgtype;
        n.clickurl = clickurl;
        n.loginflag = loginflag;
        return n;
    }
    // Taps item in a list of its own and settles; the item as the list holds it afterwards.
    NewsItemObj tap(NewsItemObj n, UIViewController* from = nullptr) {
        // `actionForNews` takes the list by reference and can rewrite the item, for example by
        // adding a scheme. The item is therefore read back from the list, not from `n`. With no
        // screen given, the tab's top screen is used.
        QList<NewsItemObj> list{n};
        app().actionForNews(list, 0, from ? from : top());
        settle();
        return list.first();
    }
    bool waitForClicks(qsizetype n) {
        // This polls until the server's click log holds at least `n` entries. It returns false if
        // `waitFor` gives up first.
        return waitFor([&] { return NewsHandlers::clicks().size() >= n; });
    }
};

TEST_F(NewsTest, TheCityChangeFillsEveryListByItsKind) {
    // `startOn` has already loaded the city's news. Each item lands in the list its kind selects.
    // The exception item is held on its own, and the launch advertisement goes to the splash
    // screen rather than into any list.
    startOn();
    EXPECT_EQ(ids(app().newsOfTextNews), QList<int>({101, 102, 103, 104, 105, 106, 107}));
    EXPECT_EQ(ids(app().newsOfBigBanner), QList<int>({111, 112, 113, 114, 115}));
    EXPECT_EQ(ids(app().newsOfPopWindow), QList<int>({191, 192, 193, 194, 195, 196}));
    EXPECT_EQ(ids(app().newsOfSmallBanner), QList<int>({301, 302}));
    ASSERT_TRUE(app().exceptionItem.has_value());
    EXPECT_EQ(app().exceptionItem->ID, 171);
    // The small banner's picture path is joined to the web host's base to form the absolute
    // address the simulator served.
    EXPECT_EQ(app().newsOfSmallBanner.first().imgdata, web->base() + "/img/small-a.png");
    // The launch advertisement went to the launch screen, in no list.
    ASSERT_TRUE(splash()->loadNewItem.has_value());
    EXPECT_EQ(splash()->loadNewItem->ID, 181);
}

TEST_F(NewsTest, RoutingRuleByTypeAndImgtypeFamily) {
    // A type of "launch" or "exception" overrides the imgtype, as rows 13 and 2 show. Otherwise
    // the imgtype decides. "12" and "19" go to the big banner and "93" to the pop window, while
    // "10" and the three-digit "913" fall back to text news.
    const struct {
        const char* type;
        const char* imgtype;
        NewsRouting::Destination to;
    } cases[] = {
        {"公告", "1", NewsRouting::Destination::TextNews},   {"", "12", NewsRouting::Destination::BigBanner},
        {"", "19", NewsRouting::Destination::BigBanner},     {"", "93", NewsRouting::Destination::PopWindow},
        {"", "10", NewsRouting::Destination::TextNews},      {"", "913", NewsRouting::Destination::TextNews},
        {"launch", "13", NewsRouting::Destination::Launch},  {"exception", "2", NewsRouting::Destination::Exception},
    };
    for (const auto& c : cases) {
        // Only `type` and `imgtype` are set on an otherwise default item. The streamed pair names
        // the failing case.
        NewsItemObj n;
        n.type = c.type;
        n.imgtype = c.imgtype;
        EXPECT_EQ(NewsRouting::destinationOf(n), c.to) << c.type << "/" << c.imgtype;
    }
}

TEST_F(NewsTest, BothSourcesStandSideBySideAndEachReloadReplacesOnlyItsOwn) {
    startOn();
    int loaded = 0;
    QObject probe;
    NotificationCenter::defaultCenter().addObserver(&probe, "newsLoaded", [&loaded](const Notification&) { ++loaded; });
    // Each reload sends two requests, so two reloads give four `newsLoaded` notifications. The
    // city's seven text items come first and the nationwide ones follow from index 7 onward.
    app().reloadNewsForQuanGuo(false);
    app().reloadNewsForQuanGuo(true);
    ASSERT_TRUE(waitFor([&] { return app().pendingNewsRequests() == 0; }));
    EXPECT_EQ(loaded, 4);   // one per request
    EXPECT_EQ(ids(app().newsOfTextNews), QList<int>({101, 102, 103, 104, 105, 106, 107, 201, 202}));
    EXPECT_EQ(ids(app().newsOfSmallBanner), QList<int>({301, 302, 401}));
    EXPECT_TRUE(std::all_of(app().newsOfTextNews.begin() + 7, app().newsOfTextNews.end(),
                            [](const NewsItemObj& n) { return n.isQuanGuo; }));
    // The city's reload again: the nationwide items stay, the city's are not doubled.
    app().reloadNewsForQuanGuo(false);
    // The city reload at once drops only the city's own items, so before its replies arrive just
    // the nationwide items remain. Afterwards there are 7 city items plus 2 nationwide ones, which
    // makes 9, not 16.
    EXPECT_EQ(ids(app().newsOfTextNews), QList<int>({201, 202}));
    EXPECT_EQ(ids(app().newsOfSmallBanner), QList<int>({401}));
    ASSERT_TRUE(waitFor([&] { return app().pendingNewsRequests() == 0; }));
    EXPECT_EQ(app().newsOfTextNews.size(), 9);
}

TEST_F(NewsTest, AFailedRequestStillAnnouncesNewsLoadedAndKeepsTheOtherList) {
    startOn();
    // Only the news-list command fails with status 500. `newsLoaded` still comes once per request,
    // the text list stays empty, and the small banner's two items are kept.
    BusServer::Fault status;
    status.status = 500;
    bus->setFault(CommandType::kNewsList, status);
    int loaded = 0;
    QObject probe;
    NotificationCenter::defaultCenter().addObserver(&probe, "newsLoaded", [&loaded](const Notification&) { ++loaded; });
    app().reloadNewsForQuanGuo(false);
    ASSERT_TRUE(waitFor([&] { return app().pendingNewsRequests() == 0; }));
    EXPECT_EQ(loaded, 2);
    EXPECT_TRUE(app().newsOfTextNews.isEmpty());
    EXPECT_EQ(app().newsOfSmallBanner.size(), 2);
    // A reply that does not decode is a failure too.
    BusServer::Fault cut;
    // Cutting three bytes off the reply makes it fail to decode. The earlier 500 fault is cleared
    // first, so this is the only fault in force. Two more announcements bring the count to 4.
    cut.truncateBy = 3;
    bus->clearFaults();
    bus->setFault(CommandType::kNewsList, cut);
    app().reloadNewsForQuanGuo(false);
    ASSERT_TRUE(waitFor([&] { return app().pendingNewsRequests() == 0; }));
    EXPECT_EQ(loaded, 4);
    EXPECT_TRUE(app().newsOfTextNews.isEmpty());
}

TEST_F(NewsTest, RepliesOfAnEarlierCityAreDroppedButStillAnnounced) {
    startOn();
    int loaded = 0;
    QObject probe;
    NotificationCenter::defaultCenter().addObserver(&probe, "newsLoaded", [&loaded](const Notification&) { ++loaded; });
    app().reloadNewsForQuanGuo(false);
    const QVariantMap city = app().currentCity;
    // The city code changes after the requests have gone out. Each reply is checked against the
    // current city and dropped, yet `newsLoaded` is still posted. The original city is restored at
    // the end for the fixture's teardown.
    app().currentCity.insert("citycode", "0592");   // the city changes before the replies come
    ASSERT_TRUE(waitFor([&] { return app().pendingNewsRequests() == 0; }));
    EXPECT_TRUE(app().newsOfTextNews.isEmpty());
    EXPECT_TRUE(app().newsOfSmallBanner.isEmpty());
    EXPECT_TRUE(logged("news reply of an earlier reload dropped"));
    EXPECT_EQ(loaded, 2);   // a list waiting for them stops waiting
    app().currentCity = city;
}

TEST_F(NewsTest, ABannerWithoutItsPictureShowsTheShippedPlaceholderWhole) {
    // A banner item with no image data draws the shipped placeholder. Both the point beside the
    // glyph and the centre of the 375-pixel width must show that picture's own background, not the
    // grey generic placeholder.
    EXPECT_TRUE(UIImage::exists("default_img.png"));
    BannerFlowView view;
    view.resize(375, 100);
    NewsItemObj item;
    item.title = "没有图片";
    view.setItems({item});
    const QImage shot = view.grab().toImage();
    // Beside the glyph: the picture's own light background, not the grey missing-picture box.
    EXPECT_EQ(shot.pixelColor(40, 50), QColor(0xEE, 0xF0, 0xF3));
    EXPECT_NE(shot.pixelColor(40, 50), UIImage::placeholder().toImage().pixelColor(2, 2));
    // Inside the glyph's frame, in the middle, the same background.
    EXPECT_EQ(shot.pixelColor(187, 50), QColor(0xEE, 0xF0, 0xF3));
}

TEST_F(NewsTest, SignInNeededOpensTheUserCentreAndReportsNothing) {
    // `loginflag` "1" with nobody signed in pushes the user centre and sends no click report.
    // `processEvents` lets any stray report go out before the count is compared.
    startOn();
    const qsizetype before = NewsHandlers::clicks().size();
    tap(item("3", web->base() + "/pages/bridge.html", "1"));
    EXPECT_EQ(top()->objectName(), "UserLoginViewController");
    EXPECT_EQ(top()->title(), "用户中心");
    RunLoop::processEvents();
    EXPECT_EQ(NewsHandlers::clicks().size(), before);
}

TEST_F(NewsTest, TheClickReportCarriesTheIdTheListsSlotAndGoesToTheItemsServer) {
    startOn();
    // A user is signed in so that the reports are not held back by sign-in. Each list reports with
    // its own slot number: pop window 20, text 3, big banner 2, small banner 1.
    app().user = {{"mobile", "13800000000"}};
    UIViewController* from = top();
    const struct {
        QList<NewsItemObj>* list;
        int slot;
    } lists[] = {{&app().newsOfPopWindow, 20}, {&app().newsOfTextNews, 3}, {&app().newsOfBigBanner, 2},
                 {&app().newsOfSmallBanner, 1}};
    for (const auto& l : lists) {
        NewsHandlers::clearClicks();
        (*l.list)[0].imgtype = "1";   // reported, nothing opened
        app().actionForNews(*l.list, 0, from);
        ASSERT_TRUE(waitForClicks(1));
        EXPECT_EQ(NewsHandlers::clicks().first().id, l.list->first().ID);
        EXPECT_EQ(NewsHandlers::clicks().first().slot, l.slot);
        EXPECT_FALSE(NewsHandlers::clicks().first().nationwide);
    }
    NewsHandlers::clearClicks();
    // An item flagged nationwide reports slot 5 with the nationwide flag set, whichever list it
    // came from.
    NewsItemObj nationwide = item("1");
    nationwide.isQuanGuo = true;
    tap(nationwide, from);
    ASSERT_TRUE(waitForClicks(1));
    EXPECT_EQ(NewsHandlers::clicks().first().slot, 5);
    EXPECT_TRUE(NewsHandlers::clicks().first().nationwide);
    // A row the list does not have: nothing at all.
    NewsHandlers::clearClicks();
    // Row 999 is past the end of the list. The call must send no report and must not fail.
    app().actionForNews(app().newsOfTextNews, 999, from);
    RunLoop::processEvents();
    EXPECT_TRUE(NewsHandlers::clicks().isEmpty());
}

TEST_F(NewsTest, EachImgtypeFamilyTakesItsBranch) {
    startOn();
    UIViewController* from = top();
    const QString page = web->base() + "/pages/bridge.html";
    // The activity address carries the real page, percent-encoded, in its `clickUrl` parameter.
    const QString activity = web->base() + "/act/YaoYiYaoActivity?clickUrl=" + QUrl::toPercentEncoding(page);
    const struct {
        QString imgtype;
        QString clickurl;
        QString pushed;   // class of the screen pushed ("" none)
        QString opened;   // address handed to the platform ("" none)
    } cases[] = {
        {"1", page, "", ""},  {"11", page, "", ""}, {"91", page, "", ""},
        {"2", "", "NewsDetailViewController", ""},  {"92", "", "NewsDetailViewController", ""},
        {"3", page, "WebViewController", ""},  {"13", page, "WebViewController", ""},
        {"3", "", "", ""},
        {"4", "0591-8765 4321", "", "tel:059187654321"}, {"94", "96777", "", "tel:96777"},
        {"4", "", "", ""},
        {"5", activity, "WebViewController", ""},  {"95", page, "", ""},
        {"5", web->base() + "/x?YaoYiYaoActivity=1&clickUrl=" + QUrl::toPercentEncoding(page), "", ""},
        {"6", page, "", ""},
    };
    for (const auto& c : cases) {
        URLOpener::clear();
        // Every case starts from the same screen with an empty URL-opener log, so one case's push
        // or call cannot leak into the next.
        tabStack()->popToViewController(from, false);
        settle();
        tap(item(c.imgtype, c.clickurl), from);
        if (!c.opened.isEmpty()) {   // a call is asked for first
            EXPECT_TRUE(URLOpener::opened().isEmpty()) << c.imgtype.toStdString();
            EXPECT_TRUE(driver->tapAlertButton("呼叫")) << c.imgtype.toStdString();
        }
        const QString pushed = top() == from ? QString() : QString::fromLatin1(top()->metaObject()->className());
        const QString shownName = top() == from ? QString() : top()->objectName();
        // The expected name may match either the pushed screen's C++ class or its `objectName`.
        // `shownName` is read from the object itself.
        EXPECT_TRUE(pushed == c.pushed || shownName == c.pushed) << c.imgtype.toStdString() << " " << c.clickurl.toStdString();
        EXPECT_EQ(URLOpener::opened().isEmpty() ? QString() : URLOpener::opened().first().toString(), c.opened)
            << c.imgtype.toStdString();
    }
}

TEST_F(NewsTest, AWebTargetWithoutSchemeGetsOneAndTheStoredItemKeepsIt) {
    startOn();
    const QString bare = QStringLiteral("127.0.0.1:%1/pages/second.html").arg(web->port());
    const NewsItemObj after = tap(item("3", bare));
    EXPECT_EQ(after.clickurl, "http://" + bare);
    auto* page = qobject_cast<WebViewController*>(top());
    ASSERT_NE(page, nullptr);
    settle();
    EXPECT_EQ(page->indexUrl, "http://" + bare);
    // A scheme in capitals is left as it is.
    tabStack()->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(tap(item("3", "HTTP://127.0.0.1/x")).clickurl, "HTTP://127.0.0.1/x");
}

TEST_F(NewsTest, TheDemoActivityOpensThePageItsEncodedAddressNames) {
    startOn();
    // The simulator's text list holds one imgtype "5" item. Its encoded `clickUrl` names
    // `second.html`, which is what the opened page must load.
    const auto found = std::find_if(app().newsOfTextNews.begin(), app().newsOfTextNews.end(),
                                    [](const NewsItemObj& n) { return n.imgtype == "5"; });
    ASSERT_NE(found, app().newsOfTextNews.end());
    const qsizetype row = found - app().newsOfTextNews.begin();
    app().actionForNews(app().newsOfTextNews, static_cast<int>(row), top());
    settle();
    auto* page = qobject_cast<WebViewController*>(top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->indexUrl, web->base() + "/pages/second.html");
}

TEST_F(NewsTest, AnActivityWithoutItsMarkerShowsTheToastAfterTheReport) {
    startOn();
    UIViewController* from = top();
    NewsHandlers::clearClicks();
    // Without the activity marker, imgtype "5" pushes nothing and raises the unsupported-type
    // toast. The click is still reported.
    tap(item("5", web->base() + "/pages/second.html"), from);
    EXPECT_EQ(top(), from);
    EXPECT_EQ(Toast::currentText(), "暂不支持此类型广告");
    EXPECT_TRUE(waitForClicks(1));
}

TEST_F(NewsTest, TheBigBannerShowsItsListAndATapDispatchesTheShownRow) {
    startOn();
    QWidget host;
    host.resize(375, 120);
    logLines.clear();
    // Building the big banner must log nothing. The log is cleared first so that lines from
    // startup do not count.
    auto* banner = qobject_cast<BannerFlowView*>(app().showBigADForView(&host));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join('\n').toStdString();
    // The banner views show bigImages and smallImages, which hold the two banner lists' items.
    const auto ids = [](const QList<NewsItemObj>& list) {
        QList<int> out;
        for (const NewsItemObj& i : list) out << i.ID;
        return out;
    };
    ASSERT_FALSE(app().newsOfBigBanner.isEmpty());
    ASSERT_FALSE(app().newsOfSmallBanner.isEmpty());
    EXPECT_EQ(ids(app().bigImages), ids(app().newsOfBigBanner));
    EXPECT_EQ(ids(app().smallImages), ids(app().newsOfSmallBanner));
    EXPECT_EQ(banner->numberOfPages(), app().bigImages.size());
    auto* small = qobject_cast<BannerFlowView*>(app().smallADImageFlowView.data());
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->numberOfPages(), app().smallImages.size());
    NewsHandlers::clearClicks();
    banner->scrollToPage(1);
    // `currentView` gives the banner's tap a screen to dispatch onto. Page 1 holds item 112, the
    // list's second item, which reports with the big banner's slot 2.
    app().currentView = top();
    banner->didTapPage(1);
    ASSERT_TRUE(waitForClicks(1));
    EXPECT_EQ(NewsHandlers::clicks().first().id, 112);
    EXPECT_EQ(NewsHandlers::clicks().first().slot, 2);
    // The list emptied by a reload: a tap on a page that is gone does nothing.
    app().newsOfBigBanner.clear();
    // With the list emptied, a tap on page 1 points past the end. It must do nothing and must not
    // fail.
    banner->didTapPage(1);
    banner->setParent(nullptr);
}

// The share of the launch screen's picture area (above the logo) that is plain white.
double whiteShare(QWidget* window) {
    // The bottom 120 pixels, where the logo sits, are left out of the grab. For example, if 41,000
    // of the 375 × 547 pixels left have all three channels at 250 or more, the share is about 0.2.
    // `qMax` keeps an empty grab from dividing by zero.
    const QImage shot = window->grab(QRect(0, 0, window->width(), window->height() - 120)).toImage();
    qint64 white = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() >= 250 && c.green() >= 250 && c.blue() >= 250) ++white;
        }
    return double(white) / double(qMax(1, shot.width() * shot.height()));
}

TEST_F(NewsTest, TheLaunchPictureStaysUntilTheAdvertisementHasFadedInOverIt) {
    // A returning start; the window is grabbed at each stage of the launch.
    launchOn("0571");
    // At each stage the picture area must be under 20 % white, so the window never flashes white
    // between the launch picture and the advertisement.
    ASSERT_FALSE(HasFatalFailure());
    QWidget* window = wiring->window();
    ASSERT_NE(window, nullptr);
    const QPixmap launchPicture = splash()->loadImage->pixmap();
    EXPECT_LT(whiteShare(window), 0.2) << "the launch picture";
    // The news reply names the advertisement; its picture is still on the way.
    ASSERT_TRUE(waitFor([&] { return splash()->loadNewItem.has_value(); }));
    EXPECT_LT(whiteShare(window), 0.2) << "the advertisement announced";
    // Its picture arrives and starts to fade in.
    ASSERT_TRUE(waitFor([&] { return splash()->loadImage->pixmap().cacheKey() != launchPicture.cacheKey(); }));
    EXPECT_LT(whiteShare(window), 0.2) << "the advertisement fading in";
    // At the end the advertisement alone, in its own colour (the picture as the web host serves it).
    QNetworkAccessManager manager;
    QNetworkReply* served = manager.get(QNetworkRequest(QUrl(splash()->loadNewItem->imgdata)));
    ASSERT_TRUE(waitFor([&] { return served->isFinished(); }));
    // The advertisement's own colour is read from the top-left pixel of the image the web host
    // serves. The window is then given up to 10 s for the fade to finish.
    const QColor advert = QImage::fromData(served->readAll()).pixelColor(0, 0);
    served->deleteLater();
    ASSERT_TRUE(advert.isValid());
    EXPECT_TRUE(waitFor([&] { return window->grab().toImage().pixelColor(20, 20) == advert; }, 10000));
    EXPECT_LT(whiteShare(window), 0.2) << "the advertisement";
}

TEST_F(NewsTest, TheLaunchAdvertisementsTapOpensItsPageOverTheTabBar) {
    startOn();
    NewsItemObj ad = *splash()->loadNewItem;
    NewsHandlers::clearClicks();
    // Tapping the launch advertisement reports its ID with slot 5 and opens its page on top of the
    // selected tab.
    splash()->loadingTap();
    settle();
    EXPECT_TRUE(waitForClicks(1));
    EXPECT_EQ(NewsHandlers::clicks().first().id, ad.ID);
    EXPECT_EQ(NewsHandlers::clicks().first().slot, 5);
    EXPECT_NE(qobject_cast<WebViewController*>(top()), nullptr);
}

}  // namespace
