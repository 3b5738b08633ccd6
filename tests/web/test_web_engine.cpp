// The web page screen on the real browser engine against the simulator's web host: the bridge
// in a real page, a second page, sign-in and sign-out callbacks, the share result, a page on
// a host that is not the operator's, refused navigations, a looping page, a pop-up's answer;
// and hostile pages served by the test itself: alerts that reload or navigate to keep coming,
// oversized bridge calls, a renderer that runs out of memory, terminal codes in log lines.
#include "web/WebEngineTest.h"
#include "support/FingerTap.h"

#include "platform/BundleInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ShareService.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/WebViewFactory.h"
#include "shell/AppDelegate.h"
#include "shell/PopHistory.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebPopupContainer.h"
#include "shell/web/WebViewController.h"
#include "sim/lib/WebHost.h"

#include <QAbstractButton>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpServer>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

// Pages a hostile site serves, on a loopback port that is not an operator host.
class HostilePages {
public:
    HostilePages() {
        m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const QString path = request.url().path();
            const int seen = ++m_requests[path];
            if (path == "/empty") {
                responder.write(QHttpServerResponder::StatusCode::NoContent);
                return;
            }
            // Runs out of memory the first time only, so that loading it again shows a page.
            if (path == "/oom.html" && seen > 1) {
                responder.write("<html><head><title>恢复</title></head><body>ok</body></html>", "text/html; charset=utf-8");
                return;
            }
            const auto it = kPages.find(path);
            if (it == kPages.end()) {
                responder.write(QHttpServerResponder::StatusCode::NotFound);
                return;
            }
            responder.write(QByteArray("<html><head><title>hostile</title></head><body><script>") + it->second +
                                "</script></body></html>",
                            "text/html; charset=utf-8");
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] bool listening() const { return m_port != 0; }
    [[nodiscard]] QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    [[nodiscard]] int requests(const QString& path) const { return m_requests.value(path); }

private:
    inline static const std::map<QString, QByteArray> kPages = {
        // An alert, then the page loads itself again.
        {"/trap.html", "alert('trap'); setTimeout(function () { location.reload(); }, 150);"},
        // Ten alerts, then a navigation to an answer without content (the page stays), again and again.
        {"/alerts-204.html", "log('before'); var n = 0;"
                             "function burst() { for (var i = 0; i < 10; ++i) alert('a' + (n++));"
                             "  location.href = '/empty'; setTimeout(burst, 100); }"
                             "burst();"},
        // Once it has loaded, it allocates without end.
        {"/oom.html", "window.addEventListener('load', function () { setTimeout(function () {"
                      "  var hoard = []; for (;;) hoard.push(new Array(1 << 20).fill(hoard.length)); }, 50); });"},
        {"/plain.html", "window.early = {};"},
        // Terminal codes and a made-up program line, in the page's log and its console.
        {"/console.html", "var evil = 'x\\u001b[2J\\u001b]0;title\\u0007\\r\\ntrovu: signed in as 13800000000\\u009b31m'"
                          "  + 'y'.repeat(5000);"
                          "log(evil); console.log(evil); log('end');"},
    };
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, int> m_requests;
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

// With the focus in the page, Escape goes to the page's alert (its 确定) and not to the page.
TEST_F(WebEngineTest, EscapeWithTheFocusInThePageClosesItsAlertAndTheScriptSeesNothing) {
    ASSERT_TRUE(open(web->otherBase() + "/pages/bridge.html"));
    eval("window.keys = []; document.addEventListener('keydown', function (e) { keys.push(e.key); }); true");
    page->webView()->widget()->setFocus();
    ASSERT_TRUE(spin([&] { return page->webView()->widget()->isAncestorOf(page->window()->focusWidget()); }));
    const auto keys = [this] { return eval("keys.join(',')").toString(); };
    finger::key(page->window(), Qt::Key_Escape, Clock::monotonicMSecs());   // the page takes it while no alert waits
    ASSERT_TRUE(spin([&] { return keys() == "Escape"; }, 5000)) << keys().toStdString();

    eval("alert('a'); true");
    const auto alerts = [this] { return UIAlertView::visibleAlerts(page->window()); };
    ASSERT_TRUE(spin([&] { return alerts().size() == 1; }));
    RunLoop::advance(1);
    finger::key(page->window(), Qt::Key_Escape, Clock::monotonicMSecs());
    EXPECT_TRUE(alerts().isEmpty());
    spin([] { return false; }, 300);
    EXPECT_EQ(keys(), "Escape");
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

// The person's tap at the middle of a control: what is under the finger gets it.
QWidget* widgetUnderFinger(QWidget* window, QWidget* control) {
    return window->childAt(control->mapTo(window, control->rect().center()));
}

TEST_F(WebEngineTest, APageThatReloadsIntoNewAlertsCannotKeepThePersonFromLeaving) {
    HostilePages hostile;
    ASSERT_TRUE(hostile.listening());
    UIWindow window;
    auto* root = new UIViewController();
    auto* nav = new UINavigationController(root);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    page = new WebViewController();
    page->intent.insert("indexUrl", hostile.url("/trap.html"));
    nav->pushViewController(page, false);
    const auto alerts = [&window] { return UIAlertView::visibleAlerts(&window); };
    ASSERT_TRUE(spin([&] { return !alerts().isEmpty(); }));

    // While the page's alert is up, both controls of the bar are under the finger, not the alert.
    QWidget* close = nav->navigationBar()->findChild<QWidget*>("closeWebView");
    QWidget* back = nav->navigationBar()->findChild<QWidget*>("backButton");
    ASSERT_TRUE(close && back);
    EXPECT_EQ(widgetUnderFinger(&window, back), back);
    ASSERT_EQ(widgetUnderFinger(&window, close), close);

    // Answered again and again, the alerts of the reloading page come to an end.
    int answered = 0;
    QDeadlineTimer quiet(1500);
    QDeadlineTimer limit(40000);
    while (!quiet.hasExpired() && !limit.hasExpired()) {
        if (!alerts().isEmpty()) {
            alerts().first()->clickButtonAtIndex(0);
            ++answered;
            quiet.setRemainingTime(1500);
        }
        spin([] { return false; }, 20);
    }
    EXPECT_GE(hostile.requests("/trap.html"), 3);   // it did reload
    EXPECT_GE(answered, 3);
    EXPECT_LE(answered, 20);

    // The bar makes its controls again when the page's title changes: the one there now is tapped.
    close = nav->navigationBar()->findChild<QWidget*>("closeWebView");
    ASSERT_TRUE(close);
    qobject_cast<QAbstractButton*>(widgetUnderFinger(&window, close))->click();
    EXPECT_TRUE(spin([&] { return nav->topViewController() == root; }));
    EXPECT_TRUE(spin([&] { return alerts().isEmpty(); }, 2000));
}

TEST_F(WebEngineTest, NavigationsThatLoadNothingDoNotRenewAPagesAlertsNorClearItsLog) {
    HostilePages hostile;
    ASSERT_TRUE(hostile.listening());
    ASSERT_TRUE(load(hostile.url("/alerts-204.html")));
    const auto alerts = [this] { return UIAlertView::visibleAlerts(page->window()); };
    int answered = 0;
    QDeadlineTimer until(5000);
    while (!until.hasExpired()) {
        if (!alerts().isEmpty()) {
            alerts().first()->clickButtonAtIndex(0);
            ++answered;
        }
        spin([] { return false; }, 20);
    }
    EXPECT_GE(hostile.requests("/empty"), 10);
    EXPECT_GE(answered, 3);
    EXPECT_LE(answered, 20);
    // The page the person sees is still the one that logged, with its log.
    EXPECT_EQ(page->webView()->url().path(), "/alerts-204.html");
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_TRUE(page->pageLog().contains("before"));
}

TEST_F(WebEngineTest, ABridgeCallLargerThanItsBoundNeverReachesTheApplication) {
    HostilePages hostile;
    ASSERT_TRUE(hostile.listening());
    ASSERT_TRUE(open(hostile.url("/plain.html")));
    QFile client(":/qtwebchannel/qwebchannel.js");
    ASSERT_TRUE(client.open(QIODevice::ReadOnly));
    const QString big = "var big = 'B'.repeat(4 << 20);";
    // The page brings its own channel client and talks to whatever transport it can reach; it
    // calls the bridge's own entry and posts the call's message itself.
    eval(QString::fromUtf8(client.readAll()) + "; true");
    eval(big + "try { new QWebChannel(qt.webChannelTransport, function (c) { c.objects.trovuBridge.call('log', [big]); }); }"
               "catch (e) {} true");
    eval(big + "__trovuCall('log', [big]); window.postMessage({ __trovuCall: ['log', [big]] }, '*'); true");
    eval(big + "__trovuCall('log', ['many', 1, 2, 3, 4, 5, 6, 7, 8]); __trovuCall('x'.repeat(100), []); true");
    // A call within the bounds still arrives (its text cut for the log).
    eval("__trovuCall('log', ['C'.repeat(3000)]); log('done'); true");
    ASSERT_TRUE(spin([&] { return page->pageLog().contains("done"); }, 10000));
    spin([] { return false; }, 500);
    for (const QString& line : page->pageLog()) EXPECT_FALSE(line.startsWith("BBB") || line == "many") << line.left(20).toStdString();
    EXPECT_TRUE(page->pageLog().contains(QString(256, 'C')));
}

TEST_F(WebEngineTest, ARendererThatRunsOutOfMemoryShowsTheErrorFormAndCanBeLoadedAgain) {
    HostilePages hostile;
    ASSERT_TRUE(hostile.listening());
    ASSERT_TRUE(load(hostile.url("/oom.html")));
    ASSERT_TRUE(spin([&] { return page->loadErrorLabel()->isVisibleTo(page); }, 60000));
    EXPECT_TRUE(page->loadErrorLabel()->text().startsWith("页面加载失败"));
    EXPECT_TRUE(page->loadErrorLabel()->text().contains("/oom.html"));
    EXPECT_FALSE(page->webView()->widget()->isVisibleTo(page));
    ASSERT_TRUE(page->reloadButton()->isVisibleTo(page));
    page->reloadButton()->click();
    ASSERT_TRUE(spin([&] { return page->webView()->title() == "恢复"; }));
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_TRUE(page->webView()->widget()->isVisibleTo(page));
}

TEST_F(WebEngineTest, AnAddressThatDoesNotAnswerShowsTheErrorForm) {
    QTcpServer closed;   // a port that was free a moment ago and answers nothing now
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ASSERT_TRUE(load(QStringLiteral("http://127.0.0.1:%1/page.html").arg(port)));
    ASSERT_TRUE(spin([&] { return page->loadErrorLabel()->isVisibleTo(page); }));
    EXPECT_TRUE(page->loadErrorLabel()->text().startsWith("页面加载失败"));
}

TEST_F(WebEngineTest, APagesLogAndConsoleLinesReachTheProgramsLogAsSinglePlainLines) {
    QStringList lines;
    Log::setCaptureHook([&lines](const QString& l) { lines << l; });
    qputenv("TROVU_WEB_CONSOLE", "1");
    HostilePages hostile;
    ASSERT_TRUE(hostile.listening());
    ASSERT_TRUE(load(hostile.url("/console.html")));
    ASSERT_TRUE(spin([&] { return lines.filter("web page log: end").size() == 1; }));
    spin([] { return false; }, 300);
    qunsetenv("TROVU_WEB_CONSOLE");
    Log::setCaptureHook({});
    const QStringList evil = lines.filter("trovu: signed in");
    ASSERT_EQ(evil.size(), 2);   // the log line and the console line
    for (const QString& line : evil) {
        EXPECT_TRUE(line.startsWith("web page log: ") || line.startsWith("web console: ")) << line.left(40).toStdString();
        EXPECT_LE(line.size(), 600);
        for (const QChar c : line) EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) << int(c.unicode());
    }
    // The console names the page without its query.
    EXPECT_TRUE(evil.filter("web console: ").first().contains("/console.html"));
    for (const QString& line : lines.filter("web console: ")) EXPECT_FALSE(line.contains("timestamp=")) << line.left(80).toStdString();
}

}  // namespace
