// The card query, bracelet top-up and feedback screens against the in-process simulator: what
// a person sees and taps.
#include "services/card_fixture.h"

#include "platform/CardReaderController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "protocol/CommandTypes.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/GeneralParam.h"
#include "protocol/ProtocolSettings.h"
#include "services/card/CardScreens.h"
#include "services/card/ECardViewController.h"
#include "services/card/LaKaLaRecordsViewController.h"
#include "services/card/LaKaLaViewController.h"
#include "services/card/SpendingRecordViewCell.h"
#include "services/feedback/FeedbackAndReplyViewCell.h"
#include "services/feedback/FeedbackScreens.h"
#include "services/feedback/FeedbackViewController.h"
#include "shell/ScreenFactory.h"
#include "sim/lib/BusHandlers.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CardHandlers.h"
#include "sim/lib/FeedbackHandlers.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

// An empty root screen for the navigation stack, so that each screen under test is pushed over it
// and a back tap has somewhere to return to.
class Plain : public BaseUIViewController {};

// Runs the real card and feedback screens against a simulated bus server inside the test process.
// SetUp points both the nationwide endpoint and the city's server at that server, then roots a
// navigation controller in a fresh window. The helpers open screens by their registered name and
// count what reached the bus.
class ScreenTest : public CardTest {
protected:
    // The order matters. The protocol settings must load first, because the bus signs with their
    // text. The bus must be listening before its port is copied into the protocol settings and the
    // city, so that both kinds of request reach the same simulator.
    void SetUp() override {
        CardTest::SetUp();
        auto protocol = ProtocolSettings::load(ProtocolSettings::defaultPath());
        ASSERT_TRUE(protocol.has_value());
        bus = std::make_unique<BusServer>(protocol->signText);
        BusHandlers::registerBasicHandlers(*bus);
        CardHandlers::registerCardHandlers(*bus, *bracelets);
        feedback = std::make_unique<FeedbackHandlers>(*bus, 30.0);
        // Port 0 lets the server choose any free port, and a return of 0 means it is not
        // listening.
        ASSERT_NE(bus->listen(0), 0);
        // The host and port are changed on the local copy before setProtocolSettings, so the app
        // receives the simulator's address rather than the one from the file.
        protocol->nationwideHost = QStringLiteral("127.0.0.1");
        protocol->nationwidePort = bus->port();
        app = std::make_unique<AppDelegate>();
        app->setProtocolSettings(*protocol);
        app->window = new UIWindow();
        // The city code decides the right-hand button of the card query: the first test expects
        // "手环充值" for this 0791 city.
        app->currentCity = QVariantMap{{"citycode", "0791"}, {"cityname", QStringLiteral("南昌")},
                                       {"trovuserverhostname", "127.0.0.1"}, {"serverport", QString::number(bus->port())},
                                       {"serverdir", "TrovuNC"}};
        // The sex "1" picks the default avatar that the feedback test expects for the user's own
        // messages.
        app->user = QVariantMap{{"mobile", "13800138000"}, {"sex", "1"}};
        // The screens are registered by name for ScreenFactory::make and the tap-driven pushes,
        // and TearDown clears them again.
        CardScreens::registerScreens();
        FeedbackScreens::registerScreens();
        nav = new UINavigationController(new Plain());
        app->window->setRootViewController(nav);
        app->window->makeKeyAndVisible();
        driver().settle();
    }
    // The HUD is dismissed and the app is destroyed and settled before the factory is cleared, so
    // deferred deletions of screens run first. feedback is destroyed before bus because it was
    // built on a reference to *bus.
    void TearDown() override {
        ProgressHUD::dismiss();
        app.reset();
        driver().settle();
        ScreenFactory::clear();
        CardTest::TearDown();
        feedback.reset();
        bus.reset();
    }
    // Builds a new driver on every call; after app.reset() it gets a null window, which the settle
    // in TearDown relies on.
    ScreenDriver driver() { return ScreenDriver(app ? static_cast<QWidget*>(app->window) : nullptr); }
    // Connects the demo bracelet on the top-up screen and waits until its card has been read.
    void connectBracelet(LaKaLaViewController* s) {
        // Discovery fills in on its own, so the test waits until at least one device is listed
        // before tapping connect.
        ASSERT_TRUE(TestEnvironment::spinUntil([] { return !BluetoothDiscovery::discoveredDevices().isEmpty(); }));
        ASSERT_TRUE(driver().tap("connectDevice"));
        ASSERT_TRUE(driver().tapActionSheetButton("TROVU-B345"));
        // Runs only once the controller has scheduled the channel opening; advancing the run-loop
        // clock by the delay then fires it without real waiting.
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return s->isChannelOpeningScheduled(); }));   // from the kit's thread
        RunLoop::advance(LaKaLaViewController::kChannelDelaySeconds);
        // The read is finished only when the card view is showing and the flow is idle; visibility
        // alone can come before the flow settles.
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return s->cardInfoView->isVisible() && !s->flow()->busy(); }));
    }
    // Creates the screen by its registered name and pushes it without animation. qobject_cast
    // gives null if that name makes a different class.
    template <class S> S* open(const char* name) {
        auto* s = qobject_cast<S*>(ScreenFactory::make(QLatin1String(name)));
        nav->pushViewController(s, false);
        driver().settle();
        return s;
    }
    // The bool comparison adds 1 per match. For example, two kCardInfo requests among five logged
    // requests give 2.
    [[nodiscard]] int requests(int32_t command) const {
        int n = 0;
        for (const auto& r : bus->requests()) n += r.cmdType == command;
        return n;
    }

    std::unique_ptr<BusServer> bus;
    std::unique_ptr<FeedbackHandlers> feedback;
    std::unique_ptr<AppDelegate> app;
    // A QPointer, so it reads null if the window deletes the controller.
    QPointer<UINavigationController> nav;
};

TEST_F(ScreenTest, TheCardQueryShowsTheBraceletsMoneyAndKeepsTheBalanceWhenRecordsFail) {
    auto* s = open<ECardViewController>("ECardViewController");
    EXPECT_EQ(s->navigationItem()->rightBarButtonItem().title, "手环充值");   // a 079x city
    ASSERT_TRUE(driver().type("cardNOTextField", BraceletService::kDemoCardCode));
    ASSERT_TRUE(driver().tap("queryButton"));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    driver().settle();
    // The simulator's demo card holds 25.50 and has two spending records; the newest one, a "消费"
    // of 2.00, is row 0.
    EXPECT_EQ(s->balanceLabel->text(), "25.50");
    ASSERT_EQ(s->consumesTable->numberOfRowsInSection(0), 2);
    auto* row = qobject_cast<SpendingRecordViewCell*>(s->consumesTable->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->amtLabel->text(), "-2.00");
    EXPECT_EQ(row->spentypeLabel->text(), "消费");

    // A new query shows nothing of the card before until its own reply.
    ASSERT_TRUE(driver().type("cardNOTextField", "0791000000099999"));
    // Called directly rather than through a tap, so that the next checks run before any reply can
    // arrive.
    s->queryAction();
    EXPECT_FALSE(s->balanceView->isVisible());
    EXPECT_TRUE(s->balanceLabel->text().isEmpty());
    EXPECT_FALSE(s->consumesView->isVisible());
    // Waits for the unknown card's reply to finish so it cannot land on the next query.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    ASSERT_TRUE(driver().type("cardNOTextField", BraceletService::kDemoCardCode));

    // Only the spending-records command fails with status 500. The balance reply still succeeds,
    // so the balance stays shown while the records view hides and a toast explains.
    BusServer::Fault broken;
    broken.status = 500;
    bus->setFault(CommandType::kSpendingRecords, broken);
    ASSERT_TRUE(driver().tap("queryButton"));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    driver().settle();
    EXPECT_TRUE(s->balanceView->isVisible());
    EXPECT_FALSE(s->consumesView->isVisible());
    EXPECT_EQ(driver().currentToast(), "查询消费记录失败，请稍后再试...");
}

TEST_F(ScreenTest, AnUnknownCardSaysSoAndTheNextQueryShowsItsOwnCard) {
    auto* s = open<ECardViewController>("ECardViewController");
    ASSERT_TRUE(driver().type("cardNOTextField", "0791000000099999"));   // not a card the simulator knows
    ASSERT_TRUE(driver().tap("queryButton"));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    driver().settle();
    // An unknown card gets the balance-failure toast and no balance view. The next query with a
    // known card must then show that card's number and money, not leftovers.
    EXPECT_EQ(driver().currentToast(), "余额查询失败,请稍候再试...");
    EXPECT_FALSE(s->balanceView->isVisible());
    ASSERT_TRUE(driver().type("cardNOTextField", BraceletService::kDemoCardCode));
    ASSERT_TRUE(driver().tap("queryButton"));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    driver().settle();
    EXPECT_EQ(s->balanceLabel->text(), "25.50");
    EXPECT_TRUE(s->balanceView->isVisible());
    EXPECT_EQ(s->cardNoLabel->text(), QStringLiteral("卡号：%1").arg(BraceletService::kDemoCardCode));
}

TEST_F(ScreenTest, TheTopUpScreenConnectsReadsLoadsAndShowsTheRecords) {
    auto* s = open<LaKaLaViewController>("LaKaLaViewController");
    // The preselected amount is the 50 button's tag, 5000 in hundredths: the load later shows
    // "+50.00" and moves 25.50 to 75.50.
    EXPECT_EQ(s->balance, s->chargeButton50->tag());
    EXPECT_EQ(s->balance, 5000);
    ASSERT_NO_FATAL_FAILURE(connectBracelet(s));
    EXPECT_EQ(s->balanceLabel->text(), "25.50元");
    // The number as the card query shows it (and as the person types it there).
    EXPECT_EQ(s->cardCodeLabel->text(), QStringLiteral("卡号：%1").arg(BraceletService::kDemoCardCode));

    ASSERT_TRUE(driver().tap("chargeButton"));
    // Tapping charge leaves the flow waiting on its wallet alert, and both charge buttons stay
    // disabled until the load ends.
    UIAlertView* wallet = walletScreen(s->flow());
    ASSERT_NE(wallet, nullptr);
    EXPECT_FALSE(s->chargeButton->isEnabled());   // one load at a time
    EXPECT_FALSE(s->retryChargeButton->isEnabled());
    // Button 1 of the wallet alert lets the load proceed; after it the balance and the shared
    // reader's refresh count are checked.
    wallet->clickButtonAtIndex(1);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return s->balanceLabel->text() == "75.50元" && !s->flow()->busy(); }));
    EXPECT_TRUE(s->chargeButton->isEnabled());
    EXPECT_EQ(CardReaderController::sharedInstance()->balanceRefreshes() > 0, true);
    expectLedgersAgree();

    ProgressHUD::dismiss();
    ASSERT_TRUE(driver().tap("recordsButton"));
    // The records screen is pushed after the read completes rather than at the tap, so the test
    // waits for it to become the top controller.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return qobject_cast<LaKaLaRecordsViewController*>(nav->topViewController()); }));
    auto* records = qobject_cast<LaKaLaRecordsViewController*>(nav->topViewController());
    driver().settle();
    EXPECT_EQ(records->intent.value("consumes").value<QList<ECardRecord>>().size(), 3);   // opened by name
    // Three rows: the two earlier records plus the new top-up, listed newest first.
    ASSERT_EQ(records->recordsTable->numberOfRowsInSection(0), 3);
    auto* first = qobject_cast<SpendingRecordViewCell*>(records->recordsTable->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(first->amtLabel->text(), "+50.00");
    EXPECT_EQ(first->spentypeLabel->text(), "充值");
    // The time is shown as "yyyy-MM-dd HH:mm:ss"; on a mismatch the label text is printed.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(first->timeLabel->text()).hasMatch())
        << first->timeLabel->text().toStdString();
}

TEST_F(ScreenTest, BackFromATopUpTheCardQueryShowsTheNewBalanceAndRecords) {
    auto* query = open<ECardViewController>("ECardViewController");
    const auto waitForAnswers = [&] {
        return TestEnvironment::spinUntil([&] { return !query->isRequestInFlight(); });
    };
    // The bracelet's card on show when the top-up starts.
    ASSERT_TRUE(driver().type("cardNOTextField", BraceletService::kDemoCardCode));
    ASSERT_TRUE(driver().tap("queryButton"));
    ASSERT_TRUE(waitForAnswers());
    driver().settle();
    ASSERT_EQ(query->balanceLabel->text(), "25.50");
    ASSERT_EQ(query->consumesTable->numberOfRowsInSection(0), 2);

    // The top-up through the card query's own button; the first visit loads nothing.
    const auto openTopUp = [&] {
        // The right bar button is tapped by its title, the one the card query shows for a 079x
        // city.
        ASSERT_TRUE(driver().tap(QStringLiteral("手环充值")));
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return qobject_cast<LaKaLaViewController*>(nav->topViewController()); }));
        driver().settle();
    };
    openTopUp();
    // The counter is taken after the first visit, so the back tap is measured alone: with no load
    // done, returning must not ask for the balance again.
    const int balanceAsks = requests(CommandType::kCardInfo);
    ASSERT_TRUE(driver().tap("backButton"));
    driver().settle();
    ASSERT_EQ(nav->topViewController(), query);
    EXPECT_EQ(requests(CommandType::kCardInfo), balanceAsks);   // nothing loaded: nothing asked again

    openTopUp();
    auto* topUp = qobject_cast<LaKaLaViewController*>(nav->topViewController());
    ASSERT_NO_FATAL_FAILURE(connectBracelet(topUp));
    ASSERT_TRUE(driver().tap("chargeButton"));
    UIAlertView* wallet = walletScreen(topUp->flow());
    ASSERT_NE(wallet, nullptr);
    wallet->clickButtonAtIndex(1);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return topUp->balanceLabel->text() == "75.50元" && !topUp->flow()->busy(); }));
    ProgressHUD::dismiss();

    ASSERT_TRUE(driver().tap("backButton"));
    driver().settle();
    ASSERT_EQ(nav->topViewController(), query);
    // The first query already sent one records request, so more than one means returning after a
    // load re-ran the query. The balance becomes 75.50 and a third row, the +50.00 top-up, appears
    // first.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return requests(CommandType::kSpendingRecords) > 1 && !query->isRequestInFlight(); }));
    driver().settle();
    EXPECT_EQ(query->balanceLabel->text(), "75.50");
    EXPECT_TRUE(query->balanceView->isVisible());
    ASSERT_EQ(query->consumesTable->numberOfRowsInSection(0), 3);
    auto* newest = qobject_cast<SpendingRecordViewCell*>(query->consumesTable->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->amtLabel->text(), "+50.00");
    EXPECT_EQ(newest->spentypeLabel->text(), "充值");
    EXPECT_FALSE(ProgressHUD::isShown());
}

// Each case spells the date and time as hex digits in a card answer, so every string must be valid
// hex for fromHex. Well-formed values are shown as "yyyy-MM-dd HH:mm:ss". A month 13, an
// "FFFFFFFF" date or an hour 24 is shown as the card gave it, with the date and time separated by
// a space.
TEST_F(ScreenTest, RecordTimesReadAsADateAndATime) {
    const struct {
        const char* date;
        const char* time;
        const char* shown;
    } cases[] = {
        {"20261214", "065317", "2026-12-14 06:53:17"},
        {"20240229", "235959", "2024-02-29 23:59:59"},
        {"20261301", "065317", "20261301 06:53:17"},   // no such month: as the card gave it
        {"FFFFFFFF", "246000", "FFFFFFFF 246000"},
    };
    // The records screen is made directly and filled before it is pushed, so its table loads all
    // four records at once, in the order they were appended.
    auto* records = qobject_cast<LaKaLaRecordsViewController*>(ScreenFactory::make(QStringLiteral("LaKaLaRecordsViewController")));
    ASSERT_NE(records, nullptr);
    for (const auto& c : cases) {
        // A fixed record prefix, then the 8 date digits and 6 time digits, then the "9000"
        // trailer; fromAnswer must accept every case.
        const auto r = ECardRecord::fromAnswer(QByteArray::fromHex(QByteArray("0012000000000009F606730000000001") + c.date +
                                                                   c.time + "9000"));
        ASSERT_TRUE(r.has_value());
        records->consumes.append(*r);
    }
    nav->pushViewController(records, false);
    driver().settle();
    // Row i must show cases[i], so the table keeps the order in which the records were appended.
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        auto* cell = qobject_cast<SpendingRecordViewCell*>(records->recordsTable->cellForRowAtIndexPath({0, row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->timeLabel->text(), cases[row].shown);
    }
}

TEST_F(ScreenTest, ARecordsReadCutByTheBraceletDroppingShowsTheErrorAndNoEmptyList) {
    CardReaderController::sharedInstance()->disconnect();   // the one reader of the program: from no bracelet
    driver().settle();
    auto* s = open<LaKaLaViewController>("LaKaLaViewController");
    ASSERT_NO_FATAL_FAILURE(connectBracelet(s));

    // Commands beginning with this prefix are answered 5 seconds late, which holds the records
    // read open long enough to drop the bracelet under it.
    BraceletService::Fault slow;
    slow.commandPrefix = QStringLiteral("00B2");
    slow.latencySeconds = 5;
    bracelets->addFault(slow);
    ASSERT_TRUE(driver().tap("recordsButton"));
    EXPECT_EQ(ProgressHUD::status(), "正在读取消费记录,请稍候...");
    // Disconnects only after the slow command has actually gone out, so the drop hits a read in
    // progress.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return bracelets->commandLog().last().startsWith("00B2"); }));
    CardReaderController::sharedInstance()->disconnect();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->cardInfoView->isVisible(); }));
    RunLoop::advance(5);   // the card's late answer comes for a card that has gone
    // Waits for pool threads to finish, so that the late answer's handling is done before the HUD
    // is read.
    ASSERT_TRUE(TestEnvironment::spinUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    driver().settle();
    EXPECT_EQ(ProgressHUD::status(), "读取卡片信息失败");
    EXPECT_EQ(ProgressHUD::form(), ProgressHUD::Form::Error);
    // The failed read leaves the person on the top-up screen with an error HUD, pushes no empty
    // records list, and enables the records button again.
    EXPECT_EQ(nav->topViewController(), s);
    EXPECT_TRUE(s->recordsButton->isEnabled());
}

TEST_F(ScreenTest, FeedbackPagesComeOneAtATimeWithoutRepeats) {
    auto* s = open<FeedbackViewController>("FeedbackViewController");
    EXPECT_TRUE(s->pullToRefresh->isAnimating());
    // The opening already started a fetch, so this second call must not send another: exactly one
    // page request reaches the bus.
    s->getFeedbackAndReply(s->currentPage, s->pageSize);   // a second pull while the first is out
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    ASSERT_EQ(requests(CommandType::kFeedbackPages), 1);
    const auto& first = bus->requests().last();
    EXPECT_TRUE(first.isNationwide());
    // Page 0 with a page size of 10, packed in a 16-byte GeneralParam.
    EXPECT_EQ(first.payload.size(), 16);
    EXPECT_EQ(GeneralParam::deserialize(first.payload).int1, 0);
    EXPECT_EQ(GeneralParam::deserialize(first.payload).int2, 10);
    EXPECT_EQ(s->feedbacks.size(), 20);   // ten messages with their replies
    EXPECT_FALSE(s->pullToRefresh->isAnimating());

    s->pullToRefresh->triggerPullToRefresh();   // the older page: two more messages
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    // 20 + 4: two older messages, each with its reply.
    EXPECT_EQ(s->feedbacks.size(), 24);
    s->currentPage = 0;                         // asking a page again shows nothing twice
    s->pullToRefresh->triggerPullToRefresh();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    EXPECT_EQ(s->feedbacks.size(), 24);

    // With the page command failing, the spinner still stops and the failure toast shows.
    BusServer::Fault down;
    down.status = 500;
    bus->setFault(CommandType::kFeedbackPages, down);
    s->pullToRefresh->triggerPullToRefresh();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    driver().settle();
    EXPECT_FALSE(s->pullToRefresh->isAnimating());
    EXPECT_EQ(driver().currentToast(), "获取数据失败");
}

TEST_F(ScreenTest, ASentMessageJoinsTheConversationAndGetsItsReply) {
    auto* s = open<FeedbackViewController>("FeedbackViewController");
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    ASSERT_TRUE(driver().tap("feedbackSubmitButton"));
    // An empty field is refused with a toast before anything is sent.
    EXPECT_EQ(driver().currentToast(), "请先输入内容");
    ASSERT_TRUE(driver().type("feedbackTextField", "  末班车能否延后？  "));
    ASSERT_TRUE(driver().tap("feedbackSubmitButton"));
    // The button stays disabled while the send is out, which stops a second send of the same text.
    EXPECT_FALSE(s->feedbackSubmitButton->isEnabled());
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    driver().settle();
    EXPECT_TRUE(s->feedbackSubmitButton->isEnabled());
    ASSERT_FALSE(s->feedbacks.isEmpty());
    // The surrounding spaces typed are trimmed off before the message is stored and shown.
    EXPECT_EQ(s->feedbacks.last().content, "末班车能否延后？");
    EXPECT_EQ(s->feedbacks.last().type, Message::Mine);
    // The user's own picture is the shipped one for the profile's sex ("1", 男).
    auto* mine = qobject_cast<FeedbackAndReplyViewCell*>(
        s->cellForRowAtIndexPath(s->feedbacksTable, {static_cast<int>(s->feedbacks.size()) - 1, 0}));
    ASSERT_NE(mine, nullptr);
    // Takes ownership only when the cell has no parent, so a cell built outside the table is
    // deleted at the end and a table's cell is left alone.
    const std::unique_ptr<QWidget> unshown(mine->parentWidget() ? nullptr : mine);   // a cell outside the table
    EXPECT_EQ(mine->meImage->imageName(), "user_detault_avatar2");
    EXPECT_TRUE(mine->meImage->text().isEmpty());
    EXPECT_LE(mine->meImage->iconSize().width(), mine->meImage->width());   // the whole picture in its circle
    EXPECT_FALSE(mine->otherImage->isVisibleTo(mine));

    RunLoop::advance(30);   // the operator answers later
    // The page and list are reset and fetched again on the same screen. The reply is expected only
    // on the freshly opened screen below.
    s->currentPage = 0;
    s->feedbacks.clear();
    s->pullToRefresh->triggerPullToRefresh();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    // Nothing new to show: its identifier is known. A new opening shows the reply.
    auto* again = open<FeedbackViewController>("FeedbackViewController");
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !again->isRequestInFlight(); }));
    EXPECT_EQ(again->feedbacks.last().type, Message::Reply);
    EXPECT_EQ(again->feedbacks.last().content, "感谢您的反馈，我们会尽快处理。");
}

TEST_F(ScreenTest, FeedbackRowsAreTheTextHeightPlus54) {
    const double one = FeedbackViewController::textHeight(QStringLiteral("好"), 275);
    const QString three = QStringLiteral("这是一条很长的留言").repeated(8);
    const double tall = FeedbackViewController::textHeight(three, 275);
    // Long text wraps to several lines at width 275, so its height is more than twice the height
    // of one character.
    EXPECT_GT(tall, 2 * one);
    auto* s = open<FeedbackViewController>("FeedbackViewController");
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !s->isRequestInFlight(); }));
    s->feedbacks = {Message{Message::Mine, {}, QStringLiteral("好")}};
    s->feedbacksTable->reloadData();
    // The row width is the window's width minus 100. For example, if "好" measures 20 high there,
    // the row is 74.
    const double width = s->window()->width() - 100;
    EXPECT_EQ(s->heightForRowAtIndexPath(s->feedbacksTable, {0, 0}), FeedbackViewController::textHeight("好", width) + 54);
}

}  // namespace
