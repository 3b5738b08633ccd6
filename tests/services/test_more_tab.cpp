// The More tab's rows and what each opens, the feedback form under the keyboard, and the
// data-traffic screens from the simulator's answers, through the real wiring.
#include "account_fixture.h"
#include "support/FingerTap.h"

#include "app/AppScreens.h"
#include "platform/ui/AVCaptureDevice.h"
#include "platform/ShareService.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/URLOpener.h"
#include "protocol/GeneralParam.h"
#include "services/feedback/FeedbackViewController.h"
#include "services/traffic/KKMyOrderController.h"
#include "services/traffic/KKMyProductViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ServiceSettings.h"
#include "shell/menus/DebugViewController.h"
#include "shell/menus/MoreItemViewCell.h"
#include "shell/menus/MoreViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QUrlQuery>

namespace {

// Every row title in the order the first test flattens allItems, section by section; comparing the
// whole list checks the order and the count at once.
const QStringList kTitles = {"用户中心", "城市选择", "资讯公告", "流量套餐", "车号查询", "一卡通查询 | 充值",
                             "扫一扫", "好友分享", "系统设置", "关于我们"};

// Helpers that reach the More screen, save a user, count the simulator's requests, script the
// usage reply, and walk from the data-traffic row to the orders and products screens.
class MoreTab : public AccountFixture {
protected:
    // Takes the root of the selected tab's navigation stack; it yields null when that tab is not a
    // navigation controller, when its stack is empty (QList::value gives a null pointer), or when
    // the root is another screen, so callers assert on it before use.
    [[nodiscard]] MoreViewController* more() const {
        auto* nav = qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
        return nav ? qobject_cast<MoreViewController*>(nav->viewControllers().value(0)) : nullptr;
    }
    // Every test that uses this calls it before startOnMore, so the user is already saved when the
    // tab starts; the ASSERT_TRUE here only returns from this helper, not from the test.
    void signIn() {
        const QVariantMap user{{"mobile", UserCenterService::kDemoMobile}, {"cnname", QStringLiteral("演示用户")},
                               {"sex", "1"}, {"regtime", "2026-01-01 08:00:00"}};
        ASSERT_TRUE(LocalFiles::saveUser(user));
    }
    // Counts every recorded request with this command type since the bus's list was last cleared,
    // so tests compare counts taken before and after an action.
    [[nodiscard]] int requestsOf(int32_t command) const {
        int n = 0;
        for (const BusServer::Request& r : bus->requests()) n += r.cmdType == command ? 1 : 0;
        return n;
    }
    // Replaces the usage handler, so each later usage query gets a GeneralParam carrying this str1
    // and an empty second reply field; the lambda holds its own copy of the text, so the handler
    // stays valid after this call returns.
    void answer172With(const QString& str1) {
        bus->setHandler(CommandType::kDataflowUsage, [str1](const BusServer::Request&) {
            GeneralParam out;
            out.str1 = str1;
            return BusServer::Reply{out.serialize(), {}};
        });
    }
    // The orders screen opened from the data-traffic row.
    KKMyOrderController* openOrders() {
        // Returns null rather than failing, so each caller decides whether to assert; the tap
        // fails when the row is not on screen.
        if (!driver->tap(QStringLiteral("流量套餐"))) return nullptr;
        if (!waitFor([&] { return topName() == "KKMyOrderController"; })) return nullptr;
        return qobject_cast<KKMyOrderController*>(top());
    }
    KKMyProductViewController* openProducts() {
        // Goes through the orders screen first, because the products screen is only reached by its
        // queryButton; settle after the wait lets the two tables fill before the caller reads
        // them.
        if (!openOrders() || !driver->tap("queryButton")) return nullptr;
        if (!waitFor([&] { return topName() == "KKMyProductViewController"; })) return nullptr;
        settle();
        return qobject_cast<KKMyProductViewController*>(top());
    }
    // Looks the cell up in bottomTv by row and finds its child button named "operation"; null when
    // no cell exists for that row.
    UIButton* productButton(KKMyProductViewController* screen, int row) {
        UITableViewCell* cell = screen->bottomTv->cellForRowAtIndexPath(IndexPath{0, row});
        return cell ? cell->findChild<UIButton*>("operation") : nullptr;
    }
};

TEST_F(MoreTab, ListsItsRowsInFourSectionsAndEachOpensItsScreen) {
    startOnMore();
    MoreViewController* screen = more();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(driver->isShowing(QStringLiteral("更多")));
    UITableView* table = screen->moreMenuTableView;
    // The four sections hold the ten titles of kTitles between them.
    ASSERT_EQ(table->numberOfSections(), 4);
    QStringList titles;
    for (const auto& section : screen->allItems)
        for (const MoreItemObject& item : section) titles << item.title;
    EXPECT_EQ(titles, kTitles);
    // Both heights are compared with exact double equality, so the screen must return exactly
    // these values.
    EXPECT_EQ(screen->heightForHeaderInSection(table, 0), 20.0);
    EXPECT_EQ(screen->heightForFooterInSection(table, 0), 0.1);
    // No user was saved in this test, so the user-centre row shows the signed-out text; the city
    // row shows the default city.
    EXPECT_TRUE(driver->isShowing(QStringLiteral("未登录")));
    EXPECT_TRUE(driver->isShowing(QStringLiteral("厦门")));

    // The share row is tried before registerAppScreens; its sheet comes from ShareService, and
    // cancelling it closes the sheet so later taps reach the table.
    ASSERT_TRUE(driver->tap(QStringLiteral("好友分享")));
    settle();
    ASSERT_EQ(ShareService::shared().presentedSheets.size(), 1);
    EXPECT_FALSE(ShareService::shared().presentedSheets[0].text.isEmpty());
    ASSERT_TRUE(driver->tapActionSheetButton(QStringLiteral("取消")));

    // Every screen the program registers (the debug row's, which comes with them, is not listed above).
    registerAppScreens();
    // A camera allowed, for the scanner; put back as the other tests expect it.
    struct Camera {
        // Sets the camera up on construction and restores it on destruction, so the global camera
        // state is put back even when an ASSERT ends the test early.
        Camera() {
            AVCaptureDevice::setAvailable(true);
            AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus::Authorized);
        }
        ~Camera() {
            AVCaptureDevice::setAvailable(false);
            AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus::NotDetermined);
        }
    } camera;
    struct Case {
        const char* title;
        const char* opens;
    };
    const Case cases[] = {
        {"用户中心", "UserLoginViewController"},
        {"城市选择", "CitySelectorViewController"},
        {"系统设置", "SettingViewController"},
        {"车号查询", "QueryBusNumberViewController"},
        {"一卡通查询 | 充值", "ECardViewController"},
        {"扫一扫", "ScanViewController"},
        {"关于我们", "AboutUSViewController"},
        {"资讯公告", "NewsListViewController"},   // last: its loading notice covers the rows a while
    };
    // SCOPED_TRACE tags any failure in this pass with the row's title.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(driver->tap(QString::fromUtf8(c.title)));
        settle();
        EXPECT_EQ(topName(), c.opens);
        // A row that presented its screen instead of pushing it is dismissed first; popping to the
        // root then leaves the More rows tappable for the next case.
        if (screen->presentedViewController()) screen->dismissViewController(false);
        screen->navigationController()->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(MoreTab, BothShareRowsCopyTheRecommendationOrMailIt) {
    registerAppScreens();
    startOnMore();
    // Cleared so that opened() holds only the URLs this test causes.
    URLOpener::clear();
    // The Trovu edition's store page (its APP_ID in the shipped editions).
    const QString store = QStringLiteral("https://apps.trovu.example/app/id495755131");
    // The exact text expected on both clipboards and in the mail body: the sentence followed by
    // the store link.
    const QString recommendation = QStringLiteral("我正在用Trovu查公交，车辆到站实时可查。推荐你也试试Trovu，下载地址：") + store;
    struct Case {
        const char* what;
        QStringList taps;   // from the More tab to the share row
        QString subject;
    };
    const Case cases[] = {
        {"More", {QStringLiteral("好友分享")}, QStringLiteral("好友分享")},
        {"About", {QStringLiteral("关于我们"), QStringLiteral("向朋友推荐")}, QStringLiteral("Trovu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT_TRUE inside this lambda ends only the lambda, so a failed tap is reported but
        // the case still runs on.
        const auto openSheet = [&] {
            for (const QString& title : c.taps) {
                ASSERT_TRUE(driver->tap(title));
                settle();
            }
        };
        // Each case starts with no recorded UI events.
        UIRecorder::clear();
        openSheet();
        EXPECT_EQ(ScreenDriver::lastActionSheet().buttons,
                  (QStringList{QStringLiteral("复制链接"), QStringLiteral("邮件"), QStringLiteral("取消")}));
        ASSERT_TRUE(driver->tapActionSheetButton(QStringLiteral("复制链接")));
        // The copy must reach both the platform pasteboard and the Qt clipboard.
        EXPECT_EQ(UIPasteboard::generalPasteboard().string(), recommendation);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), recommendation);
        EXPECT_EQ(driver->currentToast(), QStringLiteral("已复制到剪贴板"));
        // Choosing a button also closes the sheet.
        EXPECT_TRUE(UIActionSheet::visibleSheets().isEmpty());
        // Back to the More rows, so the next openSheet starts from the same place.
        more()->navigationController()->popToRootViewControllerAnimated(false);
        settle();

        openSheet();
        ASSERT_TRUE(driver->tapActionSheetButton(QStringLiteral("邮件")));
        ASSERT_FALSE(URLOpener::opened().isEmpty());
        // The mail choice is expected to open a mailto URL; the last entry is the one this tap
        // added.
        const QUrl mail = URLOpener::opened().last();
        EXPECT_EQ(mail.scheme(), "mailto");
        // An empty path means the mail names no recipient.
        EXPECT_TRUE(mail.path().isEmpty());
        const QUrlQuery fields(mail);
        // FullyDecoded turns the percent-encoded query back into plain text, so it compares
        // directly with the expected subject and body.
        EXPECT_EQ(fields.queryItemValue("subject", QUrl::FullyDecoded), c.subject);
        EXPECT_EQ(fields.queryItemValue("body", QUrl::FullyDecoded), recommendation);
        more()->navigationController()->popToRootViewControllerAnimated(false);
        settle();

        // "取消" shares nothing and leaves the screen usable.
        const auto opened = URLOpener::opened().size();
        UIPasteboard::generalPasteboard().setString(QString());
        openSheet();
        ASSERT_TRUE(driver->tapActionSheetButton(QStringLiteral("取消")));
        EXPECT_EQ(URLOpener::opened().size(), opened);
        EXPECT_TRUE(UIPasteboard::generalPasteboard().string().isEmpty());
        EXPECT_TRUE(UIActionSheet::visibleSheets().isEmpty());
        more()->navigationController()->popToRootViewControllerAnimated(false);
        settle();
    }
    // After three rounds of sheets per share row, another row still opens its screen.
    ASSERT_TRUE(driver->tap(QStringLiteral("系统设置")));
    settle();
    EXPECT_EQ(topName(), "SettingViewController");
}

TEST_F(MoreTab, FeedbackRaisedWithTheKeyboardIsSentByTheFirstTap) {
    registerAppScreens();
    startOnMore();
    ASSERT_TRUE(driver->tap(QStringLiteral("关于我们")));
    settle();
    ASSERT_TRUE(driver->tap(QStringLiteral("意见反馈")));
    settle();
    auto* s = qobject_cast<FeedbackViewController*>(top());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(driver->type("feedbackTextField", QStringLiteral("末班车能否延后？")));
    settle();
    // The text field must have raised the bar before the submit tap.
    ASSERT_GT(s->keyboardShift(), 0);   // the bar sits above the keyboard
    // Cleared so the HUD check below sees only what the submit tap caused.
    UIRecorder::clear();

    // A real press and release on the button; a single tap must both send the feedback and let the
    // keyboard go.
    ASSERT_TRUE(tapLikeAFinger(s->feedbackSubmitButton));
    settle();
    EXPECT_EQ(UIRecorder::texts(QStringLiteral("hud")), QStringList{QStringLiteral("留言提交中,请稍候...")})
        << "the first tap only lowered the field";
    EXPECT_EQ(s->keyboardShift(), 0);   // and the keyboard went with it
}

TEST_F(MoreTab, ASignedInUsersAvatarShowsWholeInTheUserCentreRow) {
    signIn();
    startOnMore();
    MoreViewController* screen = more();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->isShowing(QStringLiteral("演示用户")));
    auto* cell = qobject_cast<MoreItemViewCell*>(screen->moreMenuTableView->cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    UIImageView* icon = cell->menuCellIcon;
    // The comparison below needs the named image to load the source picture.
    ASSERT_TRUE(icon->imageName().startsWith(QStringLiteral("user_detault_avatar")));
    // What the row draws is the whole picture brought to the icon's size, not a cut of it
    // (both laid over white).
    const auto onWhite = [](QImage image) {
        // With a device pixel ratio of 1 the image is drawn pixel for pixel; painting it over
        // white makes transparent parts compare as white in both images.
        image.setDevicePixelRatio(1);
        QImage out(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter(&out).drawImage(0, 0, image);
        return out;
    };
    const QImage shown = onWhite(icon->grab().toImage());
    // The source is stretched to the grabbed size, ignoring the aspect ratio, so a cut-out or
    // offset picture would differ pixel by pixel.
    const QImage whole = onWhite(UIImage::imageNamed(icon->imageName()).toImage().scaled(
        shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The grab must be the icon's own size, so the comparison runs over the widget's pixels.
    ASSERT_EQ(shown.size(), icon->size());
    double difference = 0;
    // Sums the absolute red, green and blue differences of every pixel pair.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor a = shown.pixelColor(x, y), b = whole.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        }
    // The mean difference per channel must stay under 12 out of 255; for example a 40 x 40 icon
    // has 4800 channel values, so the total must stay below 57600.
    EXPECT_LT(difference / (shown.width() * shown.height() * 3), 12.0);
}

TEST_F(MoreTab, ADevelopersBuildOffersTheInterfaceTestPage) {
    // Registered before the tab starts, so the last row of the last section is expected to be the
    // interface test page.
    ScreenFactory::registerScreen(QStringLiteral("DebugViewController"), [] { return new DebugViewController(); });
    startOnMore();
    MoreViewController* screen = more();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->allItems.last().last().title, QStringLiteral("接口测试"));
    ASSERT_TRUE(driver->tap(QStringLiteral("接口测试")));
    settle();
    EXPECT_EQ(topName(), "DebugViewController");
}

TEST_F(MoreTab, WithoutAUserTheDataTrafficRowAsksToSignInAndSendsNothing) {
    startOnMore();
    ASSERT_TRUE(driver->tap(QStringLiteral("流量套餐")));
    settle();
    EXPECT_EQ(ScreenDriver::lastToast().text, QStringLiteral("请先登录"));
    // Calling the delegate entry directly must also send nothing without a user.
    more()->queryAllDataflow({});
    settle();
    // Neither the usage query nor the orders query may reach the simulator.
    EXPECT_EQ(requestsOf(CommandType::kDataflowUsage) + requestsOf(CommandType::kDataflowOrders), 0);
    EXPECT_FALSE(ProgressHUD::isShown());
}

TEST_F(MoreTab, OrdersThenPackagesThenAnApplicationThroughTheComposer) {
    signIn();
    startOnMore();
    EXPECT_TRUE(driver->isShowing(QStringLiteral("演示用户")));
    KKMyOrderController* orders = openOrders();
    ASSERT_TRUE(orders);
    EXPECT_FALSE(ProgressHUD::isShown());
    // Two packages of 100 MB and 300 MB; 61 MB + 300 kB and 12 MB used.
    EXPECT_EQ(driver->text("trafficLabel1"), QStringLiteral("您目前的套餐如下(400MB)"));
    // 400 is 100 + 300; 73 is 61 + 12, and the extra 300 kB leaves the total at 73.
    EXPECT_EQ(driver->text("trafficLabel2"), QStringLiteral("您本月至今已使用：73MB"));
    EXPECT_EQ(orders->tableView->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(driver->isShowing(QStringLiteral("套餐一")));
    EXPECT_TRUE(driver->isShowing(QStringLiteral("套餐二")));
    EXPECT_TRUE(driver->isShowing(QStringLiteral("套餐总流量100MB")));
    EXPECT_TRUE(driver->isShowing(QStringLiteral("当前已使用61MB")));
    // The More screen keeps the orders screen it opened in myCtl.
    EXPECT_EQ(more()->myCtl, orders);

    ASSERT_TRUE(driver->tap("queryButton"));
    ASSERT_TRUE(waitFor([&] { return topName() == "KKMyProductViewController"; }));
    settle();
    auto* products = qobject_cast<KKMyProductViewController*>(top());
    ASSERT_TRUE(products);
    // The query button makes the More screen fetch the orders; the last request must be that
    // fetch.
    EXPECT_EQ(more()->myOrders.size(), 2);
    const BusServer::Request asked = bus->requests().last();
    EXPECT_EQ(asked.cmdType, CommandType::kDataflowOrders);
    EXPECT_EQ(products->topTv->numberOfRowsInSection(0), 2);
    ASSERT_EQ(products->bottomTv->numberOfRowsInSection(0), 4);
    EXPECT_EQ(productButton(products, 0)->text(), QStringLiteral("取消"));
    UIButton* apply = productButton(products, 1);
    EXPECT_EQ(apply->text(), QStringLiteral("申请"));
    // The apply button of row 1 is identified by this tag.
    EXPECT_EQ(apply->tag(), 1002);

    struct Case {
        MessageComposeResult outcome;
        const char* toast;   // empty: none
    };
    const Case cases[] = {
        {MessageComposeResult::Sent, "申请信息发送成功，请根据短信内容操作"},
        {MessageComposeResult::Failed, "申请信息发送失败，请重试"},
        {MessageComposeResult::Cancelled, "申请信息发送失败，请重试"},   // nothing sent
    };
    for (const Case& c : cases) {
        UIRecorder::clear();
        // Sets what the composer reports when it closes in this round.
        MFMessageComposeViewController::setSendOutcome(c.outcome);
        apply->click();
        settle();
        ASSERT_EQ(topName(), "MFMessageComposeViewController");
        const auto request = MFMessageComposeViewController::lastRequest();
        EXPECT_EQ(request.recipients, QStringList{ServiceSettings::kDefaultCarrierNumber});
        EXPECT_EQ(request.body, "KTLL20");
        EXPECT_EQ(request.title, QStringLiteral("套餐申请"));
        // A cancelled round closes the composer with its own cancel control; the others tap its
        // send control.
        if (c.outcome == MessageComposeResult::Cancelled) ASSERT_TRUE(driver->tap(QStringLiteral("取消")));
        else ASSERT_TRUE(driver->tap("composeSend"));
        settle();
        // Whatever the outcome, the composer closes back onto the products screen.
        EXPECT_EQ(topName(), "KKMyProductViewController");
        // An empty toast in the case means no toast was recorded.
        EXPECT_EQ(UIRecorder::texts("toast"), c.toast[0] ? QStringList{QString::fromUtf8(c.toast)} : QStringList{});
    }
    EXPECT_FALSE(logged("tag:KTLL20"));   // no debug line with the code

    // With text messages unsupported, the next apply click must alert instead of opening the
    // composer.
    MFMessageComposeViewController::setCanSendText(false);
    apply->click();
    settle();
    EXPECT_EQ(ScreenDriver::lastAlert().text, QStringLiteral("该设备不支持短信功能"));
    // Three composers, one per case above; the fourth click opened none.
    EXPECT_EQ(MFMessageComposeViewController::shownCount(), 3);
}

TEST_F(MoreTab, TheMessageGoesToTheConfiguredNumberAndOnlyAPlainCodeIsSent) {
    signIn();
    AppOptions o = accountOptions();
    // The configured number replaces ServiceSettings::kDefaultCarrierNumber as the recipient.
    o.carrierNumber = "10010";
    startOnMore(o);
    KKMyProductViewController* products = openProducts();
    ASSERT_TRUE(products);
    // A code with a space and angle brackets, and a 22-character code, are both refused without
    // opening the composer.
    products->clickWithCode("KT LL<b>");
    products->clickWithCode("A234567890123456789012");
    settle();
    EXPECT_EQ(MFMessageComposeViewController::shownCount(), 0);
    EXPECT_EQ(ScreenDriver::lastToast().text, QStringLiteral("申请信息发送失败，请重试"));
    products->clickWithCode("");   // an empty command word still opens the composer
    settle();
    EXPECT_EQ(MFMessageComposeViewController::shownCount(), 1);
    EXPECT_EQ(MFMessageComposeViewController::lastRequest().recipients, QStringList{"10010"});
    EXPECT_EQ(MFMessageComposeViewController::lastRequest().body, "");
}

TEST_F(MoreTab, BadOrFailedAnswersShowTheirToastAndOpenNothing) {
    signIn();
    startOnMore();
    struct Case {
        const char* what;
        QString str1;
        int status;
        QString toast;
    };
    const Case cases[] = {
        {"not JSON", "<html>", 0, QStringLiteral("套餐查询失败，请稍候再试")},
        {"no code", R"({"dealitems":[]})", 0, QStringLiteral("套餐查询失败，请稍候再试")},
        {"refused", R"({"code":"1","msg":"x"})", 0, QStringLiteral("套餐查询失败，请稍候再试")},
        {"server error", "", 500, QStringLiteral("查询失败，请稍候再试")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIRecorder::clear();
        // Clears any fault left by an earlier round before this round scripts its own.
        bus->clearFaults();
        answer172With(c.str1);
        // A non-zero status makes the usage query fail at that HTTP status, which gives a
        // different toast from a bad body.
        if (c.status) {
            BusServer::Fault fault;
            fault.status = c.status;
            bus->setFault(CommandType::kDataflowUsage, fault);
        }
        ASSERT_TRUE(driver->tap(QStringLiteral("流量套餐")));
        ASSERT_TRUE(waitForToast(c.toast));
        EXPECT_FALSE(ProgressHUD::isShown());
        // No case may leave the More screen.
        EXPECT_EQ(topName(), "MoreViewController");
    }
    // An empty order list gives an orders screen without rows.
    bus->clearFaults();
    // Code "0" with no deal items is expected to count as a good answer with nothing in it.
    answer172With(R"({"code":"0","allflow":0,"dealitems":[]})");
    KKMyOrderController* orders = openOrders();
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->tableView->numberOfRowsInSection(0), 0);
    EXPECT_EQ(driver->text("trafficLabel1"), QStringLiteral("您目前的套餐如下(0MB)"));
}

TEST_F(MoreTab, AnAnswerForTheCityBeforeIsDropped) {
    signIn();
    startOnMore();
    const auto before = requestsOf(CommandType::kDataflowUsage);
    ASSERT_TRUE(driver->tap(QStringLiteral("流量套餐")));
    // The city code changes after the tap but before the answer arrives.
    app().currentCity.insert("citycode", "0591");   // the city changes while the query is out
    // Waits until the usage request was recorded and the HUD is gone, meaning the answer came back
    // and was handled.
    ASSERT_TRUE(waitFor([&] { return requestsOf(CommandType::kDataflowUsage) > before && !ProgressHUD::isShown(); }));
    settle();
    EXPECT_EQ(topName(), "MoreViewController");
    EXPECT_TRUE(UIRecorder::texts("toast").isEmpty());
}

// A stand-in for the More tab as the orders screen's delegate.
class OrdersAsker : public QObject, public KKMyOrderDelegate {
public:
    // Counts the queryAllDataflow calls it receives.
    int calls = 0;
    // -1 means no call has arrived yet.
    qsizetype lastCount = -1;
    void queryAllDataflow(const QList<KKMyOrderItemModel>& orders) override {
        ++calls;
        lastCount = orders.size();
    }
};

TEST(KKMyOrderControllerAlone, QueryHandsTheOrdersToALiveDelegateAndNothingToAGoneOne) {
    TestEnvironment env;
    auto asker = std::make_unique<OrdersAsker>();
    {
        // The first screen lives only in this block, with a delegate that stays alive.
        KKMyOrderController screen;
        screen.initWithMyOrderItems({}, 0);
        screen.setDelegate(asker.get());
        screen.loadViewIfNeeded();
        // query is expected to hand the screen's orders, here an empty list, to the delegate once.
        screen.query();
        EXPECT_EQ(asker->calls, 1);
        EXPECT_EQ(asker->lastCount, 0);
    }
    KKMyOrderController screen;
    screen.initWithMyOrderItems({KKMyOrderItemModel{}}, 0);
    screen.setDelegate(asker.get());
    screen.loadViewIfNeeded();
    // Destroys the QObject delegate while the screen still holds it.
    asker.reset();
    // The screen is expected to see that destruction and report no delegate.
    EXPECT_EQ(screen.delegate(), nullptr);
    screen.query();   // no call through a dangling pointer
}

}  // namespace
