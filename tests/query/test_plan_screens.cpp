// The plan list and the plan detail against the in-process simulator and its planner in
// virtual time: the plans of the demo journey, the warnings at set times, reversing,
// following, live requests while shown, replies of an earlier query dropped, failures, the
// detail's rows, swipes and map.
#include "plan_fixture.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISwitch.h"
#include "query/StationItemViewCell.h"
#include "query/TransferDetailViewController.h"
#include "query/TransferResultDetailViewCell.h"
#include "query/ZhanZhanResultDetailItemViewCell.h"
#include "query/ZhanZhanResultDetailViewController.h"
#include "query/ZhanZhanResultItemViewCell.h"
#include "shell/JourneyRows.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

// Builds a plan whose first line is 夜1路 and second 27路 with the given hours; transferType 0 makes
// a direct plan, whose second pair is never read, and 1 a plan with a change, whose two lines are
// both checked.
Transfer hours(int type, const char* begin1, const char* end1, const char* begin2 = "", const char* end2 = "") {
    Transfer t;
    t.transferType = type;
    t.startRouteNumberNew = QStringLiteral("夜1路");
    t.endRouteNumberNew = QStringLiteral("27路");
    t.startBeginTime = begin1;
    t.startEndTime = end1;
    t.endBeginTime = begin2;
    t.endEndTime = end2;
    return t;
}

// Each case passes its own time, so no clock is involved: the night window 21:30-02:00 runs across
// midnight, so 01:00 is inside and 12:00 outside, while 01:50, ten minutes before the last bus,
// already warns.
TEST(PlanRows, ServiceHourWarningsAtSetTimes) {
    struct Case {
        const char* what;
        Transfer t;
        QTime now;
        QString warning;
    };
    // The expected warnings: line name, 已过首末班, then the line's first and last times.
    const QString night = QStringLiteral("夜1路已过首末班21:30-02:00");
    const QString day = QStringLiteral("27路已过首末班06:00-21:30");
    const QList<Case> cases{
        {"a night line at noon", hours(0, "21:30", "02:00"), QTime(12, 0), night},
        {"a night line after midnight", hours(0, "21:30", "02:00"), QTime(1, 0), ""},
        {"a night line 10 minutes before its last bus", hours(0, "21:30", "02:00"), QTime(1, 50), night},
        {"a direct plan never looks at a second line", hours(0, "06:00", "22:00", "x", "y"), QTime(12, 0), ""},
        {"the second line alone outside, no line feed", hours(1, "06:00", "23:00", "06:00", "21:30"), QTime(22, 0), day},
        {"both outside: two lines", hours(1, "06:00", "21:00", "06:00", "21:30"), QTime(23, 0),
         QStringLiteral("夜1路已过首末班06:00-21:00\n") + day},
        {"both inside", hours(1, "06:00", "23:00", "06:00", "21:30"), QTime(8, 0), ""},
        {"times that are not times warn of nothing", hours(0, "", "末班"), QTime(3, 0), ""},
    };
    // c.what names the failing case in the output.
    for (const Case& c : cases) EXPECT_EQ(JourneyRows::getEndTimeTips(c.t, c.now), c.warning) << c.what;
}

TEST(PlanRows, RowKeysOfDifferentLinesNeverCollide) {
    // Joined without a separator both would read "1路23站".
    EXPECT_NE(JourneyRows::rtimeKey("1路2", "3", "站"), JourneyRows::rtimeKey("1路", "23", "站"));
    // The same pieces with 路 moved from the second part to the third.
    EXPECT_NE(JourneyRows::rtimeKey("1", "0", "路站"), JourneyRows::rtimeKey("1", "0路", "站"));
}

// Plan-list tests need nothing beyond the plan fixture.
class PlanListTest : public PlanTest {};

TEST_F(PlanListTest, TheDemoJourneyListsTheDirectPlanFirstWithLiveRows) {
    auto s = openPlans(point("火车东站"), point("浙大紫金港"));
    // At least two plans: the direct one and the change via B1路 and 27路.
    ASSERT_GE(s->dataArray.size(), 2);
    const QStringList lines = planLines(s->dataArray);
    EXPECT_EQ(lines.first(), "夜1路");
    EXPECT_TRUE(lines.contains("B1路+27路")) << lines.join(' ').toStdString();
    // At 08:00 the night line runs outside its hours.
    EXPECT_EQ(s->dataArray.first().toMap().value("tip_pass_time").toString(), "夜1路已过首末班21:30-02:00");
    // Each plan is a table section: row 0 is its summary and the rows after it are its lines.
    auto* first = qobject_cast<ZhanZhanResultItemViewCell*>(s->zhanzhanResultTableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fanganIndex->text(), "方案1：");
    EXPECT_EQ(first->zd_route->text(), "夜1路");
    EXPECT_EQ(first->tipPassTimeLabel->text(), "夜1路已过首末班21:30-02:00");
    EXPECT_EQ(first->startWalk->text(), "在 ");   // boarded where the journey starts: no walk of 0 m
    // The live arrivals of every plan's lines came with the plans.
    EXPECT_EQ(requests(CommandType::kLineRealtime), 1);
    EXPECT_FALSE(s->rtimeDictionary.isEmpty());
    auto* line = qobject_cast<StationItemViewCell*>(s->zhanzhanResultTableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(line, nullptr);
    // Whether the simulator has a vehicle on the line is not fixed here, so either a count of
    // stops or 暂无信息 is accepted.
    EXPECT_TRUE(QRegularExpression("^最近公交:(\\d+站|暂无信息)$").match(line->nearLabel->text()).hasMatch())
        << line->nearLabel->text().toStdString();
    // The line row shows 夜1路's hours, the same ones as in the warning.
    EXPECT_EQ(line->startEndLabel->text(), "首末班:21:30-02:00");
}

// A destination the planner does not know gives no plans and the not-found toast.
TEST_F(PlanListTest, NothingFoundSaysSoAndAsksNoLiveArrivals) {
    auto s = openPlans(point("古荡"), point("某个不存在的地方"));
    EXPECT_TRUE(s->dataArray.isEmpty());
    EXPECT_EQ(lastToast(), "未搜索到相关结果");
    // Thirty seconds of virtual time with no plans: no live ticks go out, as there are no lines to
    // ask for.
    advance(s.data(), 30);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 0);
}

TEST_F(PlanListTest, ReversingTwiceAsksTwiceMoreAndSavesNeitherToTheHistory) {
    QVariantList& history = observe("historyObserver");
    auto s = openPlans(point("火车东站"), point("浙大紫金港"));
    // Only the first query is saved, as one history entry of type "4".
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].toMap().value("type").toString(), "4");
    ASSERT_TRUE(driver().tap("changeTranDirectionButton"));
    settle(s.data());
    EXPECT_EQ(app->startPoint.value("name").toString(), "浙大紫金港");
    EXPECT_EQ(s->startPointNameLabel->text(), "浙大紫金港");
    ASSERT_TRUE(driver().tap("changeTranDirectionButton"));
    settle(s.data());
    // Each reverse swaps both points and asks again, so three queries go out in order with start
    // and end swapped.
    EXPECT_EQ(journeysAsked(), QStringList({"火车东站>浙大紫金港", "浙大紫金港>火车东站", "火车东站>浙大紫金港"}));
    EXPECT_EQ(history.size(), 1);
    // Two reverses bring the application's points back to the first journey, and the first plan is
    // 夜1路 again.
    EXPECT_EQ(app->startPoint.value("name").toString(), "火车东站");
    EXPECT_EQ(planLines(s->dataArray).first(), "夜1路");
}

TEST_F(PlanListTest, FollowingAndUnfollowingRewritesTheFile) {
    auto s = openPlans(point("火车东站"), point("浙大紫金港"));
    // Hangzhou's file of followed journeys; following writes it and unfollowing empties it.
    const QString file = LocalFiles::cityFileName(LocalFiles::kFavTran, "0571");
    ASSERT_TRUE(driver().tap("followButton"));
    EXPECT_EQ(lastToast(), "添加关注成功");
    QVariantList stored = LocalFiles::loadList(file);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toMap().value("from").toMap().value("name").toString(), "火车东站");
    EXPECT_EQ(stored[0].toMap().value("to").toMap().value("name").toString(), "浙大紫金港");
    // The follow button's image tells the state: ico_guanzhu_del while followed, ico_guanzhu_add
    // otherwise.
    EXPECT_EQ(s->navigationItem()->rightBarButtonItem().imageName, "ico_guanzhu_del");
    ASSERT_TRUE(driver().tap("followButton"));
    EXPECT_EQ(lastToast(), "取消关注成功");
    EXPECT_TRUE(LocalFiles::loadList(file).isEmpty());
    EXPECT_EQ(s->navigationItem()->rightBarButtonItem().imageName, "ico_guanzhu_add");
}

TEST_F(PlanListTest, MyPositionIsStoredWithoutTheCoordinatesOfTheMoment) {
    QVariantList& history = observe("historyObserver");
    app->currentLat = 30.2850;
    app->currentLng = 120.2070;
    // The start carries coordinates matching the current position set above.
    auto s = openPlans(point("我的位置", "30.285000", "120.207000"), point("浙大紫金港"));
    ASSERT_FALSE(s->dataArray.isEmpty());
    ASSERT_TRUE(driver().tap("followButton"));
    ASSERT_EQ(history.size(), 1);
    // Both the history entry and the followed journey keep 我的位置 with empty coordinates, so the
    // same journey started elsewhere matches.
    EXPECT_EQ(history[0].toMap().value("from").toMap(), point("我的位置"));
    ASSERT_EQ(app->tranFav.size(), 1);
    EXPECT_EQ(app->tranFav[0].toMap().value("from").toMap(), point("我的位置"));
    // Somewhere else later: the same journey, already followed.
    app->currentLat = 30.2700;
    auto again = openPlans(point("我的位置", "30.270000", "120.207000"), point("浙大紫金港"));
    // The start coordinates differ from those at following time, yet the journey counts as
    // followed.
    EXPECT_TRUE(again->isFollowed());
    EXPECT_EQ(again->navigationItem()->rightBarButtonItem().imageName, "ico_guanzhu_del");
    // The queries went out with the position of the moment.
    for (const auto& r : bus->requests()) {
        if (r.cmdType == CommandType::kZhanZhanSearch) {
            // Only what is stored drops the coordinates; every query still sent the start's
            // latitude.
            EXPECT_FALSE(ZhanZhanSearchParamObj::deserialize(r.payload).StartPointLat.isEmpty());
        }
    }
}

TEST_F(PlanListTest, LiveRequestsRunWhileShownStopWhenCoveredOrLeftAndRestartOnReturn) {
    auto s = openPlans(point("火车东站"), point("浙大紫金港"));
    EXPECT_EQ(requests(CommandType::kLineRealtime), 1);
    // A tick every 10 s: two periods add two requests to the one sent with the plans.
    advance(s.data(), 10);
    advance(s.data(), 10);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 3);
    nav->pushViewController(new StandInScreen("other"), false);
    driver().settle();
    // Covering the list stops its timer, so 40 s pass without a request.
    EXPECT_TRUE(s->timer.isNull());
    advance(s.data(), 40);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 3);
    nav->popViewControllerAnimated(false);
    settle(s.data());
    EXPECT_EQ(requests(CommandType::kLineRealtime), 4);   // at once on return
    advance(s.data(), 10);
    // After the return the 10 s ticks go on.
    EXPECT_EQ(requests(CommandType::kLineRealtime), 5);
    nav->popViewControllerAnimated(false);
    driver().settle();
    // Popping deletes the list; the QPointer shows it is gone.
    EXPECT_TRUE(s.isNull());
    RunLoop::advance(40);
    // The condition never holds, so this only runs the loop up to its limit, letting any late
    // timer fire before the count is checked.
    TestEnvironment::spinUntil([] { return false; }, 50);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 5);
}

TEST_F(PlanListTest, AFailedQuerySaysSoOnceAndAFailedTickSaysNothing) {
    // The plan query fails from the start.
    bus->setFault(CommandType::kZhanZhanSearch, statusFault(500));
    auto s = openPlans(point("火车东站"), point("浙大紫金港"));
    // The failed query gives exactly one toast.
    EXPECT_EQ(toasts(), QStringList({"数据加载失败,请稍候再试..."}));
    bus->clearFaults();
    // With faults cleared, reversing queries again and gets plans.
    ASSERT_TRUE(driver().tap("changeTranDirectionButton"));
    settle(s.data());
    ASSERT_FALSE(s->dataArray.isEmpty());
    bus->setFault(CommandType::kLineRealtime, statusFault(500));
    // Two failed live ticks raise no toast and leave the shown plans in place.
    advance(s.data(), 10);
    advance(s.data(), 10);
    EXPECT_EQ(toasts().size(), 1);
    EXPECT_FALSE(s->dataArray.isEmpty());
}

TEST_F(PlanListTest, AReplyForAnEarlierQueryIsDropped) {
    bus->setFault(CommandType::kZhanZhanSearch, silentFault());
    app->startPoint = point("城站火车站");
    app->endPoint = point("浙大紫金港");
    auto* screen = qobject_cast<ZhanZhanResultViewController*>(ScreenFactory::make("ZhanZhanResultViewController"));
    QPointer<ZhanZhanResultViewController> s(screen);
    show(screen);   // the first query never gets an answer while the second is asked
    bus->clearFaults();
    // Reversing before any reply asks for the reversed journey; its plans start at 浙大紫金港.
    s->changeTranDirectionAction();
    settle(s.data());
    ASSERT_FALSE(s->dataArray.isEmpty());
    const Transfer first = s->dataArray.first().toMap().value("TransferVector").value<Transfer>();
    EXPECT_EQ(first.startStationName, "浙大紫金港");   // the reversed journey's plans
}

TEST_F(PlanListTest, TwoPlanListsKeepTheirOwnPoints) {
    auto a = openPlans(point("火车东站"), point("浙大紫金港"));
    auto* other = new UINavigationController(new StandInScreen("root2"));
    app->startPoint = point("城站火车站");
    app->endPoint = point("古荡");
    // Made after the application's points were changed, so b reads 城站火车站 and 古荡 while a keeps its
    // own.
    auto* b = qobject_cast<ZhanZhanResultViewController*>(ScreenFactory::make("ZhanZhanResultViewController"));
    other->pushViewController(b, false);
    // Loading the view is enough for b to take its points; it is never shown.
    b->loadViewIfNeeded();
    EXPECT_EQ(b->startPoint.value("name").toString(), "城站火车站");
    EXPECT_EQ(a->startPoint.value("name").toString(), "火车东站");
    // Showing the first list again gives the map its points back.
    nav->pushViewController(new StandInScreen("cover"), false);
    nav->popViewControllerAnimated(false);
    driver().settle();
    EXPECT_EQ(app->startPoint.value("name").toString(), "火车东站");
    EXPECT_EQ(app->endPoint.value("name").toString(), "浙大紫金港");
    delete other;
}

TEST_F(PlanListTest, RowsShowTwoWarningsTheLinesRemarksAndSwitchesAndEveryTextWhole) {
    // 14.5 hours after the 08:00 start of virtual time.
    RunLoop::advance(14.5 * 3600);   // 22:30: B1路 and 27路 are past their last bus, 夜1路 runs
    auto s = openPlans(point("火车东站"), point("浙大紫金港"));
    const int change = static_cast<int>(planLines(s->dataArray).indexOf("B1路+27路"));
    ASSERT_GE(change, 0);
    // Both lines outside their hours: two warnings joined by a line feed, as in the row-level
    // cases above.
    ASSERT_EQ(s->dataArray[change].toMap().value("tip_pass_time").toString(),
              "B1路已过首末班06:00-22:00\n27路已过首末班06:00-21:30");
    UITableView* table = s->zhanzhanResultTableView;
    // Scrolled to the top so the plan's rows are on screen and the table gives their cells.
    table->scrollToRowAtIndexPath({change, 0}, UITableView::ScrollPosition::Top, false);
    driver().settle();
    auto* plan = qobject_cast<ZhanZhanResultItemViewCell*>(table->cellForRowAtIndexPath({change, 0}));
    ASSERT_NE(plan, nullptr);
    // Only labels visible within the cell are checked; fitReport says which text was cut.
    for (QLabel* l : plan->findChildren<QLabel*>())
        if (l->isVisibleTo(plan)) {
            EXPECT_TRUE(showsWholeText(l)) << fitReport(l).toStdString();
        }
    // Each line with its remarks (from the operator's line data) and its switch.
    // The switches sit at the same place on each row and are not titled in English.
    const QStringList remarks{"快速公交，专用道运行", "途经黄龙体育中心"};
    QList<int> switchesAt;
    for (int row = 1; row <= 2; ++row) {
        auto* line = qobject_cast<StationItemViewCell*>(table->cellForRowAtIndexPath({change, row}));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->commentsLabel->text(), remarks[row - 1]);
        EXPECT_TRUE(line->switchButton->isVisibleTo(line));
        EXPECT_TRUE(line->switchButton->isOn());
        // The x of each switch in table coordinates, compared after the loop.
        switchesAt << line->switchButton->mapTo(table, QPoint(0, 0)).x();
        for (QLabel* l : line->findChildren<QLabel*>())
            if (l->isVisibleTo(line)) {
            EXPECT_TRUE(showsWholeText(l)) << fitReport(l).toStdString();
        }
        // An empty joined list means no layout fault on the line row.
        EXPECT_EQ(textLayoutFaults(line).join(u'\n').toStdString(), "");
    }
    EXPECT_EQ(switchesAt.value(0), switchesAt.value(1));
    // Neither English word appears anywhere on screen.
    for (const char* english : {"On", "Off"}) EXPECT_FALSE(driver().visibleTexts().contains(english)) << english;
    // B1路 switched off: left out of the next live request, shown without live data.
    auto* first = qobject_cast<StationItemViewCell*>(table->cellForRowAtIndexPath({change, 1}));
    first->switchButton->click();
    driver().settle();
    // Read again after settling, since the table may rebuild the row.
    first = qobject_cast<StationItemViewCell*>(table->cellForRowAtIndexPath({change, 1}));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->switchButton->isOn());
    EXPECT_EQ(first->nearLabel->text(), "最近公交:暂无信息");
    advance(s.data(), 10);
    QStringList asked;
    // Only the last live request counts: the list is cleared at each one, so asked holds the lines
    // of the tick just made.
    for (const auto& r : bus->requests())
        if (r.cmdType == CommandType::kLineRealtime) {
            asked.clear();
            for (const auto& d : BusLineDirectionVector::deserialize(r.payload).busLineDirections) asked << d.routeNumber;
        }
    EXPECT_FALSE(asked.contains("B1路")) << asked.join(' ').toStdString();
    EXPECT_TRUE(asked.contains("27路")) << asked.join(' ').toStdString();
}

// Opens the detail of one plan by tapping its summary row, and lists the types of the detail's
// rows.
class PlanDetailTest : public PlanTest {
protected:
    QPointer<ZhanZhanResultDetailViewController> openDetail(ZhanZhanResultViewController* list, int plan) {
        EXPECT_TRUE(driver().tapRow(IndexPath{plan, 0}, list->zhanzhanResultTableView));
        auto* detail = qobject_cast<ZhanZhanResultDetailViewController*>(driver().topScreen());
        QPointer<ZhanZhanResultDetailViewController> d(detail);
        // Settled only when the tap really opened the detail; tests check for the null pointer
        // otherwise.
        if (d) settle(d.data());
        return d;
    }
    // ListItemType of each row, in order.
    static QStringList types(const QVariantList& rows) {
        QStringList out;
        for (const QVariant& r : rows) out << r.toMap().value("ListItemType").toString();
        return out;
    }
};

TEST_F(PlanDetailTest, RowsOfADirectAndAChangePlanWithLiveArrivals) {
    auto list = openPlans(point("火车东站"), point("浙大紫金港"));
    const int change = static_cast<int>(planLines(list->dataArray).indexOf("B1路+27路"));
    // Greater than 0, not just found: plan 0 is the direct one and this test needs the change
    // plan.
    ASSERT_GT(change, 0);
    auto d = openDetail(list, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), "换乘详情");
    // A direct plan boarded at the start has three rows: the first row (0), the ride (2) and the
    // last row (1).
    EXPECT_EQ(types(d->allDataList), QStringList({"0", "2", "1"}));   // boarded where the journey starts
    EXPECT_EQ(d->fanganLabel->text(), QStringLiteral("方案：1/%1").arg(list->dataArray.size()));
    const QVariantMap end = d->allDataList.last().toMap();
    EXPECT_EQ(end.value("tv_comments").toString(), "浙大紫金港");
    // The end row has no line and shows 浙大紫金港 with DisplayComments "0".
    EXPECT_EQ(end.value("DisplayComments").toString(), "0");
    EXPECT_TRUE(end.value("Route").toString().isEmpty());
    // While shown, the detail runs its own 10 s ticks and keeps their answer in
    // routeRTimeInfoVector.
    const int before = requests(CommandType::kLineRealtime);
    advance(d.data(), 10);
    EXPECT_EQ(requests(CommandType::kLineRealtime), before + 1);
    EXPECT_TRUE(d->routeRTimeInfoVector.has_value());

    while (d->detail_Transfer_Index < change) ASSERT_TRUE(driver().tap("nextPlanButton"));
    // The change plan adds a change row (3) and a second ride: first row, B1路, 换乘站：武林广场, 27路, last
    // row.
    EXPECT_EQ(types(d->allDataList), QStringList({"0", "2", "3", "2", "1"}));
    EXPECT_EQ(d->allDataList[1].toMap().value("Route").toString(), "B1路");
    EXPECT_EQ(d->allDataList[2].toMap().value("tv_comments").toString(), "换乘站：武林广场");
    EXPECT_EQ(d->allDataList[3].toMap().value("ChengZuo").toString(), "换乘：");
    EXPECT_EQ(d->huanchengLabel->text(), "B1路→27路");
    ASSERT_TRUE(driver().tap("transferDetailButton"));
    auto* brief = qobject_cast<TransferDetailViewController*>(driver().topScreen());
    ASSERT_NE(brief, nullptr);
    EXPECT_EQ(brief->resultTable->numberOfRowsInSection(0), 2);
    // The brief list has one row per line; the second row is 125 high.
    EXPECT_EQ(brief->resultTable->rectForRowAtIndexPath({0, 1}).height(), 125);
}

// The transfer detail and the line screens are opened by name, their inputs in intent.
TEST_F(PlanDetailTest, TheTransferDetailAndTheLineStepsOpenByNameWithTheirInputsInIntent) {
    auto list = openPlans(point("火车东站"), point("浙大紫金港"));
    const int change = static_cast<int>(planLines(list->dataArray).indexOf("B1路+27路"));
    ASSERT_GT(change, 0);
    auto d = openDetail(list, change);
    ASSERT_TRUE(d);
    QList<QPointer<BaseUIViewController>> lines;
    ScreenFactory::registerScreen("RealtimeViewController", [&lines] {
        auto* s = new StandInScreen("line");
        lines << s;
        return s;
    });
    // The line and boarding stop handed to line screen i.
    const auto direction = [&lines](int i) { return lines.value(i)->intent.value("busLineDirectionObj").value<BusLineDirectionObj>(); };

    ASSERT_TRUE(driver().tapRow({0, 1}, d->detailTableView));   // the B1路 step
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(driver().topScreen(), lines[0].data());
    EXPECT_EQ(direction(0).routeNumber, "B1路");
    EXPECT_EQ(direction(0).stationName, "火车东站");
    // selectedStationName repeats the boarding stop.
    EXPECT_EQ(lines[0]->intent.value("selectedStationName").toString(), "火车东站");
    // Back to the detail before opening the brief list.
    d->navigationController()->popViewControllerAnimated(false);
    driver().settle();

    ASSERT_TRUE(driver().tap("transferDetailButton"));
    auto* brief = qobject_cast<TransferDetailViewController*>(driver().topScreen());
    ASSERT_NE(brief, nullptr);
    const auto rowText = [brief](int row) {
        auto* cell = qobject_cast<TransferResultDetailViewCell*>(brief->resultTable->cellForRowAtIndexPath({0, row}));
        return cell ? cell->routeLabel->text() + " " + cell->stationLabel->text() : QString();
    };
    EXPECT_EQ(rowText(0), "B1路 上车：火车东站");
    EXPECT_EQ(rowText(1), "27路 上车：武林广场");
    ASSERT_TRUE(driver().tapRow({0, 1}, brief->resultTable));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(direction(1).routeNumber, "27路");
    EXPECT_EQ(direction(1).stationName, "武林广场");
    // Opened from the brief list, the line is asked for with all its stations.
    EXPECT_TRUE(direction(1).readAllStation);
}

TEST_F(PlanDetailTest, ALineStepSaysWhichWayItRunsAndWhatItPassesAndNoWalkOfNothingIsAStep) {
    auto list = openPlans(point("火车东站"), point("浙大紫金港"));
    const int change = static_cast<int>(planLines(list->dataArray).indexOf("B1路+27路"));
    ASSERT_GT(change, 0);
    auto d = openDetail(list, change);
    ASSERT_TRUE(d);
    // The journey starts at the boarding stop: no "步行0米" step.
    EXPECT_EQ(types(d->allDataList), QStringList({"0", "2", "3", "2", "1"}));
    for (const QVariant& r : d->allDataList)
        EXPECT_FALSE(r.toMap().value("tv_comments").toString().startsWith("步行0米")) << r.toMap().value("tv_comments").toString().toStdString();
    // B1路 (0) runs 火车东站 … 武林广场, boarded at its first stop, left after 6 stops at 武林广场;
    // 27路 (0) runs 龙翔桥 … 浙大紫金港 (the operator's line data).
    struct Ride {
        int row;
        const char* towards;
        const char* passes;
    };
    // Rows 1 and 3 are the two rides; the first is checked for its stop count, the second for its
    // 途经： prefix only.
    for (const Ride& ride : {Ride{1, "开往 武林广场", "途经：6个站点("}, Ride{3, "开往 浙大紫金港", "途经："}}) {
        const QVariantMap row = d->allDataList[ride.row].toMap();
        EXPECT_EQ(row.value("Towards").toString(), QString::fromUtf8(ride.towards));
        EXPECT_TRUE(row.value("Distance").toString().startsWith(QString::fromUtf8(ride.passes)))
            << row.value("Distance").toString().toStdString();
        auto* cell = qobject_cast<ZhanZhanResultDetailItemViewCell*>(d->detailTableView->cellForRowAtIndexPath({0, ride.row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->hcdetail_arrow->isVisibleTo(cell));
        EXPECT_TRUE(cell->hcdetail_arrow->hasImage());
        // Both lines ride their direction "0" (the upper one): the arrow's head is at its top.
        const QImage arrow = cell->hcdetail_arrow->pixmap().toImage();
        // Counts the pixels more than half opaque between two rows of the arrow image.
        const auto inked = [&arrow](int top, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < arrow.width(); ++x) n += qAlpha(arrow.pixel(x, y)) > 128;
            return n;
        };
        // More ink in the top third than in the bottom third means the head points up.
        EXPECT_GT(inked(0, arrow.height() / 3), inked(arrow.height() * 2 / 3, arrow.height()));
        EXPECT_TRUE(cell->hcdetail_towards->isVisibleTo(cell));
        EXPECT_EQ(cell->hcdetail_towards->text(), QString::fromUtf8(ride.towards));
        // The cell shows the row's Distance text unchanged.
        EXPECT_EQ(cell->hcdetail_distance->text(), row.value("Distance").toString());
    }
}

TEST_F(PlanDetailTest, TheHeaderAndEveryStepShowTheirWholeTexts) {
    auto list = openPlans(point("火车东站"), point("浙大紫金港"));
    const int change = static_cast<int>(planLines(list->dataArray).indexOf("B1路+27路"));
    ASSERT_GT(change, 0);
    auto d = openDetail(list, change);
    ASSERT_TRUE(d);
    // Long point names, as a place search gives them.
    d->startPointName = QStringLiteral("杭州东站枢纽东广场地下一层出租车候客区北侧");
    d->endPointName = QStringLiteral("浙江大学紫金港校区东大门北侧公交站台");
    d->startPointNameLabel->setText(QStringLiteral("起 %1").arg(d->startPointName));
    d->endPointNameLabel->setText(QStringLiteral("终 %1").arg(d->endPointName));
    d->refreshListData();
    driver().settle();
    ASSERT_TRUE(d->routeRTimeInfoVector.has_value());
    for (QLabel* l : d->topView->findChildren<QLabel*>())
        if (l->isVisibleTo(d->topView)) {
            EXPECT_TRUE(showsWholeText(l)) << fitReport(l).toStdString();
        }
    // The points sit beside the buttons, not under them.
    const QRect end = d->endPointNameLabel->geometry(), brief = d->transferDetailButton->geometry();
    EXPECT_FALSE(end.intersects(brief));
    bool nearest = false;
    for (int row = 0; row < d->allDataList.size(); ++row) {
        auto* cell = qobject_cast<ZhanZhanResultDetailItemViewCell*>(d->detailTableView->cellForRowAtIndexPath({0, row}));
        if (!cell) continue;   // not on screen
        // At least one on-screen step must show the nearest vehicle from the live answer.
        nearest = nearest || cell->hcdetail_first_bus->text().startsWith("最近车辆：");
        for (QLabel* l : cell->findChildren<QLabel*>())
            if (l->isVisibleTo(cell)) {
            EXPECT_TRUE(showsWholeText(l)) << fitReport(l).toStdString();
        }
    }
    EXPECT_TRUE(nearest);
}

TEST_F(PlanDetailTest, SwipesStayInsideThePlanList) {
    auto list = openPlans(point("火车东站"), point("浙大紫金港"));
    auto d = openDetail(list, 0);
    ASSERT_TRUE(d);
    // A finger across the plan header: to the right the previous plan, to the left the next.
    ASSERT_TRUE(driver().swipe("selectorView", false));
    EXPECT_EQ(d->detail_Transfer_Index, 0);
    ASSERT_TRUE(driver().swipe("selectorView", true));
    EXPECT_EQ(d->detail_Transfer_Index, 1);
    // Far more swipes than plans: the index stops at the last plan and the next button is
    // disabled.
    for (int i = 0; i < list->dataArray.size() + 3; ++i) ASSERT_TRUE(driver().swipe("selectorView", true));
    EXPECT_EQ(d->detail_Transfer_Index, list->dataArray.size() - 1);
    EXPECT_FALSE(d->nextButton->isEnabled());
    // From the last plan, one swipe to the right goes back one.
    ASSERT_TRUE(driver().swipe("selectorView", false));
    EXPECT_EQ(d->detail_Transfer_Index, list->dataArray.size() - 2);
    EXPECT_FALSE(d->allDataList.isEmpty());
}

TEST_F(PlanDetailTest, TheMapButtonOpensThePlanOnTheMapFocusedOnTheStart) {
    // The start has coordinates, which the map takes as its focus.
    auto list = openPlans(point("火车东站", "30.288", "120.217"), point("浙大紫金港"));
    auto d = openDetail(list, 0);
    ASSERT_TRUE(d);
    ASSERT_TRUE(driver().tap("showInMapButton"));
    ASSERT_EQ(maps.size(), 1);
    ASSERT_TRUE(maps[0]);
    EXPECT_EQ(maps[0]->title(), "换乘地图");
    // The map gets every plan and the index of the open one.
    EXPECT_EQ(maps[0]->intent.value("dataList").toList().size(), list->dataArray.size());
    EXPECT_EQ(maps[0]->intent.value("detail_Transfer_Index").toLongLong(), 0);
    EXPECT_DOUBLE_EQ(maps[0]->intent.value("focusPointLat").toDouble(), 30.288);
    // A plan list whose first row is not a point opens the map without a focus.
    d->allDataList.prepend(QVariantMap{{"ListItemType", "2"}});
    d->showInMapAction();
    ASSERT_EQ(maps.size(), 2);
    // No focus key at all, not a zero value.
    EXPECT_FALSE(maps[1]->intent.contains("focusPointLat"));
}

}  // namespace
