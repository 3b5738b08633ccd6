// Presses the person made before what they land on was in view, delivered through the window
// system with its stamps: a sheet shown after the time of day jumped, a screen pushed, popped
// or a tab changed under queued input, and the second half of a double click whose first half
// changed the screen. Through the real wiring against the in-process simulator.
#include "account_fixture.h"
#include "support/FingerTap.h"

#include "platform/Clock.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "services/news/NewsScreens.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

class StaleInput : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        NewsScreens::registerScreens();
    }

    [[nodiscard]] QPoint centreOf(const QWidget* w) const { return w->mapTo(window(), w->rect().center()); }
    // Where the row with that title of the screen shown is, in the window.
    [[nodiscard]] QPoint rowTitled(const QString& title) const {
        for (const QLabel* label : top()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == title) return centreOf(label);
        ADD_FAILURE() << "no row " << title.toStdString();
        return {};
    }
    [[nodiscard]] QWidget* sheetButton(const QString& title) const {
        const auto sheets = UIActionSheet::visibleSheets();
        if (sheets.size() != 1) return nullptr;
        for (QPushButton* b : sheets.first()->findChildren<QPushButton*>())
            if (b->text() == title) return b;
        return nullptr;
    }
    // Back on the list, once what was opened has finished loading.
    void backToTheList() {
        ASSERT_TRUE(waitFor([] { return !ProgressHUD::isShown(); }));
        if (auto* nav = top()->navigationController()) nav->popToRootViewControllerAnimated(false);
        splash()->main->setSelectedIndex(3);
        settle();
    }
};

// The window system's stamps follow the monotonic clock and the time of day jumps (a clock
// step, a suspend): a tap made before the sheet showed never counts, one made a second after
// always. The same when our monotonic clock steps too and the window system's does not (a
// clock faked for the program alone).
TEST_F(StaleInput, ASheetTakesItsTapsWhicheverWayTheClockJumps) {
    startWithPointer();
    ASSERT_TRUE(driver->tap(QStringLiteral("系统设置")));
    ASSERT_EQ(topName(), "SettingViewController");
    qint64 lagMs = 0;   // how far the window system's clock fell behind ours
    struct Case {
        const char* jump;
        double seconds;
        bool monotonicToo;
        const char* then;   // what the later tap lands on: a button or "beside" the sheet
        qint64 rate;        // the refresh rate after it
    };
    const Case cases[] = {
        {"-10 min", -600, false, "5秒", 5},
        {"-1 s", -1, false, "15秒", 15},
        {"0", 0, false, "返回", 15},
        {"+1 s", 1, false, "5秒", 5},
        {"+5 min", 300, false, "beside", 5},
        {"+9 min", 540, false, "15秒", 15},
        {"+11 min", 660, false, "5秒", 5},
        {"+5 min, the monotonic clock too", 300, true, "15秒", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jump);
        if (c.monotonicToo) {
            RunLoop::advance(c.seconds);
            lagMs += qint64(c.seconds * 1000);
            finger::send(window(), QEvent::MouseMove, QPoint(5, 300), now() - lagMs);
        } else {
            RunLoop::shiftWallClock(c.seconds);
        }
        const qint64 shown = now();
        const qint64 rate = app().rate;
        ASSERT_TRUE(driver->tap(QStringLiteral("刷新频率")));
        QWidget* ten = sheetButton(QStringLiteral("10秒"));
        ASSERT_NE(ten, nullptr);
        finger::tapAt(window(), centreOf(ten), shown - 200 - lagMs);
        settle();
        EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1);
        EXPECT_EQ(app().rate, rate);

        RunLoop::advance(1);
        const QString then = QString::fromUtf8(c.then);
        QWidget* button = then == QStringLiteral("beside") ? nullptr : sheetButton(then);
        ASSERT_TRUE(button || then == QStringLiteral("beside"));
        finger::tapAt(window(), button ? centreOf(button) : QPoint(187, 120), now() - lagMs, 0);
        settle();
        EXPECT_TRUE(UIActionSheet::visibleSheets().isEmpty());
        EXPECT_EQ(app().rate, c.rate);
        if (!c.monotonicToo) RunLoop::shiftWallClock(-c.seconds);
    }
}

// A press made while a screen change waited (the main thread was busy), delivered after it,
// before the screen's first frame or after: it does not act on the screen that came; a press
// made on that screen does.
TEST_F(StaleInput, APressMadeBeforeAScreenCameIntoViewDoesNotActOnIt) {
    startWithPointer();
    const QPoint news = rowTitled(QStringLiteral("资讯公告"));
    const auto stack = [this] { return top()->navigationController(); };
    struct Case {
        const char* what;
        std::function<void()> before;   // sets the stage, unhurried
        std::function<void()> change;   // what the press waited behind
        std::function<QPoint()> at;     // where the press lands once it is delivered
        const char* shown;              // the screen it lands on
        const char* opens;              // what a press made on that screen opens
    };
    const Case cases[] = {
        {"pushed", [] {}, [&] { ScreenFactory::open(ScreenName::kUserLogin, stack()); },
         [&] { return centreOf(driver->find<UIButton>(QStringLiteral("registerButton"))); }, "UserLoginViewController",
         "UserRegisterViewController"},
        {"popped", [&] { ScreenFactory::open(ScreenName::kUserLogin, stack()); },
         [&] { stack()->popViewControllerAnimated(true); }, [&] { return news; }, "MoreViewController",
         "NewsListViewController"},
        {"tab switched", [&] { splash()->main->setSelectedIndex(0); }, [&] { splash()->main->setSelectedIndex(3); },
         [&] { return news; }, "MoreViewController", "NewsListViewController"},
    };
    for (const Case& c : cases) {
        for (const bool framed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (framed ? ", after its first frame" : ", before its first frame"));
            c.before();
            settle();
            RunLoop::advance(1);
            const qint64 made = now() - 100;
            c.change();
            if (framed) settle();
            const QPoint at = c.at();
            finger::tapAt(window(), at, made);
            settle();
            EXPECT_EQ(topName(), c.shown);

            RunLoop::advance(1);
            finger::tapAt(window(), at, now(), 0);
            settle();
            EXPECT_EQ(topName(), c.opens);
            backToTheList();
        }
    }
}

// The sign-in ends between the two clicks of a double click on 登录 and the list comes back:
// the second click was aimed with the first and opens nothing on the list. A click of its
// own later opens the row under it.
TEST_F(StaleInput, ADoubleClickOnSignInOpensNothingOnTheListBeneath) {
    startWithPointer();
    for (const int gapMs : {40, 80, 150}) {
        SCOPED_TRACE(gapMs);
        ASSERT_TRUE(driver->tap(QStringLiteral("用户中心")));
        ASSERT_EQ(topName(), "UserLoginViewController");
        driver->type(QStringLiteral("mobileTextField"), QString::fromLatin1(UserCenterService::kDemoMobile));
        driver->type(QStringLiteral("passwordTextField"), QString::fromLatin1(UserCenterService::kDemoPassword));
        const QPoint at = centreOf(driver->find<UIButton>(QStringLiteral("loginButton")));
        const int requests = userCenter->requestCount();
        const qint64 first = now();
        finger::tapAt(window(), at, first, 0);
        RunLoop::advance(gapMs / 2000.0);
        ASSERT_TRUE(waitFor([&] { return topName() == "MoreViewController"; }));
        RunLoop::advance(gapMs / 2000.0);
        finger::tapAt(window(), at, first + gapMs, 0);
        settle();
        EXPECT_EQ(topName(), "MoreViewController");
        EXPECT_EQ(userCenter->requestCount() - requests, 1);
        EXPECT_EQ(app().user.value(QStringLiteral("mobile")).toString(), QString::fromLatin1(UserCenterService::kDemoMobile));

        RunLoop::advance(1);
        finger::tapAt(window(), at, now(), 0);
        settle();
        EXPECT_EQ(topName(), "NewsListViewController");
        backToTheList();
        ASSERT_TRUE(driver->tap(QStringLiteral("用户中心")));
        ASSERT_TRUE(driver->tap(QStringLiteral("logoutButton")));
        ASSERT_EQ(topName(), "MoreViewController");
    }
}

// The first click of a double click on a row opens a sheet over it: the second click, aimed
// with the first, leaves the sheet up instead of closing it as a tap beside it.
TEST_F(StaleInput, TheSecondClickOfADoubleClickLeavesUpTheSheetTheFirstOpened) {
    startWithPointer();
    ASSERT_TRUE(driver->tap(QStringLiteral("系统设置")));
    const QPoint row = rowTitled(QStringLiteral("刷新频率"));
    const qint64 first = now();
    finger::send(window(), QEvent::MouseButtonPress, row, first);
    RunLoop::advance(0.04);
    finger::send(window(), QEvent::MouseButtonRelease, row, first + 40);
    settle();
    ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1);
    RunLoop::advance(0.04);
    finger::tapAt(window(), row, first + 80, 0);
    settle();
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1);

    RunLoop::advance(1);
    finger::tapAt(window(), row, now(), 0);   // a click of its own, beside the sheet
    settle();
    EXPECT_TRUE(UIActionSheet::visibleSheets().isEmpty());
}

}  // namespace
