// The web page screen on the real browser engine against the simulator's web host: the bridge
// in a real page, a second page, sign-in and sign-out callbacks, the share result, a page on
// a host that is not the operator's, refused navigations, a looping page, a pop-up's answer.
#include "support/TestEnvironment.h"

#include "platform/BundleInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ShareService.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/WebViewFactory.h"
#include "shell/AppDelegate.h"
#include "shell/PopHistory.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebPopupContainer.h"
#include "shell/web/WebViewController.h"
#include "sim/lib/WebHost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

extern "C" WebViewEngine* trovu_make_web_view(QWidget* parent);

namespace {

constexpr int kPageWaitMs = 30000;   // a first page can take seconds on a loaded machine

class WebEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<TestEnvironment>();
        WebViewFactory::setMaker([](QWidget* parent) { return trovu_make_web_view(parent); });
        web = std::make_unique<WebHost>();
        ASSERT_TRUE(web->listen());
        WebHostPolicy::setOperatorOrigins({web->base()});
        app = std::make_unique<AppDelegate>();
        app->currentCity = {{"citycode", "0591"}};
        app->currentLat = 26.08;
        app->currentLng = 119.3;
        ShareService::shared().reset();
    }
    void TearDown() override {
        WebPopupContainer::hide();
        delete page.data();
        spin([] { return false; }, 50);   // the engine lets go of its pages
        app.reset();
        web.reset();
        WebHostPolicy::setOperatorOrigins({});
        WebViewFactory::setMaker({});
        env.reset();
    }
    static bool spin(const std::function<bool()>& done, int ms = kPageWaitMs) { return TestEnvironment::spinUntil(done, ms); }

    void signIn() { app->user = {{"mobile", "13800000000"}, {"cnname", "李四"}, {"sex", "2"}, {"regtime", "2021-05-06"}}; }

    // A page screen on show loading address; false when it has no web view.
    bool load(const QString& address) {
        page = new WebViewController();
        page->intent.insert("indexUrl", address);
        page->resize(375, 600);
        page->show();
        page->loadViewIfNeeded();
        return page->webView() != nullptr;
    }
    bool open(const QString& address) { return load(address) && waitForDocument(); }
    // The script's value in the page, or an invalid variant when it does not come.
    QVariant eval(const QString& script, int ms = kPageWaitMs) {
        // Shared: an answer may come after this call has given up waiting.
        auto answer = std::make_shared<std::optional<QVariant>>();
        page->webView()->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
        spin([&] { return answer->has_value(); }, ms);
        return answer->value_or(QVariant());
    }
    bool waitForDocument() {
        return spin([&] {
            return page->webView()->url().isValid() && eval("document.readyState", 2000).toString() == "complete" &&
                   eval("typeof window.early", 2000).toString() != "undefined";
        });
    }
    QJsonObject early() {
        return QJsonDocument::fromJson(eval("JSON.stringify(window.early)").toString().toUtf8()).object();
    }
    void click(const QString& id) { eval(QStringLiteral("document.getElementById('%1').click(); true").arg(id)); }

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<WebHost> web;
    std::unique_ptr<AppDelegate> app;
    QPointer<WebViewController> page;
};

TEST_F(WebEngineTest, TheBridgeAnswersEveryGetterInARealPageBeforeItsScriptsRun) {
    signIn();
    ASSERT_TRUE(open(web->base() + "/pages/bridge.html"));
    EXPECT_TRUE(QUrlQuery(page->webView()->url()).hasQueryItem("trovu_mobile"));
    const QJsonObject v = early();
    EXPECT_EQ(v.value("getUserPhone").toString(), "13800000000");
    EXPECT_EQ(v.value("getUserName").toString(), "李四");
    EXPECT_EQ(v.value("getUserSex").toString(), "2");
    EXPECT_EQ(v.value("getUserRegTime").toString(), "2021-05-06");
    EXPECT_EQ(v.value("getUserImsi").toString(), "");
    EXPECT_EQ(v.value("getAppType").toString(), "iOS");
    EXPECT_EQ(v.value("getAppName").toString(), BundleInfo::mainBundle().displayName);
    EXPECT_EQ(v.value("getAppVersion").toString(), BundleInfo::mainBundle().shortVersion);
    EXPECT_EQ(v.value("getAppVersionCode").toString(), BundleInfo::mainBundle().buildVersion);
    EXPECT_EQ(v.value("getLocation").toString(), "26.080000,119.300000");
    EXPECT_EQ(v.value("getDeviceImei").toString().size(), 36);
    EXPECT_TRUE(v.value("telInstalled").toBool());
    EXPECT_FALSE(v.value("noneInstalled").toBool());
    EXPECT_EQ(v.value("logType").toString(), "function");
    EXPECT_EQ(v.value("alertType").toString(), "function");
    EXPECT_EQ(page->title(), "桥接测试");
    EXPECT_EQ(page->tipProviderLabel->text(), "网页由 127.0.0.1 提供");
    EXPECT_TRUE(spin([&] { return page->pageLog().contains("bridge page loaded"); }));

    // A linked second page sees the bridge again.
    click("next");
    ASSERT_TRUE(spin([&] { return page->webView()->url().path() == "/pages/second.html" && waitForDocument(); }));
    EXPECT_EQ(early().value("getUserPhone").toString(), "13800000000");
    EXPECT_EQ(early().value("logType").toString(), "function");
    EXPECT_TRUE(page->webView()->canGoBack());
}

TEST_F(WebEngineTest, SignInAndOutCallTheStateCallbackAndChangeTheGetters) {
    ASSERT_TRUE(open(web->base() + "/pages/bridge.html"));
    EXPECT_EQ(early().value("getUserPhone").toString(), "");
    signIn();
    NotificationCenter::defaultCenter().postNotificationName("loginSuccess");
    ASSERT_TRUE(spin([&] { return eval("states.join(',')").toString() == "login"; }));
    EXPECT_EQ(eval("Trovu.getUserPhone()").toString(), "13800000000");
    app->user.clear();
    NotificationCenter::defaultCenter().postNotificationName("logoutSuccess");
    ASSERT_TRUE(spin([&] { return eval("states.join(',')").toString() == "login,logout"; }));
    EXPECT_EQ(eval("Trovu.getUserPhone()").toString(), "");
}

TEST_F(WebEngineTest, TheShareResultReachesThePageAsAValue) {
    ASSERT_TRUE(open(web->base() + "/pages/bridge.html"));
    click("share");
    ASSERT_TRUE(spin([] { return !ShareService::shared().presentedSheets.isEmpty(); }));
    EXPECT_EQ(ShareService::shared().presentedSheets.first().title, "分享主题");
    ASSERT_TRUE(ShareService::shared().completeShare("we'chat\"');x('", true));
    ASSERT_TRUE(spin([&] { return eval("shared.length").toInt() == 1; }));
    EXPECT_EQ(eval("shared[0]").toString(), "we'chat\"');x('");
}

TEST_F(WebEngineTest, APageOnAnotherHostGetsNothing) {
    signIn();
    ASSERT_TRUE(open(web->otherBase() + "/pages/bridge.html"));
    EXPECT_FALSE(QUrlQuery(page->webView()->url()).hasQueryItem("trovu_mobile"));
    const QJsonObject v = early();
    for (const char* getter : {"getUserPhone", "getUserName", "getLocation", "getDeviceImei", "getAppType"})
        EXPECT_EQ(v.value(getter).toString(), "") << getter;
    EXPECT_FALSE(v.value("telInstalled").toBool());
    int homes = 0;
    QObject probe;
    NotificationCenter::defaultCenter().addObserver(&probe, "goHome", [&homes](const Notification&) { ++homes; });
    click("home");
    click("share");
    eval("true");
    spin([] { return false; }, 300);
    EXPECT_EQ(homes, 0);
    EXPECT_TRUE(ShareService::shared().presentedSheets.isEmpty());
    // Navigating from the operator's page to the other host takes the values away as well.
    delete page.data();
    ASSERT_TRUE(open(web->base() + "/pages/bridge.html"));
    click("other");
    ASSERT_TRUE(spin([&] { return page->webView()->url().port() == web->otherPort() && waitForDocument(); }));
    EXPECT_EQ(early().value("getUserPhone").toString(), "");
}

TEST_F(WebEngineTest, NavigationsOutsideTheWebAreRefused) {
    URLOpener::clear();
    ASSERT_TRUE(open(web->base() + "/pages/links.html"));
    for (const char* id : {"file", "ftp", "data", "tel"}) click(id);
    eval("location.href = 'weixin://dl/chat'; true");
    // The engine stops file:, ftp: and data: itself; an application address reaches the decision.
    // (A "tel:" link needs a person's tap to leave the engine: covered on the stand-in engine.)
    spin([&] { return !page->refusedNavigations().isEmpty(); }, 5000);
    EXPECT_EQ(page->webView()->url().path(), "/pages/links.html");
    EXPECT_EQ(eval("document.title").toString(), "链接");
    for (const QUrl& u : page->refusedNavigations()) EXPECT_NE(u.scheme(), "http") << u.toString().toStdString();
}

TEST_F(WebEngineTest, ALoopingPageDoesNotFreezeTheApplication) {
    // Its scripts never answer once the loop runs: the title tells it loaded.
    ASSERT_TRUE(load(web->base() + "/pages/loop.html"));
    ASSERT_TRUE(spin([&] { return page->webView()->title() == "死循环"; }));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    EXPECT_TRUE(spin([&] { return ticks >= 10; }, 5000));
    // A script still unanswered when the page goes: its callback never runs.
    auto answers = std::make_shared<int>(0);
    page->webView()->runJavaScript("1", [answers](const QVariant&) { ++*answers; });
    page->closeWebView();
    delete page.data();
    EXPECT_TRUE(spin([&] { return ticks >= 15; }, 5000));
    EXPECT_EQ(*answers, 0);
}

TEST_F(WebEngineTest, APopUpsAnswerIsRecordedAndClosesIt) {
    NewsItemObj item;
    item.ID = 9;
    auto* popup = new WebViewController();
    popup->setIsPopWindow(true);
    popup->setPopNewsItemObj(item);
    popup->setIndexUrl(web->base() + "/pages/popup.html?popurl=poptype%3Dconfirm");
    popup->initWithoutController();
    page = popup;
    ASSERT_EQ(WebPopupContainer::current(), popup);
    ASSERT_TRUE(spin([&] { return eval("document.readyState", 2000).toString() == "complete" &&
                                  eval("typeof Trovu", 2000).toString() == "object"; }));
    click("ok");
    ASSERT_TRUE(spin([] { return WebPopupContainer::current() == nullptr; }));
    EXPECT_EQ(PopHistory::getStatusForNewsId(app->popHistory, 9, "0591", ""), 1);
}

TEST_F(WebEngineTest, APageCannotTakeTheViewToABundledPageNorFrameOne) {
    signIn();
    for (const QString& base : {web->otherBase(), web->base()}) {
        ASSERT_TRUE(open(base + "/pages/bridge.html"));
        eval("var f = document.createElement('iframe'); f.src = 'qrc:/web/1.html'; document.body.appendChild(f); true");
        eval("location.href = 'qrc:/web/1.html'; true");
        spin([&] { return page->refusedNavigations().size() >= 2; }, 5000);
        EXPECT_EQ(page->webView()->url().path(), "/pages/bridge.html") << base.toStdString();
        EXPECT_EQ(page->refusedNavigations().count(QUrl("qrc:/web/1.html")), 2) << base.toStdString();
        delete page.data();
    }
}

TEST_F(WebEngineTest, AnAlertAndLogFloodShowsOneAlertAndKeepsAShortLog) {
    ASSERT_TRUE(open(web->otherBase() + "/pages/bridge.html"));
    eval("for (var i = 0; i < 2000; ++i) alert('a' + i); for (var j = 0; j < 5000; ++j) log('l' + j); true");
    ASSERT_TRUE(spin([&] { return !page->pageLog().isEmpty() && page->pageLog().last() == "l4999"; }));
    const auto alerts = [this] { return UIAlertView::visibleAlerts(page->window()); };
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->message(), "a0");
    EXPECT_LE(page->pageLog().size(), 1000);
    // The engine's own alert of a frame waits behind the one shown.
    eval("var f = document.createElement('iframe'); document.body.appendChild(f); f.contentWindow.alert('frame'); true");
    spin([] { return false; }, 300);
    EXPECT_EQ(alerts().size(), 1);
    const QPointer<UIAlertView> shown = alerts().first();
    delete page.data();
    EXPECT_TRUE(spin([&] { return shown.isNull(); }, 5000));
}

TEST_F(WebEngineTest, TheBundledPageLoadsFromResources) {
    page = new WebViewController();
    page->intent.insert("indexUrl", "qrc:/web/1.html");
    page->resize(375, 600);
    page->loadViewIfNeeded();
    EXPECT_TRUE(spin([&] { return eval("document.title", 2000).toString() == "接口说明"; }));
    EXPECT_FALSE(page->tipProviderLabel->isVisibleTo(page));
    // The application's own page has the bridge too.
    ASSERT_TRUE(spin([&] { return eval("typeof Trovu", 2000).toString() == "object"; }));
    EXPECT_EQ(eval("Trovu.getAppName()").toString(), BundleInfo::mainBundle().displayName);
    eval("log('bundled page here'); true");
    EXPECT_TRUE(spin([&] { return page->pageLog().contains("bundled page here"); }));
}

}  // namespace
