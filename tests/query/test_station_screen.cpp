// The stop screen against the in-process simulator in virtual time: its lines and their live
// rows refreshing, no live request before the lines are known, the refresh stopping when it
// leaves, the move to a nearby stop, following a line, opening a line or handing it back.
#include "realtime/live_fixture.h"

#include "platform/ui/UIButton.h"
#include "protocol/CommandTypes.h"
#include "query/QueryScreens.h"
#include "query/StationForNearListViewCell.h"
#include "query/StationResultViewController.h"
#include "realtime/RealtimeItemViewCell.h"
#include "realtime/RealtimeViewController.h"
#include "shell/LocalFiles.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

// The latitude goes to poiy and the longitude to poix, each as text with six decimals.
Merchant place(const char* name, double lat, double lng) {
    Merchant m;
    m.name = QString::fromUtf8(name);
    m.poiy = QString::number(lat, 'f', 6);
    m.poix = QString::number(lng, 'f', 6);
    return m;
}

StationForNearListViewCell* cellAt(StationResultViewController* s, int section) {
    // Each line has its own section, and its only row is row 0.
    return qobject_cast<StationForNearListViewCell*>(s->stationResultTable->cellForRowAtIndexPath(IndexPath{section, 0}));
}

class StationScreenTest : public LiveTest {
protected:
    // With wait false the screen is shown but not settled, so a test can check it before its lines
    // arrive. The QPointer turns null once the screen is deleted.
    QPointer<StationResultViewController> open(const char* stop, bool canQueryRealtime = true, bool wait = true) {
        auto* screen = new StationResultViewController();
        screen->busLineQueryParam.stationName = QString::fromUtf8(stop);
        screen->canQueryRealtime = canQueryRealtime;
        QPointer<StationResultViewController> s(screen);
        show(screen);
        if (wait) settle(s.data());
        return s;
    }
    // The stop of the last live request.
    [[nodiscard]] QString lastLiveStop() const {
        // Walks the requests from newest to oldest and returns the stop of the first live-station
        // payload, or an empty string if none was sent.
        for (auto it = bus->requests().crbegin(); it != bus->requests().crend(); ++it)
            if (it->cmdType == CommandType::kStationRealtime) return BusLineDirectionVector::deserialize(it->payload).stationName;
        return {};
    }
};

TEST_F(StationScreenTest, TheLinesOfAStopWithLiveRowsThatRefresh) {
    auto s = open("武林广场");
    EXPECT_EQ(s->title(), "武林广场");
    // Four directions come back for the stop, but only one direction per line is shown, which
    // gives two sections.
    ASSERT_EQ(s->stationResultTable->numberOfSections(), 2);   // B1路 and 27路, one direction each
    QStringList shown;
    for (const auto& l : s->tmpLines().lines) shown << l.busName;
    shown.sort();
    EXPECT_EQ(shown, QStringList({"27路", "B1路"}));
    EXPECT_EQ(s->allLines().lines.size(), 4);
    // The first live request goes out as soon as the lines arrive, not after the first refresh
    // interval.
    EXPECT_EQ(requests(CommandType::kStationRealtime), 1);   // at once when the lines came
    EXPECT_EQ(s->rtimeDictionary().size(), 2);
    // The nearest vehicle and where it is ("1站 · 武林广场"), then the next one; or none coming.
    const QRegularExpression amount(QStringLiteral("^(已到站|[0-9]+站)$"));
    for (int section = 0; section < 2; ++section) {
        const QString text = cellAt(s, section)->realtimeLabel->text();
        if (text == QStringLiteral("等待发车...")) continue;
        for (const QString& bus : text.split(QLatin1Char('\n'))) {
            // A line such as "下一辆 4站 · 站2" loses its prefix and splits into "4站" and "站2": the
            // amount and where the vehicle is.
            const QStringList parts = QString(bus).remove(QStringLiteral("下一辆 ")).split(QStringLiteral(" · "));
            ASSERT_EQ(parts.size(), 2) << text.toStdString();
            EXPECT_TRUE(amount.match(parts[0]).hasMatch()) << text.toStdString();
            EXPECT_FALSE(parts[1].isEmpty()) << text.toStdString();
        }
    }
    EXPECT_EQ(s->stationResultTable->rectForRowAtIndexPath(IndexPath{0, 0}).height(), 80);

    QStringList texts;
    // Twelve refreshes of 10 each add twelve requests to the first one, giving the 13 below.
    for (int i = 0; i < 12; ++i) {
        advance(s.data(), 10);
        texts << cellAt(s, 0)->realtimeLabel->text() + '|' + cellAt(s, 1)->realtimeLabel->text();
    }
    EXPECT_EQ(requests(CommandType::kStationRealtime), 13);
    texts.removeDuplicates();
    // At least two different snapshots show that the refresh really changes the rows.
    EXPECT_GT(texts.size(), 1);   // the vehicles came closer or left
}

TEST_F(StationScreenTest, EveryRowShowsWhereItsLineGoesAndItsHoursWhole) {
    auto s = open("武林广场");
    ASSERT_EQ(s->stationResultTable->numberOfSections(), 2);
    bool hours = false;
    for (int section = 0; section < 2; ++section) {
        StationForNearListViewCell* cell = cellAt(s, section);
        // 27路's row must show its end stop and hours in one label, and every visible label must
        // fit its text whole.
        hours = hours || cell->endStationLabel->text() == QStringLiteral("浙大紫金港 [06:00-21:30]");
        for (QLabel* l : cell->findChildren<QLabel*>())
            if (l->isVisibleTo(cell)) {
            EXPECT_TRUE(showsWholeText(l)) << fitReport(l).toStdString();
        }
    }
    EXPECT_TRUE(hours);   // 27路 towards 浙大紫金港, as the operator's line data have it
}

TEST_F(StationScreenTest, NoLiveRequestBeforeTheStopsLinesAreKnown) {
    bus->setFault(CommandType::kLinesAtStation, silentFault());
    // With a silent fault the lines query never answers, so the screen never learns its lines.
    auto waiting = open("武林广场", true, false);   // its lines never come
    RunLoop::advance(30);
    // The spin has no condition that can end it early; it runs for its bound so that pending
    // events are handled.
    TestEnvironment::spinUntil([] { return false; }, 50);
    EXPECT_EQ(requests(CommandType::kStationRealtime), 0);
    // A null timer means the refresh was never started.
    EXPECT_TRUE(waiting->timer.isNull());

    bus->clearFaults();
    auto none = open("无此站");
    // An unknown stop yields no sections, and even after time passes nothing is asked.
    EXPECT_EQ(none->stationResultTable->numberOfSections(), 0);
    advance(none.data(), 30);
    EXPECT_EQ(requests(CommandType::kStationRealtime), 0);
}

TEST_F(StationScreenTest, LeavingStopsTheRefreshAndComingBackStartsIt) {
    auto s = open("龙翔桥");
    EXPECT_EQ(requests(CommandType::kStationRealtime), 1);
    nav->pushViewController(new StandInScreen("other"), false);
    driver().settle();
    // A covered screen stops its timer, and 40 units of time then add no request.
    EXPECT_TRUE(s->timer.isNull());
    advance(s.data(), 40);
    EXPECT_EQ(requests(CommandType::kStationRealtime), 1);
    nav->popViewControllerAnimated(false);
    // Coming back asks at once (2) and restarts the timer, whose next tick gives 3.
    settle(s.data());
    EXPECT_EQ(requests(CommandType::kStationRealtime), 2);
    advance(s.data(), 10);
    EXPECT_EQ(requests(CommandType::kStationRealtime), 3);
    nav->popViewControllerAnimated(false);
    driver().settle();
    EXPECT_TRUE(s.isNull());
    // Once the screen is deleted, time passing must not send another request.
    RunLoop::advance(40);
    TestEnvironment::spinUntil([] { return false; }, 50);
    EXPECT_EQ(requests(CommandType::kStationRealtime), 3);
}

TEST_F(StationScreenTest, MovingToANearbyStopKeepsTheRowsRefreshing) {
    // The device position is that of 杭州大厦, so that stop is 0 metres away and listed first.
    app->currentLatReal = 30.2745;   // at 杭州大厦, device coordinates like the places
    app->currentLngReal = 120.1605;
    auto* screen = new StationResultViewController();
    screen->busLineQueryParam.stationName = QStringLiteral("武林广场");
    screen->canQueryRealtime = true;
    screen->nearStations = {place("西湖文化广场", 30.2778, 120.1652), place("武林广场", 30.2712, 120.1640),
                            place("杭州大厦", 30.2745, 120.1605)};
    QPointer<StationResultViewController> s(screen);
    show(screen);
    settle(s.data());
    EXPECT_EQ(s->notAtStationButton->text(), "不在 武林广场 ?");
    s->notAtStationAction();
    const UIRecord sheet = UIRecorder::last("actionSheet");
    ASSERT_EQ(sheet.buttons.size(), 3);
    // The sheet lists the other stops nearest first and leaves out the current 武林广场; "返回" closes
    // it.
    EXPECT_EQ(sheet.buttons[0], "杭州大厦 | 0米");
    EXPECT_TRUE(sheet.buttons[1].startsWith("西湖文化广场 | "));
    EXPECT_EQ(sheet.buttons[2], "返回");
    ASSERT_TRUE(driver().tapActionSheetButton("杭州大厦 | 0米"));
    settle(s.data());
    EXPECT_EQ(s->title(), "杭州大厦");
    EXPECT_EQ(lastLiveStop(), "杭州大厦");
    const int before = requests(CommandType::kStationRealtime);
    advance(s.data(), 10);
    EXPECT_EQ(requests(CommandType::kStationRealtime), before + 1);
    EXPECT_EQ(lastLiveStop(), "杭州大厦");
    // After the move every live entry is keyed to the new stop, so no row keeps the old stop's
    // arrivals.
    for (const QString& key : s->rtimeDictionary().keys()) EXPECT_TRUE(key.endsWith("杭州大厦")) << key.toStdString();

    // With no other stop near, the user is told.
    s->nearStations.clear();
    s->notAtStationAction();
    EXPECT_EQ(lastToast(), "附近没有更多站点...");
}

TEST_F(StationScreenTest, FollowingALineAtTheStopAndTurningIt) {
    auto s = open("龙翔桥");
    ASSERT_EQ(s->stationResultTable->numberOfSections(), 2);
    // Followed lines are stored in a per-city file, here the one for "0571".
    const QString file = LocalFiles::cityFileName(LocalFiles::kFavRoute, "0571");
    const BusLineVerObj first = s->tmpLines().lines[0];
    cellAt(s, 0)->favButton->click();
    EXPECT_EQ(lastToast(), "关注站点成功");
    const QVariantList saved = LocalFiles::loadList(file);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].toMap().value("routenumber").toString(), first.busName);
    EXPECT_EQ(saved[0].toMap().value("stationname").toString(), "龙翔桥");
    EXPECT_EQ(saved[0].toMap().value("to_text").toString(), first.to);
    EXPECT_TRUE(cellAt(s, 0)->favButton->isSelected());
    cellAt(s, 0)->favButton->click();
    EXPECT_EQ(lastToast(), "成功取消关注站点");
    // A second click removes the entry again, so the file is left empty.
    EXPECT_TRUE(LocalFiles::loadList(file).isEmpty());

    // Turning a line asks for its arrival in the other direction at once.
    const int before = requests(CommandType::kStationRealtime);
    // The close button turns section 0 to its other direction; the request that follows must carry
    // that new direction.
    cellAt(s, 0)->closeButton->click();
    settle(s.data());
    EXPECT_NE(s->tmpLines().lines[0].upperOrDown, first.upperOrDown);
    EXPECT_EQ(requests(CommandType::kStationRealtime), before + 1);
    const auto asked = BusLineDirectionVector::deserialize(bus->requests().last().payload);
    EXPECT_EQ(asked.busLineDirections[0].upperOrDown, s->tmpLines().lines[0].upperOrDown);
}

TEST_F(StationScreenTest, AStopFoundByItsIdentifier) {
    auto* screen = new StationResultViewController();
    // With showType 2 the stop is found by its tag: one tag query and no lines-at-station query,
    // with the name taken from the reply.
    screen->showType = 2;
    screen->NFCTagID = QStringLiteral("10007");
    screen->canQueryRealtime = true;
    QPointer<StationResultViewController> s(screen);
    show(screen);
    settle(s.data());
    EXPECT_EQ(requests(CommandType::kStationByTag), 1);
    EXPECT_EQ(requests(CommandType::kLinesAtStation), 0);
    EXPECT_EQ(s->title(), "武林广场");
    EXPECT_EQ(s->busLineQueryParam.stationName, "武林广场");
    EXPECT_EQ(s->stationResultTable->numberOfSections(), 2);
    EXPECT_EQ(lastLiveStop(), "武林广场");
}

TEST_F(StationScreenTest, FailuresOfTheLinesQueryAreToldThoseOfTheRefreshAreNot) {
    bus->setFault(CommandType::kLinesAtStation, statusFault(500));
    auto failed = open("武林广场");
    EXPECT_EQ(lastToast(), "数据加载失败,请稍候再试...");
    // A failed lines query shows a toast and leaves no progress indicator up.
    EXPECT_FALSE(ProgressHUD::isShown());
    bus->clearFaults();
    UIRecorder::clear();
    auto s = open("武林广场");
    bus->setFault(CommandType::kStationRealtime, statusFault(500));
    advance(s.data(), 10);
    EXPECT_TRUE(toasts().isEmpty());
    // A failed refresh shows nothing, and both rows keep the arrivals they had.
    EXPECT_EQ(s->rtimeDictionary().size(), 2);   // the rows keep what they showed
}

TEST_F(StationScreenTest, ALineOpensItsLineScreenAtThisStop) {
    // The line screen is created through the factory, so it has to be registered before the tap.
    QueryScreens::registerScreens();   // the line screen comes through the factory
    auto s = open("龙翔桥", true);
    const BusLineVerObj first = s->tmpLines().lines[0];
    s->stationResultTable->tapRowAtIndexPath(IndexPath{0, 0});
    driver().settle();
    auto* line = qobject_cast<RealtimeViewController*>(nav->topViewController());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->busLineDirectionObj.routeNumber, first.busName);
    EXPECT_EQ(line->busLineDirectionObj.upperOrDown, first.upperOrDown);
    settle(line);
    EXPECT_EQ(line->selectedStationName, "龙翔桥");
    // The line screen now covers the stop screen, so the stop screen's timer has stopped.
    EXPECT_TRUE(s->timer.isNull());   // covered: its refresh waits
}

TEST_F(StationScreenTest, FromALineScreensStopAnotherLineGoesBackToThatLineScreen) {
    QueryScreens::registerScreens();
    auto* screen = new RealtimeViewController();
    screen->busLineDirectionObj.routeNumber = QStringLiteral("7路");
    screen->busLineDirectionObj.upperOrDown = QStringLiteral("0");
    screen->busLineDirectionObj.stationName = QStringLiteral("龙翔桥");
    QPointer<RealtimeViewController> line(screen);
    show(screen);
    settle(line.data());
    ASSERT_EQ(line->names().last(), "龙翔桥");
    // The line screen's station button is pressed for its stop, the last of its names, which is
    // 龙翔桥. Opened this way the stop screen asks no live arrivals.
    line->stationButtonAction(6);
    driver().settle();
    auto* stop = qobject_cast<StationResultViewController*>(nav->topViewController());
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->canQueryRealtime);
    settle(stop);
    EXPECT_EQ(stop->title(), "龙翔桥");
    int section = -1;
    for (int i = 0; i < stop->tmpLines().lines.size(); ++i)
        if (stop->tmpLines().lines[i].busName == "27路") section = i;
    ASSERT_GE(section, 0);
    stop->stationResultTable->tapRowAtIndexPath(IndexPath{section, 0});
    driver().settle();
    settle(line.data());
    // Choosing another line at the stop returns to the same line screen, which now shows 27路 at
    // 龙翔桥, instead of pushing a new one.
    ASSERT_EQ(nav->topViewController(), line.data());
    EXPECT_EQ(line->title(), "27路");
    EXPECT_EQ(line->selectedStationName, "龙翔桥");
}

}  // namespace
