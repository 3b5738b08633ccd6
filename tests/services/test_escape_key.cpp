// Escape on a waiting choice, delivered through the window system with its stamps: it takes
// the cancel button of the sheet or alert drawn on top in its window, one per press, whatever
// has the focus (a text field, a page's view); not a press made before the choice came on
// screen, not a key's repeat, and nothing at all for a choice without a cancel button. Through
// the real wiring against the in-process simulator.
#include "account_fixture.h"
#include "support/FingerTap.h"

#include "platform/Clock.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIRecorder.h"
#include "platform/ui/UITextField.h"
#include "query/QueryScreens.h"
#include "shell/web/WebScreens.h"
#include "support/FakeWebView.h"

namespace {

class EscapeKey : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        QueryScreens::registerScreens();
        WebScreens::registerScreens();
        FakeWebView::install();
        URLOpener::clear();
    }
    void TearDown() override {
        URLOpener::clear();
        AccountFixture::TearDown();
        FakeWebView::uninstall();
    }

    void escape(qint64 madeMs, bool repeat = false) {
        finger::key(window(), Qt::Key_Escape, madeMs, repeat);
        settle();
    }
    // The settings' refresh-rate sheet, on show.
    void openRateSheet() {
        ASSERT_TRUE(driver->tap(QStringLiteral("系统设置")));
        ASSERT_TRUE(driver->tap(QStringLiteral("刷新频率")));
        ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1);
    }
    // A push announcing a newer version: an alert "否" (its cancel button) / "是" (the store page).
    void pushNewVersion() {
        app().didReceiveRemoteNotification(QVariantMap{{"notifytype", "2"}, {"VersionCode", "999999"}});
        settle();
    }
    // A page screen pushed on the tab shown; its view, which has the page's alerts.
    FakeWebView* openPage() {
        if (!ScreenFactory::open(ScreenName::kWeb, top()->navigationController(),
                                 {.intent = {{WebIntent::kIndexUrl, "qrc:/web/1.html"}}}))
            return nullptr;
        settle();
        return FakeWebView::last();
    }
    void selectTab(int index) {
        splash()->main->setSelectedIndex(index);
        settle();
    }
    // The messages of the alerts on screen, sorted.
    [[nodiscard]] static QStringList alertsShown() {
        QStringList out;
        for (const UIAlertView* a : UIAlertView::visibleAlerts())
            if (a->isVisible()) out << a->message();
        out.sort();
        return out;
    }
};

TEST_F(EscapeKey, EscapeOnASheetTakesItsCancelButtonButNotAPressMadeBeforeItShowed) {
    startWithPointer();
    const qint64 rate = app().rate;
    const qint64 before = now();
    RunLoop::advance(1);
    openRateSheet();
    escape(before);   // pressed while the settings screen was shown, delivered late
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1);
    escape(now(), true);   // a key held since then, repeating
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1);

    RunLoop::advance(1);
    const size_t records = UIRecorder::entries().size();
    escape(now());
    EXPECT_TRUE(UIActionSheet::visibleSheets().isEmpty());
    EXPECT_EQ(app().rate, rate);
    EXPECT_EQ(topName(), "SettingViewController");
    EXPECT_EQ(UIRecorder::entries().size(), records);   // nothing else came of it
    escape(now());   // nothing waits: the screen stays
    EXPECT_EQ(topName(), "SettingViewController");
}

// A sheet, and an alert over it: one press closes the alert, the next the sheet.
TEST_F(EscapeKey, StackedChoicesCloseOnePerPressTheTopOneFirst) {
    startWithPointer();
    openRateSheet();
    pushNewVersion();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1);
    RunLoop::advance(1);
    escape(now());
    EXPECT_TRUE(UIAlertView::visibleAlerts().isEmpty());
    EXPECT_TRUE(URLOpener::opened().isEmpty());   // "否", not the store page
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1);
    escape(now(), true);   // the same key held: its repeat closes nothing more
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1);
    escape(now());
    EXPECT_TRUE(UIActionSheet::visibleSheets().isEmpty());
    EXPECT_EQ(topName(), "SettingViewController");
}

// Escape goes to the window it is pressed in: a choice waiting in another window stays.
TEST_F(EscapeKey, AChoiceInAnotherWindowIsNotClosedFromThisOne) {
    startWithPointer();
    openRateSheet();
    QWidget other;
    other.resize(375, 667);
    other.show();
    auto* alert = new UIAlertView(QString(), QStringLiteral("elsewhere"), nullptr, QStringLiteral("取消"));
    alert->showInView(&other);
    settle();
    RunLoop::advance(1);
    escape(now());
    EXPECT_TRUE(UIActionSheet::visibleSheets().isEmpty());
    EXPECT_EQ(UIAlertView::visibleAlerts(&other).size(), 1);
    finger::key(&other, Qt::Key_Escape, now());
    EXPECT_TRUE(UIAlertView::visibleAlerts(&other).isEmpty());
}

// A page's alerts cover the page only: one that comes while an alert over the whole window
// waits is drawn under it, and Escape, with the focus in the page, closes the window's first.
TEST_F(EscapeKey, AnAlertOverAPageClosesBeforeThePagesOwnAlertUnderIt) {
    startWithPointer();
    FakeWebView* view = openPage();
    ASSERT_NE(view, nullptr);
    const QPointer<UIViewController> page = top();
    view->setFocusPolicy(Qt::StrongFocus);
    ASSERT_TRUE(tapLikeAFinger(view));
    ASSERT_EQ(window()->focusWidget(), view);
    pushNewVersion();
    view->pageAlerts("one");
    view->pageAlerts("two");
    settle();
    ASSERT_EQ(alertsShown(), QStringList({"Trovu已经有新版本了，是否现在升级？", "one"}));
    RunLoop::advance(1);
    escape(now());
    EXPECT_EQ(alertsShown(), QStringList({"one"}));
    EXPECT_TRUE(URLOpener::opened().isEmpty());
    escape(now());   // the page's next one follows
    EXPECT_EQ(alertsShown(), QStringList({"two"}));
    RunLoop::advance(1);
    escape(now());
    EXPECT_TRUE(alertsShown().isEmpty());
    EXPECT_EQ(top(), page.data());
}

// An alert left waiting on a page of a tab no longer shown is not the one on top, though it
// came last: the shown tab's page's alert is; back on the other tab, its alert is.
TEST_F(EscapeKey, AnAlertOnATabNotShownLeavesEscapeToTheShownOne) {
    startWithPointer();
    const struct {
        int tab;
        const char* alert;
    } tabs[] = {{1, "on the query tab"}, {3, "on the More tab"}};
    for (const auto& t : tabs) {
        selectTab(t.tab);
        FakeWebView* view = openPage();
        ASSERT_NE(view, nullptr);
        view->pageAlerts(QString::fromUtf8(t.alert));
        settle();
    }
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.alert);
        selectTab(t.tab);
        ASSERT_EQ(alertsShown(), QStringList({QString::fromUtf8(t.alert)}));
        RunLoop::advance(1);
        escape(now());
        EXPECT_TRUE(alertsShown().isEmpty());
    }
    EXPECT_TRUE(UIAlertView::visibleAlerts().isEmpty());
}

// With the focus in a text field, Escape still goes to the choice; a choice without a cancel
// button ("清空查询历史？" offers 是 and 否) takes nothing from it.
TEST_F(EscapeKey, TheFocusedFieldDoesNotKeepEscapeFromTheChoice) {
    startWithPointer();
    ASSERT_TRUE(driver->tap(QStringLiteral("用户中心")));
    ASSERT_EQ(topName(), "UserLoginViewController");
    auto* field = driver->find<UITextField>(QStringLiteral("mobileTextField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(tapLikeAFinger(field));
    ASSERT_EQ(window()->focusWidget(), field);
    field->setText(QStringLiteral("138"));
    pushNewVersion();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1);
    RunLoop::advance(1);
    escape(now());
    EXPECT_TRUE(UIAlertView::visibleAlerts().isEmpty());
    EXPECT_TRUE(URLOpener::opened().isEmpty());
    EXPECT_EQ(topName(), "UserLoginViewController");
    EXPECT_EQ(field->text(), "138");

    app().historyOfQuery = {QVariantMap{{"type", "2"}, {"stationname", QStringLiteral("火车站")}}};
    selectTab(1);
    ASSERT_TRUE(driver->tap(QStringLiteral("dustbinButton")));
    settle();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(UIAlertView::visibleAlerts().first()->message(), "清空查询历史？");
    RunLoop::advance(1);
    escape(now());
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(app().historyOfQuery.size(), 1);
    ASSERT_TRUE(driver->tapAlertButton(QStringLiteral("否")));
    EXPECT_EQ(app().historyOfQuery.size(), 1);
}

}  // namespace
