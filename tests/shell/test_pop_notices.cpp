// Pop-up notices: the parameters in the click address, which notice popWindow picks ten
// seconds after the tab bar opens, the history it writes, and the page's answers.
#include "news_fixture.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/WebViewFactory.h"
#include "shell/PopHistory.h"
#include "shell/web/WebViewController.h"

#include <QMouseEvent>
#include <QRandomGenerator>

namespace {

QString notice(const QString& rules) {
    // The notice's rules are percent-encoded into the `popurl` parameter, and `PopNotice::parse`
    // reads them back out.
    return "http://127.0.0.1:18093/pages/popup.html?popurl=" + QString::fromLatin1(QUrl::toPercentEncoding(rules));
}

NewsItemObj popItem(int id, const QString& rules) {
    NewsItemObj n;
    n.ID = id;
    // Imgtype "93" routes to the pop-window list, as the routing test shows.
    n.imgtype = "93";
    n.clickurl = notice(rules);
    return n;
}

class PopNoticeTest : public NewsFixture {
protected:
    // The screen under the notice learns that the device is in 厦门.
    void locatedInXiamenUnderTheNotice() {
        // `screenUnder` is the screen behind the pop-up. A reverse-geocode result naming another
        // city makes that screen want to offer a city switch. The prompt that follows is what the
        // modal tests watch.
        auto* screen = qobject_cast<BaseUIViewController*>(WebPopupContainer::screenUnder());
        ASSERT_NE(screen, nullptr);
        AMapReGeocodeSearchResponse located;
        located.regeocode.addressComponent.city = "厦门市";
        screen->onReGeocodeSearchDone({}, located);
        settle();
    }
    // The tab bar opens again; ten seconds later popWindow runs. The page shown, or null.
    WebViewController* openAndWait() {
        // `toMain` schedules `popWindow` `kPopWindowDelay` seconds later, and advancing the
        // simulated clock runs it. The cast yields null when nothing is shown or when the shown
        // screen is not a web page.
        splash()->toMain();
        settle();
        RunLoop::advance(SplashViewController::kPopWindowDelay);
        return qobject_cast<WebViewController*>(WebPopupContainer::current());
    }
    // The tab bar opens twice, 4 s apart; then ten seconds pass from the first opening.
    void openTwiceFourSecondsApart() {
        // The first opening's run falls at 10 s and the second's at 14 s. After advancing 4 + 6
        // seconds only the first run has happened, so the caller advances 4 more to reach the
        // second.
        splash()->toMain();
        settle();
        RunLoop::advance(4);
        splash()->toMain();
        settle();
        RunLoop::advance(6);
    }
    void only(const QList<NewsItemObj>& items) { app().newsOfPopWindow = items; }
    [[nodiscard]] int64_t status(int id, const QString& mobile = {}) const {
        // History is keyed by news ID, city and mobile number. Here the city is always "0571", and
        // an empty mobile means nobody is signed in.
        return PopHistory::getStatusForNewsId(app().popHistory, id, "0571", mobile);
    }
    void answer(const QString& button, int hide) {
        // The newest fake web view acts as the page. It calls the named button with the hide flag,
        // and `processEvents` delivers the call.
        FakeWebView* page = FakeWebView::last();
        ASSERT_NE(page, nullptr);
        page->pageCalls(button, {hide});
        RunLoop::processEvents();
    }
};

TEST_F(PopNoticeTest, ParametersOfTheClickAddress) {
    const struct {
        const char* rules;
        const char* poptype;
        int64_t schedule;
        const char* package;
        bool needLogin;
        bool install;
        const char* scheme;
    } cases[] = {
        {"poptype=info", "info", 1, "", false, false, ""},
        {"poptype=confirm&popschedule=0", "confirm", 0, "", false, false, ""},
        {"poptype=confirm&popschedule=abc", "confirm", 1, "", false, false, ""},
        {"poptype=info&popschedule=-3&popneedlogin=1", "info", -3, "", true, false, ""},
        {"poptype=info&popneedlogin=yes", "info", 1, "", false, false, ""},
        {"poptype=info&poppackage=x|com.trovu.app", "info", 1, "com.trovu.app", false, false, ""},
        {"poptype=info&poppackage=x|", "info", 1, "", false, false, ""},
        {"poptype=info&poppackage=com.trovu.app", "info", 1, "", false, false, ""},
        {"poptype=install&popinstallpackage=a|weixin", "install", 1, "", false, true, "weixin://"},
        {"poptype=install&popinstallpackage=a|tel://", "install", 1, "", false, true, "tel://"},
        {"poptype=install&popinstallpackage=weixin", "install", 1, "", false, false, ""},
        {"poptype=install&popinstallpackage=%20", "install", 1, "", false, false, ""},
        // Past a hundred years, or too large to read as a number: never again.
        {"poptype=info&popschedule=36500", "info", 36500, "", false, false, ""},
        {"poptype=info&popschedule=36501", "info", PopNotice::kNeverAgain, "", false, false, ""},
        {"poptype=info&popschedule=1000000000000", "info", PopNotice::kNeverAgain, "", false, false, ""},
        {"poptype=info&popschedule=200000000000000", "info", PopNotice::kNeverAgain, "", false, false, ""},
        {"poptype=info&popschedule=99999999999999999999", "info", PopNotice::kNeverAgain, "", false, false, ""},
    };
    for (const auto& c : cases) {
        const auto p = PopNotice::parse(notice(QString::fromUtf8(c.rules)));
        ASSERT_TRUE(p.has_value()) << c.rules;
        EXPECT_EQ(p->poptype, QString::fromUtf8(c.poptype)) << c.rules;
        EXPECT_EQ(p->schedule, c.schedule) << c.rules;
        EXPECT_EQ(p->package, c.package) << c.rules;
        EXPECT_EQ(p->needLogin, c.needLogin) << c.rules;
        EXPECT_EQ(p->hasInstallPackage, c.install) << c.rules;
        EXPECT_EQ(p->installScheme, c.scheme) << c.rules;
    }
    // An address without `popurl`, or with one that is empty or blank, gives no notice.
    EXPECT_FALSE(PopNotice::parse("http://127.0.0.1/popup.html").has_value());
    EXPECT_FALSE(PopNotice::parse("http://127.0.0.1/popup.html?popurl=").has_value());
    EXPECT_FALSE(PopNotice::parse("http://127.0.0.1/popup.html?popurl= \n").has_value());
    // An info notice starts at status 1, while confirm and install notices start at 0. An unknown
    // `poptype` has no initial status.
    EXPECT_EQ(PopNotice::initialStatus("info"), 1);
    EXPECT_EQ(PopNotice::initialStatus("confirm"), 0);
    EXPECT_EQ(PopNotice::initialStatus("install"), 0);
    EXPECT_FALSE(PopNotice::initialStatus("").has_value());
}

TEST_F(PopNoticeTest, TheSeededShuffleIsARepeatablePermutation) {
    QList<NewsItemObj> a, b;
    for (int i = 1; i <= 8; ++i) a << popItem(i, "poptype=info");
    b = a;
    QRandomGenerator one(42), two(42);
    // Two generators with the same seed must give the same order, and sorting the result must give
    // back IDs 1 to 8.
    PopNotice::shuffle(a, one);
    PopNotice::shuffle(b, two);
    EXPECT_EQ(ids(a), ids(b));
    QList<int> sorted = ids(a);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(PopNoticeTest, AnInfoNoticeShowsOncePerCityAndUserAndIsRecordedWhenShown) {
    startOn();
    only({popItem(11, "poptype=info")});
    WebViewController* page = openAndWait();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isPopWindow);
    EXPECT_EQ(page->popNewsItemObj->ID, 11);
    // An info notice is recorded as status 1 as soon as it is shown, before any answer. Two days
    // later the same city and user get nothing. A signed-in mobile is a separate history key, so
    // the notice shows again for that user.
    EXPECT_EQ(status(11), 1);
    ASSERT_EQ(app().popHistory.size(), 1);
    EXPECT_EQ(app().popHistory.first().toMap().value("time").toString(), "2026-12-13");
    answer("popOKButton", 1);
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    RunLoop::advance(2 * 86400);
    EXPECT_EQ(openAndWait(), nullptr);
    // Another user is another history.
    app().user = {{"mobile", "13800000000"}};
    ASSERT_NE(openAndWait(), nullptr);
    EXPECT_EQ(status(11, "13800000000"), 1);
}

TEST_F(PopNoticeTest, AConfirmNoticeOnScheduleZeroComesBackUntilAccepted) {
    startOn();
    only({popItem(12, "poptype=confirm&popschedule=0")});
    ASSERT_NE(openAndWait(), nullptr);
    EXPECT_EQ(status(12), 0);
    // With hide 0 the answer is recorded and the page stays. `popNOButton` records status 2 and
    // closes. Schedule 0 makes the notice due again at the next opening once the ten-second gap
    // has passed, and it returns to 0 when shown. OK records 1, which ends it. The history keeps a
    // single entry for the ID.
    answer("popCancelButton", 0);   // recorded, the page stays
    EXPECT_NE(WebPopupContainer::current(), nullptr);
    answer("popNOButton", 1);
    EXPECT_EQ(status(12), 2);
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    RunLoop::advance(11);
    ASSERT_NE(openAndWait(), nullptr);
    EXPECT_EQ(status(12), 0);
    answer("popOKButton", 1);
    EXPECT_EQ(status(12), 1);
    RunLoop::advance(11);
    EXPECT_EQ(openAndWait(), nullptr);
    EXPECT_EQ(app().popHistory.size(), 1);
}

TEST_F(PopNoticeTest, IneligibleNoticesAreSkippedAndTheWalkGoesOn) {
    startOn();
    // Six of these items are skipped: one needs sign-in, one names another package, one installs
    // "tel", one has an unknown type, one lacks the bar, and one is a default item. Only 26 is
    // eligible, so it must be shown whatever order the walk takes, and it alone is recorded.
    only({popItem(21, "poptype=confirm&popneedlogin=1"), popItem(22, "poptype=info&poppackage=x|com.example.other"),
          popItem(23, "poptype=install&popinstallpackage=a|tel"), popItem(24, "poptype=banner"),
          popItem(25, "poptype=install&popinstallpackage=weixin"), NewsItemObj{},
          popItem(26, "poptype=install&popinstallpackage=a|weixin")});
    WebViewController* page = openAndWait();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->popNewsItemObj->ID, 26);
    EXPECT_EQ(status(26), 0);
    EXPECT_EQ(app().popHistory.size(), 1);
}

TEST_F(PopNoticeTest, ASignedInNoticeWaitsForTheUser) {
    startOn();
    only({popItem(31, "poptype=info&popneedlogin=1")});
    // With nobody signed in, a notice that needs sign-in is not shown and is not recorded. It
    // therefore stays due and appears once a user exists.
    EXPECT_EQ(openAndWait(), nullptr);
    app().user = {{"mobile", "13800000000"}};
    ASSERT_NE(openAndWait(), nullptr);
}

TEST_F(PopNoticeTest, BlockingScreensAndAnEmptyListShowAndRecordNothing) {
    startOn();
    // An empty list shows nothing. Then a web page set as the current screen holds the run back:
    // nothing is shown and no history is written.
    only({});
    EXPECT_EQ(openAndWait(), nullptr);
    only({popItem(41, "poptype=info")});
    splash()->toMain();
    settle();
    auto* covering = new WebViewController();
    app().currentView = covering;
    RunLoop::advance(SplashViewController::kPopWindowDelay);
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    EXPECT_TRUE(app().popHistory.isEmpty());
    delete covering;
}

TEST_F(PopNoticeTest, TwoOpeningsWithinTenSecondsShowOneNotice) {
    startOn();
    only({popItem(51, "poptype=confirm&popschedule=0"), popItem(52, "poptype=confirm&popschedule=0")});
    // The first advance consumes the run scheduled by `startOn`'s own opening. The history is then
    // cleared and the pop-up hidden, so the count of runs starts from a known state.
    RunLoop::advance(SplashViewController::kPopWindowDelay);   // the launch opening's run, with nothing due
    app().popHistory.clear();
    WebPopupContainer::hide();
    const int runs = splash()->popWindowRuns();
    RunLoop::advance(11);
    openTwiceFourSecondsApart();
    ASSERT_NE(WebPopupContainer::current(), nullptr);
    // The second opening's run falls 4 s after the first notice, inside the ten-second gap, so it
    // shows nothing. Both runs still took place, which is why the run count rises by 2.
    answer("popCancelButton", 1);   // answered before the second run
    RunLoop::advance(4);
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    EXPECT_EQ(app().popHistory.size(), 1);
    EXPECT_EQ(splash()->popWindowRuns(), runs + 2);
}

// The gap between two notices is time that passed: a step of the time of day between them (a
// clock set, a suspend) neither lets a second one through within ten seconds nor holds back a
// later one.
TEST_F(PopNoticeTest, TheGapBetweenNoticesHoldsWhicheverWayTheClockJumps) {
    startOn();
    only({popItem(53, "poptype=confirm&popschedule=0")});
    RunLoop::advance(SplashViewController::kPopWindowDelay);   // the launch opening's run
    WebPopupContainer::hide();
    const struct {
        const char* jump;
        double seconds;
    } cases[] = {{"+5 min", 300}, {"+11 min", 660}, {"-10 min", -600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jump);
        // In each case the wall clock jumps after the first notice. A run 4 s later must stay
        // blocked even after a jump of +5 or +11 minutes. A run 15 s later must show even after a
        // jump of −10 minutes, so the gap is measured by elapsed time.
        RunLoop::advance(11);
        openTwiceFourSecondsApart();   // the first opening's notice shows, then the clock jumps
        ASSERT_NE(WebPopupContainer::current(), nullptr);
        answer("popCancelButton", 1);
        RunLoop::shiftWallClock(c.seconds);
        RunLoop::advance(4);   // the second opening's run, 4 s after the notice
        EXPECT_EQ(WebPopupContainer::current(), nullptr) << "a second notice within ten seconds";
        // An opening a second later: its run comes 15 s after the notice.
        RunLoop::advance(1);
        splash()->toMain();
        settle();
        RunLoop::advance(SplashViewController::kPopWindowDelay);
        EXPECT_NE(WebPopupContainer::current(), nullptr) << "no notice 15 s after the last";
        WebPopupContainer::hide();
    }
}

TEST_F(PopNoticeTest, AHugeScheduleMeansNeverAgainAndDoesNotOverflow) {
    startOn();
    // Both huge schedules show the first time and record status 2 on NO. Three days later they are
    // still held back, because they were read as never again.
    for (const char* days : {"1000000000000", "200000000000000"}) {
        app().popHistory.clear();
        only({popItem(13, QStringLiteral("poptype=confirm&popschedule=%1").arg(QLatin1String(days)))});
        ASSERT_NE(openAndWait(), nullptr) << days;   // the first time
        answer("popNOButton", 1);
        RunLoop::advance(3 * 86400);
        EXPECT_EQ(openAndWait(), nullptr) << days;
        EXPECT_EQ(status(13), 2) << days;
    }
    // The due test on its own, with a history entry.
    EXPECT_FALSE(PopHistory::checkTimeNeedPopForNewsId(app().popHistory, 13, 200000000000000LL, "0571", ""));
    EXPECT_FALSE(PopHistory::checkTimeNeedPopForNewsId(app().popHistory, 13, INT64_MAX, "0571", ""));
}

TEST_F(PopNoticeTest, TheCloseButtonOrATapBesideThePageClosesItAndAnswersNothing) {
    startOn();
    // A page off the operator hosts offers no answer; the person still gets out.
    NewsItemObj off = popItem(81, "poptype=confirm&popschedule=0");
    // The page is served from the other host, where no answers are offered. The close button must
    // still close it, leaving the history as it was when the notice was shown.
    off.clickurl = web->otherBase() + "/pages/notitle.html?popurl=" +
                   QString::fromLatin1(QUrl::toPercentEncoding("poptype=confirm&popschedule=0"));
    only({off});
    ASSERT_NE(openAndWait(), nullptr);
    const QVariantList recorded = app().popHistory;
    EXPECT_EQ(app().currentView, WebPopupContainer::current());
    QPointer<UIViewController> under = WebPopupContainer::screenUnder();
    ASSERT_TRUE(under);
    EXPECT_EQ(under->navigationController(), splash()->main->selectedViewController());   // the query tab
    ASSERT_TRUE(driver->tap("popupCloseButton"));
    RunLoop::processEvents();
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    EXPECT_EQ(app().popHistory, recorded);
    // Closing gives `currentView` back to the screen under the pop-up, so later taps dispatch
    // there.
    EXPECT_EQ(app().currentView, under);   // the screen under it is current again

    RunLoop::advance(11);
    ASSERT_NE(openAndWait(), nullptr);
    under = WebPopupContainer::screenUnder();
    ASSERT_TRUE(under);
    QWidget* backdrop = WebPopupContainer::container();
    ASSERT_NE(backdrop, nullptr);
    // The press at (4, 4) lands on the backdrop outside the page, which closes the pop-up as well.
    // Status stays 0, the value recorded when the notice was shown.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), backdrop->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(backdrop, &press);
    RunLoop::processEvents();
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    EXPECT_EQ(status(81), 0);
    EXPECT_EQ(app().currentView, under);
}

TEST_F(PopNoticeTest, AfterThePopUpTheScreenUnderItTakesTapsAgain) {
    startOn();
    only({popItem(82, "poptype=info")});
    ASSERT_NE(openAndWait(), nullptr);
    QPointer<UIViewController> under = WebPopupContainer::screenUnder();
    ASSERT_TRUE(under);
    answer("popOKButton", 1);
    EXPECT_EQ(app().currentView, under);
    // A news-list tap (no screen given) goes onto the current screen.
    QList<NewsItemObj> list{popItem(83, "")};
    list[0].imgtype = "2";
    // With no screen given, `actionForNews` uses `currentView`. After the pop-up closes that is
    // the screen under it again, so the news detail is pushed onto that screen's stack.
    app().actionForNews(list, 0, nullptr);
    ASSERT_TRUE(under);
    EXPECT_EQ(under->navigationController()->topViewController()->objectName(), "NewsDetailViewController");
}

TEST_F(PopNoticeTest, SignInFromAPopUpOpensOnTheScreenUnderIt) {
    startOn();
    only({popItem(84, "poptype=confirm&popschedule=0")});
    ASSERT_NE(openAndWait(), nullptr);
    QPointer<UIViewController> under = WebPopupContainer::screenUnder();
    ASSERT_TRUE(under);
    // The "login" answer closes the pop-up and pushes the user centre onto the stack of the screen
    // that was under it.
    answer("login", 1);
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    ASSERT_TRUE(under);
    UIViewController* top = under->navigationController()->topViewController();
    EXPECT_EQ(top->objectName(), "UserLoginViewController");
    EXPECT_EQ(top->title(), "用户中心");
}

TEST_F(PopNoticeTest, WithoutAWebEngineNothingIsShownOrRecorded) {
    startOn();
    // A maker that returns no engine means no page and no container are made. Nothing is recorded,
    // so the notice is still due once the fake engine is installed again.
    WebViewFactory::setMaker([](QWidget*) -> WebViewEngine* { return nullptr; });
    only({popItem(85, "poptype=info")});
    EXPECT_EQ(openAndWait(), nullptr);
    EXPECT_EQ(WebPopupContainer::container(), nullptr);
    EXPECT_TRUE(app().popHistory.isEmpty());
    FakeWebView::install();
    ASSERT_NE(openAndWait(), nullptr);   // due once an engine is there
}

TEST_F(PopNoticeTest, OneModalAtATime) {
    startOn();
    // An alert waiting for an answer: the notice comes once it is answered.
    only({popItem(86, "poptype=confirm&popschedule=0")});
    // While the alert waits for an answer the run shows nothing. Flushing deferred deletes removes
    // the answered alert, after which the notice is shown.
    auto* alert = new UIAlertView(QString(), "先回答这个", nullptr, "好");
    alert->show();
    EXPECT_EQ(openAndWait(), nullptr);
    ASSERT_TRUE(driver->tapAlertButton("好"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    ASSERT_NE(WebPopupContainer::current(), nullptr);
    // The located-city prompt waits for the notice to close.
    ASSERT_NO_FATAL_FAILURE(locatedInXiamenUnderTheNotice());
    // The city-switch prompt is held back while the notice is up and appears only after the notice
    // is answered and torn down.
    EXPECT_TRUE(UIAlertView::visibleAlerts().isEmpty());
    answer("popCancelButton", 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(UIAlertView::visibleAlerts().first()->message(), "是否切换到定位的城市：厦门");
}

TEST_F(PopNoticeTest, ANoticeDueBehindAPagesAlertFollowsOnceThePageIsClosed) {
    startOn();
    only({popItem(87, "poptype=info")});
    // Within the ten seconds a page is opened on the query tab and its script alerts.
    auto* tab = qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
    ASSERT_NE(tab, nullptr);
    // The page is opened on the query tab inside the ten seconds. Its script alert then blocks the
    // run that falls due.
    QPointer<UIViewController> page =
        ScreenFactory::open(ScreenName::kWeb, tab, {.intent = {{WebIntent::kIndexUrl, web->base() + "/pages/second.html"}}});
    ASSERT_TRUE(page);
    settle();
    FakeWebView::last()->pageAlerts("x");
    settle();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1);
    RunLoop::advance(SplashViewController::kPopWindowDelay);   // due, and waiting behind the alert
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    const qsizetype pagesMade = FakeWebView::made().size();

    // 关闭 ends the page and its alert with it.
    ASSERT_TRUE(driver->tap("closeWebView"));
    ASSERT_TRUE(waitFor([&] { return page.isNull(); }));
    settle();
    auto* notice = qobject_cast<WebViewController*>(WebPopupContainer::current());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->popNewsItemObj->ID, 87);
    RunLoop::advance(1);
    EXPECT_EQ(WebPopupContainer::current(), notice);
    EXPECT_EQ(FakeWebView::made().size(), pagesMade + 1);   // one notice page
    EXPECT_EQ(app().popHistory.size(), 1);
}

TEST_F(PopNoticeTest, APromptWaitingForTheNoticeIsNotShownIntoAnEndingWindow) {
    startOn();
    only({popItem(88, "poptype=confirm&popschedule=0")});
    ASSERT_NE(openAndWait(), nullptr);
    ASSERT_NO_FATAL_FAILURE(locatedInXiamenUnderTheNotice());
    ASSERT_TRUE(UIAlertView::visibleAlerts().isEmpty());
    // The program ends with the notice on show: the window takes both along.
    stop();
    EXPECT_FALSE(UIRecorder::texts("alert").contains("是否切换到定位的城市：厦门"));
}

TEST_F(PopNoticeTest, HidingThePopUpEndsThePageAndItsObservers) {
    startOn();
    only({popItem(61, "poptype=info")});
    QPointer<WebViewController> page = openAndWait();
    ASSERT_TRUE(page);
    // The page is hidden before `loginSuccess` is posted, so the page must not react to it. Once
    // deferred deletes are flushed the guarded pointer must be null.
    WebPopupContainer::hide();
    NotificationCenter::defaultCenter().postNotificationName("loginSuccess");
    RunLoop::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

}  // namespace
