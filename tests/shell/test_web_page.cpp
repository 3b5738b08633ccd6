// The web page screen on a stand-in engine: operator hosts, page parameters, navigation
// decisions, the host label, what the bridge gives trusted and other pages, the callbacks
// into the page, and pop-up answers.
#include "shell_fixture.h"
#include "support/FakeWebView.h"
#include "support/Pixels.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/URLOpener.h"
#include "shell/AppDelegate.h"
#include "shell/web/WebBridgeScript.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebViewController.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// Before each test, the fixture installs the fake web view, clears the opener's record and sets
// two operator origins. TearDown undoes all three, so the next test starts with no origins.
class WebPageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        FakeWebView::install();
        URLOpener::clear();
        WebHostPolicy::setOperatorOrigins({"https://*.trovu.cn", "http://127.0.0.1:18093"});
        makeApp();
    }
    void TearDown() override {
        // Tests that deleted the page have already turned the QPointer null, and deleting a null
        // pointer does nothing.
        delete page.data();
        FakeWebView::uninstall();
        WebHostPolicy::setOperatorOrigins({});
        ShellTest::TearDown();
    }
    // Builds a page screen for address at a 375×600 size. It loads its view and processes events
    // so the queued first load runs, then returns the newest fake view, which is null if none was
    // created.
    FakeWebView* open(const QString& address) {
        page = new WebViewController();
        page->intent.insert("indexUrl", address);
        page->resize(375, 600);
        page->loadViewIfNeeded();
        RunLoop::processEvents();
        return FakeWebView::last();
    }
    void signIn() {
        // Sets the user directly, without posting "loginSuccess". Tests that need the page to hear
        // about the sign-in post the notification themselves.
        app->user = {{"mobile", "13800000000"}, {"cnname", "张三"}, {"sex", "2"}, {"regtime", "2020-01-02"}};
    }
    QPointer<WebViewController> page;
};

TEST_F(WebPageTest, OperatorHostsAreMatchedByOriginNotBySubstring) {
    const struct {
        const char* url;
        bool trusted;
    } cases[] = {
        {"https://m.trovu.cn/news", true},          {"https://trovu.cn/", true},
        {"http://m.trovu.cn/news", false},          {"https://trovu.cn.evil.com/", false},
        {"https://eviltrovu.cn/", false},           {"https://evil.com/?to=https://m.trovu.cn", false},
        {"https://user@m.trovu.cn/", false},        {"https://m.trovu.cn:8443/", false},
        {"http://127.0.0.1:18093/pages/a.html", true}, {"http://127.0.0.1:18094/pages/a.html", false},
        {"http://localhost:18093/", false},         {"qrc:/web/1.html", true},
        {"file:///etc/hostname", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WebHostPolicy::isTrusted(QUrl(c.url)), c.trusted) << c.url;
    // Plain http is an operator host only on a loopback address; other schemes never.
    EXPECT_FALSE(WebHostPolicy::addOperatorOrigin("http://news.example.com"));
    EXPECT_FALSE(WebHostPolicy::addOperatorOrigin("ftp://127.0.0.1"));
    EXPECT_FALSE(WebHostPolicy::addOperatorOrigin("https://*.cn/path"));
    EXPECT_EQ(WebHostPolicy::operatorOrigins(), QStringList({"https://*.trovu.cn", "http://127.0.0.1:18093"}));
}

TEST_F(WebPageTest, PageParametersGoThroughAQueryBuilder) {
    const QDateTime now = TestEnvironment::startTime();
    // The mobile value contains "&x=1". The query builder encodes it as part of one item, so
    // decoding gives the whole string back and no item "x" appears.
    const QUrl trusted = WebViewController::pageAddress("http://127.0.0.1:18093/p.html?a=1", now, "138&x=1");
    const QUrlQuery q(trusted);
    EXPECT_EQ(q.queryItemValue("a"), "1");
    // The timestamp is the given time formatted as year, month, day, hour, minute and second, with
    // no separators.
    EXPECT_EQ(q.queryItemValue("timestamp"), "20261213080000");
    EXPECT_EQ(q.queryItemValue("trovu_mobile", QUrl::FullyDecoded), "138&x=1");
    EXPECT_FALSE(q.hasQueryItem("x"));   // a value cannot add a parameter

    // A host outside the operator origins still gets the timestamp, but never the mobile number.
    // An empty mobile number also adds no item.
    const QUrlQuery other(WebViewController::pageAddress("https://news.example.com/p", now, "13800000000"));
    EXPECT_TRUE(other.hasQueryItem("timestamp"));
    EXPECT_FALSE(other.hasQueryItem("trovu_mobile"));
    EXPECT_FALSE(QUrlQuery(WebViewController::pageAddress("https://m.trovu.cn/p", now, "")).hasQueryItem("trovu_mobile"));
    // A bundled page comes back unchanged, with no parameters. javascript: and file: addresses
    // give an invalid QUrl.
    EXPECT_EQ(WebViewController::pageAddress("qrc:/web/1.html", now, "13800000000"), QUrl("qrc:/web/1.html"));
    EXPECT_FALSE(WebViewController::pageAddress("javascript:alert(1)", now, "").isValid());
    EXPECT_FALSE(WebViewController::pageAddress("file:///etc/passwd", now, "").isValid());
}

TEST_F(WebPageTest, ASettingsFileCannotMakeALoopbackHostAnOperatorHost) {
    QTemporaryDir dir;
    QFile file(dir.filePath("web.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This machine under every name a page address can give it: trailing dots, the unspecified
    // address, the short and numeric forms of 127.0.0.1, IPv6 and IPv4 in IPv6.
    const QStringList local = {"http://127.0.0.1:18093", "https://127.0.0.2", "http://[::1]:18093",
                               "https://localhost:8443", "https://localhost.:8443", "https://LOCALHOST.:8443",
                               "https://127.0.0.1.:8443", "https://0.0.0.0:8443", "https://0:8443",
                               "https://127.1:8443", "https://2130706433:8443", "https://[::]:8443",
                               "https://[::ffff:127.0.0.1]:8443", "https://[::ffff:0.0.0.0]:8443",
                               "https://app.localhost.:8443", "https://*.localhost.:8443"};
    // Writes a JSON object whose "operatorHosts" array holds the wildcard origin followed by every
    // local name above.
    file.write(R"({"operatorHosts": ["https://*.trovu.cn", ")" + local.join(R"(", ")").toUtf8() + R"("]})");
    file.close();
    // The environment variable points loadDefaultSettings at the temporary file. It is unset right
    // away so no later load reads it.
    qputenv("TROVU_WEB_SETTINGS", QFile::encodeName(file.fileName()));
    WebHostPolicy::loadDefaultSettings();
    qunsetenv("TROVU_WEB_SETTINGS");
    // Only the wildcard origin survives loading from the file. Every local name is dropped.
    EXPECT_EQ(WebHostPolicy::operatorOrigins(), QStringList{"https://*.trovu.cn"});
    for (const QString& origin : local)
        EXPECT_FALSE(WebHostPolicy::isTrusted(QUrl(QString(origin).replace("*.", "a.") + "/pages/bridge.html"))) << origin.toStdString();
    // The development run names its web host on the command line.
    EXPECT_TRUE(WebHostPolicy::addOperatorOrigin("http://127.0.0.1:18093"));
    EXPECT_TRUE(WebHostPolicy::isTrusted(QUrl("http://127.0.0.1:18093/pages/bridge.html")));
}

TEST_F(WebPageTest, OnlyWebAndBundledPagesLoadAndTelephoneGoesToTheOpener) {
    FakeWebView* web = open("http://127.0.0.1:18093/pages/bridge.html");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->current.host(), "127.0.0.1");
    const struct {
        const char* url;
        bool loads;
    } cases[] = {
        {"https://m.trovu.cn/a", true}, {"http://news.example.com/b", true}, {"qrc:/web/1.html", false},
        {"file:///etc/hostname", false}, {"ftp://127.0.0.1/x", false},   {"javascript:alert(1)", false},
        {"data:text/html,hi", false},    {"weixin://dl/chat", false},    {"tel:0591-8888 8888", false},
    };
    // Of the nine cases, only the https and http pages load. The seven refusals are qrc, file,
    // ftp, javascript, data, weixin and tel, which gives the count of 7 checked below.
    for (const auto& c : cases) EXPECT_EQ(web->navigate(QUrl(c.url)), c.loads) << c.url;
    EXPECT_TRUE(URLOpener::opened().isEmpty());   // a call is asked for first
    // The telephone link produces one confirmation alert. Its message keeps only the digits, so
    // "0591-8888 8888" becomes "059188888888".
    const QList<UIAlertView*> asked = UIAlertView::visibleAlerts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first()->message(), "059188888888");
    // The opener receives the tel: address only after this button is clicked.
    asked.first()->clickButtonAtIndex(1);   // 呼叫
    ASSERT_EQ(URLOpener::opened().size(), 1);
    EXPECT_EQ(URLOpener::opened().first(), QUrl("tel:059188888888"));
    EXPECT_EQ(page->refusedNavigations().size(), 7);
}

TEST_F(WebPageTest, TheLabelNamesTheHostOfThePageAndHidesForBundledPages) {
    open("http://127.0.0.1:18093/pages/bridge.html");
    EXPECT_TRUE(page->tipProviderLabel->isVisibleTo(page));
    // The label uses plain text, so a host name is never interpreted as markup.
    EXPECT_EQ(page->tipProviderLabel->text(), "网页由 127.0.0.1 提供");
    EXPECT_EQ(page->tipProviderLabel->textFormat(), Qt::PlainText);
    delete page.data();
    open("qrc:/web/1.html");
    EXPECT_FALSE(page->tipProviderLabel->isVisibleTo(page));
}

TEST_F(WebPageTest, AFailedPageShowsTheProgramsOwnNoticeWithThePlainAddress) {
    FakeWebView* web = open("http://127.0.0.1:18093/pages/bridge.html");
    ASSERT_NE(web, nullptr);
    ASSERT_NE(page->loadErrorLabel(), nullptr);
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    ASSERT_TRUE(web->navigate(QUrl("http://127.0.0.1:18093/pages/missing.html")));
    // A failure report that belongs to the navigation just started shows the screen's notice and
    // hides the web view.
    web->callbacks.loadFinished(false);   // the engine's report of that navigation
    EXPECT_TRUE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_FALSE(web->isVisibleTo(page));   // the engine's own error page stays out of sight
    EXPECT_TRUE(page->loadErrorLabel()->text().startsWith("页面加载失败"));
    // The notice shows the address as plain text.
    EXPECT_TRUE(page->loadErrorLabel()->text().contains("127.0.0.1:18093/pages/"));
    EXPECT_EQ(page->loadErrorLabel()->textFormat(), Qt::PlainText);
    {   // Drawn on the form's grey inside the window, whose sheet paints widgets white.
        // The screenshot is taken inside a window with the application's style sheet, because that
        // sheet is what paints widgets white. Any white pixels in the notice's rectangle or the
        // reload button's rectangle are counted.
        QWidget window;
        window.setStyleSheet(QLatin1String(AppDelegate::kWindowStyleSheet));
        page->setParent(&window);
        window.resize(page->size());
        page->show();
        const QImage shot = window.grab().toImage();
        int white = 0;
        for (QWidget* part : {static_cast<QWidget*>(page->loadErrorLabel()), page->findChild<QWidget*>("webReload")}) {
            ASSERT_NE(part, nullptr);
            white += whitePixelsIn(shot, QRect(part->mapTo(&window, QPoint(0, 0)), part->size()));
        }
        EXPECT_EQ(white, 0) << "white boxes behind the notice's texts";
        // The page is detached from the window again so that destroying the window at the end of
        // this block does not delete the page.
        page->setParent(nullptr);
    }
    // The next page that loads hides it again.
    web->navigate(QUrl("http://127.0.0.1:18093/pages/second.html"));
    RunLoop::processEvents();
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_TRUE(web->isVisibleTo(page));
    // A failure report without a navigation of its own (a refused or abandoned one) shows nothing.
    web->callbacks.loadFinished(false);
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    // Nor does a load that stopped without a page (an answer without content): the page stays.
    ASSERT_TRUE(web->callbacks.decideNavigation(QUrl("http://127.0.0.1:18093/empty"), true));
    web->callbacks.loadStarted();
    web->callbacks.loadStopped();
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_TRUE(web->isVisibleTo(page));
    EXPECT_FALSE(page->progressBar()->isVisibleTo(page));
}

TEST_F(WebPageTest, OnlyTheScreenItselfOpensABundledPageAndOnlyThatOneIsTrusted) {
    signIn();
    // Opened by the application: it loads and gets the user's values.
    FakeWebView* web = open("qrc:/web/1.html");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->current, QUrl("qrc:/web/1.html"));
    // Opened by the screen itself, the bundled page's document script carries the signed-in user's
    // mobile number.
    EXPECT_TRUE(web->documentScripts.last().contains("13800000000"));
    EXPECT_TRUE(page->pageIsTrusted());

    // A web page, on any host, cannot take the view there, nor frame it.
    for (const char* from : {"https://news.example.com/page", "https://m.trovu.cn/page"}) {
        delete page.data();
        web = open(from);
        // The script count is kept so the test can show that a refused navigation builds no values
        // for the bundled page.
        const qsizetype scripts = web->documentScripts.size();
        // Both navigate calls are refused. Each fresh page therefore records two refusals, and it
        // keeps its own address once the query is stripped.
        EXPECT_FALSE(web->navigate(QUrl("qrc:/web/1.html"))) << from;
        EXPECT_FALSE(web->navigate(QUrl("qrc:/web/1.html"), false)) << from;
        EXPECT_EQ(web->current.adjusted(QUrl::RemoveQuery), QUrl(from));   // the page stays
        EXPECT_EQ(web->documentScripts.size(), scripts) << from;   // no values made for it
        EXPECT_EQ(page->refusedNavigations().size(), 2) << from;
    }
    // Nor can the application's own page open another bundled page.
    delete page.data();
    web = open("qrc:/web/1.html");
    // A second bundled page is refused even when the current page is the application's own bundled
    // page.
    EXPECT_FALSE(web->navigate(QUrl("qrc:/web/2.html")));
    EXPECT_EQ(web->current, QUrl("qrc:/web/1.html"));
}

TEST_F(WebPageTest, APageShowsOneAlertAtATimeAndAFloodIsDropped) {
    FakeWebView* web = open("https://news.example.com/page");
    const auto alerts = [this] { return UIAlertView::visibleAlerts(page->window()); };
    // 2000 alert calls arrive at once. Only the first is shown, and only a few of the rest are
    // queued.
    for (int i = 0; i < 2000; ++i) web->pageCalls("alert", {QString::number(i)});
    RunLoop::processEvents();
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->message(), "0");
    // Each answer brings the next waiting one; only a few wait.
    QStringList shown;
    // Answers one alert at a time, with at most 100 rounds as a guard. There is never more than
    // one alert up, and the first two shown are "0" and "1" in order.
    while (!alerts().isEmpty() && shown.size() < 100) {
        UIAlertView* alert = alerts().first();
        shown << alert->message();
        alert->clickButtonAtIndex(0);
        RunLoop::processEvents();
        EXPECT_LE(alerts().size(), 1);
    }
    EXPECT_GE(shown.size(), 2);
    EXPECT_LE(shown.size(), 5);
    EXPECT_EQ(shown.mid(0, 2), QStringList({"0", "1"}));

    // Alerts keep coming one at a time, up to a limit for the screen that a new document,
    // or a navigation that loads nothing, does not renew.
    int answered = 0;
    // A new document arrives every 10 rounds, and a no-content navigation happens at round 5 of
    // each ten. The screen's alert limit is not renewed by either.
    for (int i = 0; i < 200; ++i) {
        if (i % 10 == 0) web->navigate(QUrl(QStringLiteral("https://news.example.com/%1").arg(i)));
        if (i % 10 == 5) web->callbacks.decideNavigation(QUrl("https://news.example.com/no-content"), true);
        web->pageCalls("alert", {"again"});
        RunLoop::processEvents();
        if (alerts().isEmpty()) continue;
        alerts().first()->clickButtonAtIndex(0);
        RunLoop::processEvents();
        ++answered;
    }
    // Taken together, the alerts shown in both phases stay within 20. At least 10 are still
    // answered in this phase, and the drops are logged.
    EXPECT_LE(answered + shown.size(), 20);
    EXPECT_GE(answered, 10);
    EXPECT_TRUE(logged("further alerts dropped"));
}

TEST_F(WebPageTest, APagesAlertCoversThePageButNotTheBarAboveIt) {
    FakeWebView* web = open("https://news.example.com/page");
    web->pageCalls("alert", {"提醒"});
    RunLoop::processEvents();
    const QList<UIAlertView*> alerts = UIAlertView::visibleAlerts(page->window());
    ASSERT_EQ(alerts.size(), 1);
    // The alert is a child of the page that covers the page's whole rectangle, so the bar outside
    // the page stays usable.
    EXPECT_EQ(alerts.first()->parentWidget(), page.data());
    EXPECT_EQ(alerts.first()->geometry(), page->rect());
    // The page's parts that come and go (progress, error form) stay beneath it.
    const QPointer<UIAlertView> shown = alerts.first();
    // A navigation followed by a crash brings up the progress and error parts while the alert is
    // open.
    web->navigate(QUrl("https://news.example.com/next"));
    RunLoop::processEvents();
    web->callbacks.pageCrashed();
    // The hit tests at the centre and at y=1 must land on the alert or one of its children, never
    // on a part that was raised above it.
    for (const QPoint at : {page->rect().center(), QPoint(page->width() / 2, 1)}) {
        QWidget* hit = page->childAt(at);
        EXPECT_TRUE(hit == shown || shown->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "none");
    }
    // Deleting the page deletes the alert with it, because the alert is the page's child.
    delete page.data();
    RunLoop::processEvents();
    EXPECT_TRUE(shown.isNull());
}

TEST_F(WebPageTest, ADeadRendererShowsTheErrorFormWhoseButtonLoadsThePageAgain) {
    FakeWebView* web = open("https://news.example.com/page");
    web->navigate(QUrl("https://news.example.com/next"));
    RunLoop::processEvents();
    // The number of requests so far, so the reload shows up as exactly one more.
    const qsizetype loads = web->requested.size();
    web->callbacks.pageCrashed();
    EXPECT_TRUE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_TRUE(page->loadErrorLabel()->text().startsWith("页面加载失败"));
    EXPECT_FALSE(web->isVisibleTo(page));
    ASSERT_TRUE(page->reloadButton()->isVisibleTo(page));
    page->reloadButton()->click();
    RunLoop::processEvents();
    ASSERT_EQ(web->requested.size(), loads + 1);
    // The query is stripped before comparing, because each request is built with a fresh
    // timestamp.
    EXPECT_EQ(web->requested.last().adjusted(QUrl::RemoveQuery), QUrl("https://news.example.com/next"));
    EXPECT_FALSE(page->loadErrorLabel()->isVisibleTo(page));
    EXPECT_TRUE(web->isVisibleTo(page));
}

TEST_F(WebPageTest, ThePageLogKeepsItsLastLinesAndNothingOfAnEarlierPage) {
    FakeWebView* web = open("https://news.example.com/page");
    // After 20000 log calls, at most 1000 lines are kept, and the newest one ends the log.
    for (int i = 0; i < 20000; ++i) web->pageCalls("log", {QStringLiteral("line %1").arg(i)});
    RunLoop::processEvents();
    ASSERT_FALSE(page->pageLog().isEmpty());
    EXPECT_LE(page->pageLog().size(), 1000);
    EXPECT_EQ(page->pageLog().last(), "line 19999");
    // A navigation that loads nothing keeps the log; the next document's log starts empty.
    web->callbacks.decideNavigation(QUrl("https://news.example.com/no-content"), true);
    RunLoop::processEvents();
    EXPECT_EQ(page->pageLog().last(), "line 19999");
    web->navigate(QUrl("https://news.example.com/next"));
    RunLoop::processEvents();
    EXPECT_TRUE(page->pageLog().isEmpty());
    web->pageCalls("log", {"next"});
    RunLoop::processEvents();
    EXPECT_EQ(page->pageLog(), QStringList{"next"});
}

TEST_F(WebPageTest, PersonalDataAndActionsOnlyForOperatorPages) {
    signIn();
    FakeWebView* web = open("http://127.0.0.1:18093/pages/bridge.html");
    // On the loopback operator page, the document script and the page's query both carry the
    // mobile number.
    ASSERT_FALSE(web->documentScripts.isEmpty());
    EXPECT_TRUE(web->documentScripts.last().contains("13800000000"));
    EXPECT_TRUE(QUrlQuery(web->current).hasQueryItem("trovu_mobile"));

    int homes = 0;
    QObject probe;
    NotificationCenter::defaultCenter().addObserver(&probe, "goHome", [&homes](const Notification&) { ++homes; });
    // On a host outside the operator origins, the new document script has neither the mobile
    // number nor the name. "goHome" and "share" calls do nothing there.
    web->navigate(QUrl("https://news.example.com/page"));
    EXPECT_FALSE(web->documentScripts.last().contains("13800000000"));
    EXPECT_FALSE(web->documentScripts.last().contains("张三"));
    web->pageCalls("goHome");
    web->pageCalls("share", {"a", "b", "https://news.example.com"});
    RunLoop::processEvents();
    EXPECT_EQ(homes, 0);
    EXPECT_TRUE(ShareService::shared().presentedSheets.isEmpty());

    // Back on an operator page the actions work again.
    web->navigate(QUrl("https://m.trovu.cn/page"));
    web->pageCalls("goHome");
    RunLoop::processEvents();
    EXPECT_EQ(homes, 1);
}

TEST_F(WebPageTest, SignInAndOutReachThePageAndRefreshItsValues) {
    FakeWebView* web = open("https://m.trovu.cn/page");
    signIn();
    // Sign-in calls the page's stateCallback with 'login' and rebuilds the document script with
    // the new values. Sign-out does the same with 'logout' and the user removed.
    NotificationCenter::defaultCenter().postNotificationName("loginSuccess");
    EXPECT_TRUE(web->scripts.contains(
        "try {Trovu.stateCallback('login');}catch(e){log(e.name + \":\" + e.message)};"));
    EXPECT_TRUE(web->documentScripts.last().contains("13800000000"));
    app->user.clear();
    NotificationCenter::defaultCenter().postNotificationName("logoutSuccess");
    EXPECT_TRUE(web->scripts.contains(
        "try {Trovu.stateCallback('logout');}catch(e){log(e.name + \":\" + e.message)};"));
    EXPECT_FALSE(web->documentScripts.last().contains("13800000000"));
    // After back the page hears no more of them.
    const qsizetype before = web->scripts.size();
    // After back, the screen stops listening, so a later "loginSuccess" adds no script.
    page->back();
    NotificationCenter::defaultCenter().postNotificationName("loginSuccess");
    EXPECT_EQ(web->scripts.size(), before);
}

TEST_F(WebPageTest, TheShareResultArrivesAsAValueNotAsScript) {
    FakeWebView* web = open("https://m.trovu.cn/page");
    web->pageCalls("share", {"主题", "内容", "https://m.trovu.cn/page"});
    RunLoop::processEvents();
    ASSERT_EQ(ShareService::shared().presentedSheets.size(), 1);
    EXPECT_EQ(ShareService::shared().presentedSheets.first().title, "主题");
    // The share result contains quotes and parentheses. It reaches the page as a double-quoted
    // string literal with its double quote escaped, so the whole text stays a single argument.
    ASSERT_TRUE(ShareService::shared().completeShare("wx'); evil('\"", true));
    RunLoop::processEvents();
    ASSERT_FALSE(web->scripts.isEmpty());
    EXPECT_EQ(web->scripts.last(),
              "try {Trovu.shareCallback(\"wx'); evil('\\\"\");}catch(e){log(e.name + \":\" + e.message)};");
}

TEST_F(WebPageTest, TheChoiceOnTheShareSheetReachesThePage) {
    FakeWebView* web = open("https://m.trovu.cn/page");
    page->show();
    ScreenDriver driver(page);
    // Builds the callback script expected for a given share result.
    const auto callback = [](const char* result) {
        return QStringLiteral("try {Trovu.shareCallback(\"%1\");}catch(e){log(e.name + \":\" + e.message)};").arg(result);
    };
    const auto share = [&] {
        web->pageCalls("share", {"主题", "一起坐B1路", "https://m.trovu.cn/b1"});
        RunLoop::processEvents();
        driver.settle();
    };
    share();
    // Copy link puts the content, a space and the link on the pasteboard, and answers "copylink".
    // Mail opens a mailto address and answers "email". Cancel answers with an empty result.
    ASSERT_TRUE(driver.tapActionSheetButton("复制链接"));
    RunLoop::processEvents();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "一起坐B1路 https://m.trovu.cn/b1");
    ASSERT_FALSE(web->scripts.isEmpty());
    EXPECT_EQ(web->scripts.last(), callback("copylink"));

    share();
    ASSERT_TRUE(driver.tapActionSheetButton("邮件"));
    RunLoop::processEvents();
    EXPECT_EQ(URLOpener::opened().last().scheme(), "mailto");
    EXPECT_EQ(web->scripts.last(), callback("email"));

    share();
    ASSERT_TRUE(driver.tapActionSheetButton("取消"));
    RunLoop::processEvents();
    EXPECT_EQ(web->scripts.last(), callback(""));

    // A page asking again and again while the sheet is up: one sheet, each earlier ask answered.
    const qsizetype before = web->scripts.size();
    // Three asks arrive while a sheet is up. Only one sheet is shown, and each earlier ask is
    // answered at once with an empty result. The tap on the sheet then answers the last ask.
    for (int i = 0; i < 3; ++i) share();
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1);
    EXPECT_EQ(web->scripts.mid(before), QStringList(2, callback("")));
    ASSERT_TRUE(driver.tapActionSheetButton("复制链接"));
    RunLoop::processEvents();
    EXPECT_EQ(web->scripts.mid(before), (QStringList{callback(""), callback(""), callback("copylink")}));
}

TEST_F(WebPageTest, LogAndAlertTextsAreCappedAndPlain) {
    FakeWebView* web = open("https://news.example.com/page");
    // A 5000-character log line is cut to 256 characters.
    web->pageCalls("log", {QString(5000, QChar('x'))});
    web->pageCalls("alert", {"<b>提醒</b>"});
    RunLoop::processEvents();
    // Control characters are dropped, and the CR LF pair becomes a single space. What remains is
    // "a[2J]0;t fake line1mb", the same text that reaches the program's log on one line.
    web->pageCalls("log", {"a\x1b[2J\x1b]0;t\x07\r\nfake line\u009b1m\u202Eb"});
    // A bridge action whose name contains control characters is refused. Its name is logged with
    // the same cleaning, the newline becoming a space.
    web->pageCalls("bridgeAction\x1b[2J\nfake", {});
    RunLoop::processEvents();
    ASSERT_EQ(page->pageLog().size(), 2);
    EXPECT_EQ(page->pageLog().first(), QString(256, QChar('x')));
    EXPECT_EQ(page->pageLog().last(), "a[2J]0;t fake line1mb");
    // What reaches the program's log is one line without control characters.
    for (const QString& line : logLines) {
        EXPECT_FALSE(line.contains('\n') || line.contains('\r') || line.contains(QChar(0x1b)) || line.contains(QChar(0x9b)))
            << line.toStdString();
    }
    EXPECT_TRUE(logged("web page log: a[2J]0;t fake line1mb"));
    EXPECT_TRUE(logged("bridge action bridgeAction[2J fake refused"));
}

TEST_F(WebPageTest, PopUpAnswersFromAPageThatIsNotAPopUpWriteNothing) {
    app->currentCity = {{"citycode", "0591"}};
    FakeWebView* web = open("https://m.trovu.cn/page");
    // A "popOKButton" call from a page that was not opened as a pop-up leaves popHistory empty,
    // even with a current city set.
    web->pageCalls("popOKButton", {1});
    RunLoop::processEvents();
    EXPECT_TRUE(app->popHistory.isEmpty());
}

TEST_F(WebPageTest, ScriptsCarryValuesAsJsonLiterals) {
    QJsonObject values = WebBridgeScript::bridgeValues(true);
    values.insert("getUserName", "'); alert(1); ('\u2028");
    const QString script = WebBridgeScript::documentScript(values, "https://m.trovu.cn");
    EXPECT_TRUE(script.contains("\"'); alert(1); ('\\u2028\""));
    EXPECT_FALSE(script.contains(QChar(0x2028)));
    // Values built for a page outside the operator origins have no phone entry.
    EXPECT_FALSE(WebBridgeScript::bridgeValues(false).contains("getUserPhone"));
}

TEST_F(WebPageTest, DialableKeepsOnlyWhatADiallerTakes) {
    // Only ASCII digits, "+" and "#" are kept. "javascript:alert(1)" keeps just "1", and
    // full-width digits are dropped, which leaves an empty string.
    EXPECT_EQ(WebViewController::dialable("0591-8765 4321"), "059187654321");
    EXPECT_EQ(WebViewController::dialable("+86 (591) 96777#1"), "+8659196777#1");
    EXPECT_EQ(WebViewController::dialable("javascript:alert(1)"), "1");
    EXPECT_EQ(WebViewController::dialable("１２３"), "");
}

}  // namespace
