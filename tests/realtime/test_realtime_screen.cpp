// The line screen against the in-process simulator in virtual time: what a reply shows, the
// refresh timer's life, follow and unfollow, failures by command type, the vehicle query,
// a direction change and a line handed back by the stop screen.
#include "live_fixture.h"

#include "platform/ui/Labels.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "protocol/CommandTypes.h"
#include "realtime/RealtimeItemViewCell.h"
#include "realtime/RealtimeViewController.h"
#include "shell/LocalFiles.h"

#include <QStyle>
#include <QStyleOptionButton>

#include <QLabel>

namespace {

// The line screen as its openers hand it its line: in its intent.
RealtimeViewController* lineScreen(const char* route, const char* direction, const char* stop) {
    // The screen is handed only its intent. It reads the line from there once shown.
    auto* s = new RealtimeViewController();
    s->intent = RealtimeViewController::lineIntent(QString::fromUtf8(route), QString::fromLatin1(direction), QString::fromUtf8(stop));
    return s;
}

RealtimeItemViewCell* cellAt(RealtimeViewController* s, int row) {
    // A null cell comes back when the row's cell is not a RealtimeItemViewCell, which the caller's
    // ASSERTs catch.
    return qobject_cast<RealtimeItemViewCell*>(s->stationsTable->cellForRowAtIndexPath(IndexPath{0, row}));
}

QStringList busStates(const RealtimeViewController* s) {
    QStringList out;
    // Each vehicle as "number@index/status", the form the advance test below takes apart with
    // section().
    for (const RTimeBusObj& b : s->rTimeBus()) out << QStringLiteral("%1@%2/%3").arg(b.busNumber).arg(b.stationIndex).arg(b.statusType);
    return out;
}

class RealtimeScreenTest : public LiveTest {
protected:
    QPointer<RealtimeViewController> open(const char* route = "B1路", const char* direction = "0",
                                          const char* stop = "景芳") {
        // A QPointer, so that tests can see a screen that closed itself and was deleted.
        QPointer<RealtimeViewController> s = lineScreen(route, direction, stop);
        show(s);
        // Settling lets the first request's reply reach the screen before the test looks.
        settle(s.data());
        return s;
    }
};

TEST_F(RealtimeScreenTest, ALineShowsItsStopsTheChosenStopAndItsVehicles) {
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->names(), QStringList({"火车东站", "新塘", "景芳", "秋涛北路", "建国北路", "中河北路", "武林广场"}));
    EXPECT_EQ(s->lats().size(), 7);
    // 景芳 is the third stop, row 2, and its cell shows the one-based order "3".
    EXPECT_EQ(s->selectedIndexPath(), (IndexPath{0, 2}));
    EXPECT_EQ(s->selectedStationName, "景芳");
    EXPECT_EQ(s->title(), "B1路");
    EXPECT_EQ(s->fromtoLabel->text(), "火车东站→武林广场");
    EXPECT_EQ(s->startEndLabel->text(), "06:00-22:00");
    EXPECT_FALSE(s->rTimeBus().isEmpty());
    EXPECT_FALSE(ProgressHUD::isShown());
    EXPECT_EQ(s->stationsTable->numberOfRowsInSection(0), 7);
    EXPECT_TRUE(cellAt(s, 2)->isExpanded());
    EXPECT_EQ(cellAt(s, 2)->stationNameLabel->text(), "景芳");
    EXPECT_EQ(cellAt(s, 2)->orderLabel->text(), "3");
    // The tips panel speaks of the vehicles before 景芳, or says none is coming.
    const bool tips = s->tips1View->isVisibleTo(s) && !s->tips1Label1->text().isEmpty();
    EXPECT_TRUE(tips || s->tipsNoneLabel1->text() == "等待发车...");
    // The first request asked for the stop list, later ones do not.
    ASSERT_EQ(requests(CommandType::kLineRealtime), 1);
    const auto first = BusLineDirectionVector::deserialize(bus->requests().last().payload);
    EXPECT_TRUE(first.busLineDirections[0].readAllStation);
    // Ten virtual seconds bring exactly one refresh under the fixture's rate.
    advance(s.data(), 10);
    const auto second = BusLineDirectionVector::deserialize(bus->requests().last().payload);
    EXPECT_FALSE(second.busLineDirections[0].readAllStation);
    // The refresh still names the chosen stop but no longer asks for the stop list.
    EXPECT_EQ(second.busLineDirections[0].stationName, "景芳");
}

TEST_F(RealtimeScreenTest, VehiclesAdvanceArriveAndLeaveFromRefreshToRefresh) {
    auto s = open();
    // Observed only after opening, so the first load's post is not among the 30 counted below.
    QVariantList& realtime = observe("receviceRealtime");
    QSet<QString> seen;
    QStringList before = busStates(s), changes;
    for (int i = 0; i < 30; ++i) {
        advance(s.data(), 10);
        const QStringList now = busStates(s);
        if (now != before) changes << now.join(' ');
        for (const QString& state : now) seen.insert(state.section('@', 0, 0) + '@' + state.section('@', 1));
        before = now;
    }
    // 31 requests are the first load plus one for each of the 30 ten-second steps.
    EXPECT_EQ(requests(CommandType::kLineRealtime), 31);
    EXPECT_GT(changes.size(), 5);
    EXPECT_EQ(realtime.size(), 30);
    // Some vehicle was seen on its way to a stop, then at it, and moved on past it.
    bool arrivedAndLeft = false;
    for (const QString& state : seen) {
        const QString number = state.section('@', 0, 0);
        const int index = state.section('@', 1).section('/', 0, 0).toInt();
        // The vehicle is seen on its way to an index (status "1"), at it (status "0"), and on its
        // way to the next index.
        if (seen.contains(QStringLiteral("%1@%2/1").arg(number).arg(index)) &&
            seen.contains(QStringLiteral("%1@%2/0").arg(number).arg(index)) &&
            seen.contains(QStringLiteral("%1@%2/1").arg(number).arg(index + 1)))
            arrivedAndLeft = true;
    }
    EXPECT_TRUE(arrivedAndLeft) << QStringList(seen.values()).join(' ').toStdString();
    // The map's notification carries the vehicles in map coordinates.
    const auto posted = realtime.last().value<QList<RTimeBusObj>>();
    ASSERT_EQ(posted.size(), s->rTimeBus().size());
    if (!posted.isEmpty()) {
        // A map-coordinate longitude is expected above 120.0.
        EXPECT_GT(posted[0].bus_lng, 120.0);
    }
}

TEST_F(RealtimeScreenTest, OneRefreshTimerWhileShownNoneForManualRefreshNoneAfterLeaving) {
    struct Case {
        const char* what;
        qint64 rate;
        double advanceBy;
        int expectedRequests;   // including the first load
    };
    // At every 5 s, 12 one-second steps add refreshes at 5 and 10 to the first load, giving 3. At
    // every 15 s, 14 s is too short for any refresh. Rate 0 means manual refresh and no timer at
    // all.
    const Case cases[] = {
        {"every 5 s", 5, 12, 3},
        {"every 15 s", 15, 14, 1},
        {"manual refresh", 0, 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests from the previous case are cleared, so the count is this case's alone.
        bus->clearRequests();
        app->rate = c.rate;
        auto s = open();
        for (double t = 0; t < c.advanceBy; t += 1) advance(s.data(), 1);
        EXPECT_EQ(requests(CommandType::kLineRealtime), c.expectedRequests);
        // Expects a timer object exactly when the rate is not zero.
        EXPECT_EQ(s->timer.isNull(), c.rate == 0);
    }
}

TEST_F(RealtimeScreenTest, TheTimerStopsOnRequestAndWhenTheScreenGoes) {
    auto s = open();
    // The broadcast stops the refresh at once and is logged. Thirty seconds later no further
    // request has been sent.
    NotificationCenter::defaultCenter().postNotificationName("stopTimer");
    EXPECT_TRUE(s->timer.isNull());
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const QString& l) { return l.contains("收到请求关闭刷新的广播"); }));
    advance(s.data(), 30);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 1);

    // Covered by another screen: stopped; back: asks at once and runs again.
    auto* other = new StandInScreen("other");
    // A screen pushed on top stops the refresh. Coming back sends a request at once and restarts
    // the timer, seen as the next ten-second refresh.
    nav->pushViewController(other, false);
    driver().settle();
    advance(s.data(), 30);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 1);
    nav->popViewControllerAnimated(false);
    settle(s.data());
    EXPECT_EQ(requests(CommandType::kLineRealtime), 2);
    advance(s.data(), 10);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 3);

    // Popped: no timer is left behind.
    nav->popViewControllerAnimated(false);
    driver().settle();
    EXPECT_TRUE(s.isNull());
    RunLoop::advance(60);
    TestEnvironment::spinUntil([] { return false; }, 50);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 3);
}

TEST_F(RealtimeScreenTest, ItsOwnMapKeepsTheRefreshGoingAndComingBackAddsNoSecondTimer) {
    auto s = open();
    // Opening the map for row 2 sets goToMap, so the refresh keeps running while the map covers
    // the screen.
    s->goToMapButtonAction(2);
    driver().settle();
    ASSERT_EQ(maps.size(), 1);
    EXPECT_TRUE(s->goToMap);
    const QVariantMap in = maps[0]->intent;
    EXPECT_EQ(in.value("mapType").toInt(), 1);
    EXPECT_EQ(in.value("routeNumber").toString(), "B1路");
    EXPECT_EQ(in.value("stationNames").toStringList(), s->names());
    EXPECT_EQ(in.value("selectedStationIndex").toInt(), 2);
    // The focus latitude is compared after a float round trip, so the intent carries float
    // precision.
    EXPECT_EQ(in.value("focusPointLat").toDouble(), static_cast<double>(s->lats()[2].toFloat()));
    EXPECT_EQ(in.value("rTimeBus").value<QList<RTimeBusObj>>().size(), s->rTimeBus().size());

    advance(s.data(), 10);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 2);   // going on under the map
    nav->popViewControllerAnimated(false);
    driver().settle();
    EXPECT_FALSE(s->goToMap);
    advance(s.data(), 10);
    // Had returning from the map started a second timer, ten seconds would have brought two
    // requests.
    EXPECT_EQ(requests(CommandType::kLineRealtime), 3);   // one timer, not two
}

TEST_F(RealtimeScreenTest, TheReminderRingsByDistanceInStopsOncePerVehicleAndStop) {
    // A line of seven stops; the reply puts one vehicle, numbered per case, d stops before 站6.
    QString number;
    int distance = 0;
    // The handler captures number and distance by reference, so each refresh builds its reply from
    // the values set just before it. The one vehicle is placed at index 6 - distance with status
    // "0".
    bus->setHandler(CommandType::kLineRealtime, [&](const BusServer::Request&) {
        RouteRTimeInfoObj o;
        o.routeName = QStringLiteral("R");
        o.upperOrDown = QStringLiteral("0");
        o.stationIndex = QStringLiteral("6");
        o.allStations = QStringLiteral("站0-站1-站2-站3-站4-站5-站6");
        o.allStationLat = QStringLiteral("30.00-30.01-30.02-30.03-30.04-30.05-30.06");
        o.allStationLng = QStringLiteral("120.0-120.0-120.0-120.0-120.0-120.0-120.0");
        RTimeBusObj b;
        b.busNumber = number;
        b.stationIndex = 6 - distance;
        b.statusType = QStringLiteral("0");
        o.rTimeBusVector.items.append(b);
        RouteRTimeInfoVector r;
        r.items.append(o);
        return BusServer::Reply{r.serialize(), {}};
    });
    number = QStringLiteral("first");
    distance = 6;
    auto s = open("R", "0", "站6");
    ASSERT_EQ(s->selectedIndexPath(), (IndexPath{0, 6}));
    // notify is the number of stops ahead at which the reminder rings. For example notify 2 rings
    // for d 0, 1 and 2 but not 3. notify 0 never rings. Each case uses a new vehicle number so
    // that an earlier reminder does not silence it.
    for (int notify = 0; notify <= 5; ++notify)
        for (int d = 0; d <= 6; ++d) {
            SCOPED_TRACE(testing::Message() << "notify " << notify << ", " << d << " stops");
            app->notify = notify;
            number = QStringLiteral("N%1-%2").arg(notify).arg(d);
            distance = d;
            const int before = app->audioPlayer->playCount();
            advance(s.data(), 10);
            const bool rings = notify >= 1 && d <= notify;
            EXPECT_EQ(app->audioPlayer->playCount() - before, rings ? 1 : 0);
            // The same vehicle for the same stop rings once only.
            advance(s.data(), 10);
            EXPECT_EQ(app->audioPlayer->playCount() - before, rings ? 1 : 0);
            if (rings) {
                EXPECT_EQ(s->lastNotifyBusNumber, number);
            }
        }
}

TEST_F(RealtimeScreenTest, FollowingAndUnfollowingAStopRewritesTheFavouritesFile) {
    auto s = open();
    // The favourites file is per city, here the code "0571".
    const QString file = LocalFiles::cityFileName(LocalFiles::kFavRoute, "0571");
    cellAt(s, 2)->favButton->click();
    EXPECT_EQ(lastToast(), "关注站点成功");
    const QVariantList saved = LocalFiles::loadList(file);
    ASSERT_EQ(saved.size(), 1);
    const QVariantMap entry = saved[0].toMap();
    EXPECT_EQ(entry.value("routenumber").toString(), "B1路");
    EXPECT_EQ(entry.value("upperordown").toString(), "0");
    EXPECT_EQ(entry.value("stationname").toString(), "景芳");
    EXPECT_EQ(entry.value("from_text").toString(), "火车东站");
    EXPECT_EQ(entry.value("to_text").toString(), "武林广场");
    // The stored order is zero-based ("2") while the cell shows "3".
    EXPECT_EQ(entry.value("stationorder").toString(), "2");
    EXPECT_EQ(app->routeFav, saved);
    // The button's image switches between the add and delete icons as the stop is followed and
    // unfollowed.
    EXPECT_EQ(cellAt(s, 2)->favButton->imageName(), "ico_guanzhu_del");

    cellAt(s, 2)->favButton->click();
    EXPECT_EQ(lastToast(), "已取消关注该站点");
    EXPECT_TRUE(LocalFiles::loadList(file).isEmpty());
    EXPECT_TRUE(app->routeFav.isEmpty());
    EXPECT_EQ(cellAt(s, 2)->favButton->imageName(), "ico_guanzhu_add");
}

TEST_F(RealtimeScreenTest, UnderTheProgramsWindowStyleTheButtonsOfTheChosenStopShowTheirWholeTitles) {
    app->window->setStyleSheet(QLatin1String(AppDelegate::kWindowStyleSheet));
    auto s = open();
    ASSERT_TRUE(s);
    cellAt(s, 2)->favButton->click();   // followed: "取消关注"
    RealtimeItemViewCell* cell = cellAt(s, 2);
    ASSERT_EQ(cell->favButton->text(), "取消关注");
    const auto expectWholeTitles = [&](const char* when, bool inRow) {
        for (UIButton* b : {cell->searchButton, cell->stationButton, cell->goToMapButton, cell->favButton}) {
            ASSERT_TRUE(b->isVisibleTo(cell));
            QStyleOptionButton option;
            // The space a button's style leaves for its contents must hold the title's width plus
            // the icon's width, if it has an icon. Otherwise the title would be cut.
            option.initFrom(b);
            option.text = b->text();
            const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
            const int picture = b->icon().isNull() ? 0 : b->iconSize().width();
            EXPECT_GE(room.width(), b->fontMetrics().horizontalAdvance(b->text()) + picture) << when << b->text().toStdString();
            // In the row layout each button must also end inside the cell's content view.
            if (inRow) EXPECT_LE(b->geometry().right(), cell->contentView()->width()) << b->text().toStdString();
        }
    };
    expectWholeTitles("", true);
    // The titles are measured once, and again when the buttons' font changes (a font this large
    // no longer fits the row's width: only the titles are looked at).
    for (RealtimeItemViewCell* c : s->stationsTable->findChildren<RealtimeItemViewCell*>())
        for (UIButton* b : {c->searchButton, c->stationButton, c->goToMapButton, c->favButton}) ui::setPointSize(b, 16);
    s->stationsTable->reloadData();
    settle(s.data());
    cell = cellAt(s, 2);
    expectWholeTitles("larger font: ", false);
}

TEST_F(RealtimeScreenTest, PickingAStopToFollowEndsTheAddFavouriteMode) {
    // In add-favourite mode the selected stop's cell shows no buttons. Tapping a row follows that
    // stop (row 4, 建国北路), leaves the mode and closes the screen, leaving one controller on the
    // stack.
    app->isAddFav = true;
    auto s = open();
    EXPECT_FALSE(cellAt(s, 2)->isExpanded());   // no buttons while picking
    s->stationsTable->tapRowAtIndexPath(IndexPath{0, 4});
    driver().settle();
    EXPECT_FALSE(app->isAddFav);
    ASSERT_EQ(app->routeFav.size(), 1);
    EXPECT_EQ(app->routeFav[0].toMap().value("stationname").toString(), "建国北路");
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_TRUE(s.isNull());
}

TEST_F(RealtimeScreenTest, FailuresAreToldByCommandTypeAndRefreshFailuresAreSilent) {
    struct Case {
        const char* what;
        bool vehicle;
        QString number;   // route or vehicle number
        int32_t faultyCommand;
        QString toast;
        bool closes;
    };
    // A failed or unknown vehicle query closes the screen. A failed line request keeps it open but
    // says the data failed to load, while an unknown line closes it. A number too long to send
    // skips the request and is told in the same way as that kind's failure.
    const Case cases[] = {
        {"line request fails", false, "B1路", CommandType::kLineRealtime, "数据加载失败,请稍候再试...", false},
        {"vehicle request fails", true, "浙A-31001", CommandType::kBusNumber, "暂无该车辆的运营信息...", true},
        {"unknown line", false, "999路", 0, "没有找到该线路或该线路已停运", true},
        {"unknown vehicle", true, "浙A-00000", 0, "暂无该车辆的运营信息...", true},
        // Texts too long for the wire (65,535 UTF-8 bytes): not sent, told like a failure.
        {"vehicle number too long to send", true, QString(70000, u'1'), 0, "暂无该车辆的运营信息...", true},
        {"line number too long to send", false, QString(70000, u'1'), 0, "数据加载失败,请稍候再试...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIRecorder::clear();
        bus->clearFaults();
        // Only one command type fails per case. Case 0 leaves the simulator answering normally.
        if (c.faultyCommand) bus->setFault(c.faultyCommand, statusFault(500));
        auto* screen = new RealtimeViewController();
        if (c.vehicle) {
            // showType 1 and the search object are set directly on the screen's fields rather than
            // through its intent.
            screen->showType = 1;
            screen->busSearchParamObj.busNumber = c.number;
            screen->busSearchParamObj.isFirstSearch = true;
        } else {
            screen->busLineDirectionObj.routeNumber = c.number;
            screen->busLineDirectionObj.upperOrDown = QStringLiteral("0");
        }
        QPointer<RealtimeViewController> s(screen);
        show(screen);
        settle(s.data());
        // A second settle lets a screen that closes itself finish leaving, so s is null when
        // expected.
        driver().settle();
        EXPECT_EQ(lastToast(), c.toast);
        EXPECT_FALSE(ProgressHUD::isShown());
        EXPECT_EQ(s.isNull(), c.closes);
    }
    // A refresh that fails says nothing and keeps what is shown.
    bus->clearFaults();
    UIRecorder::clear();
    auto s = open();
    // Refresh failures of both kinds (an error status, then a cut-off reply) leave no toast, and
    // the screen keeps its seven stops.
    bus->setFault(CommandType::kLineRealtime, statusFault(500));
    advance(s.data(), 10);
    bus->setFault(CommandType::kLineRealtime, truncatedFault(3));
    advance(s.data(), 10);
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_EQ(s->names().size(), 7);
    EXPECT_FALSE(s.isNull());
}

TEST_F(RealtimeScreenTest, StopListsOfDifferentLengthsAreABadReplyNotAnOutOfRangeRead) {
    bus->setHandler(CommandType::kLineRealtime, [](const BusServer::Request&) {
        RouteRTimeInfoObj o;
        o.routeName = QStringLiteral("R");
        o.upperOrDown = QStringLiteral("0");
        // Three names against two latitudes: the reply is refused as bad, and since nothing was
        // shown before, the screen closes.
        o.allStations = QStringLiteral("甲-乙-丙");
        o.allStationLat = QStringLiteral("30.0-30.1");
        o.allStationLng = QStringLiteral("120.0-120.0-120.0");
        RouteRTimeInfoVector r;
        r.items.append(o);
        return BusServer::Reply{r.serialize(), {}};
    });
    auto s = open("R", "0", "");
    EXPECT_EQ(lastToast(), "数据加载失败,请稍候再试...");
    EXPECT_TRUE(s.isNull());   // nothing it could show
}

TEST_F(RealtimeScreenTest, AVehicleNumberFindsItsLineAndJoinsTheHistoryOnce) {
    QVariantList& history = observe("historyObserver");
    auto* screen = new RealtimeViewController();
    BusSearchParamObj vehicle;
    vehicle.cityName = QStringLiteral("杭州");
    vehicle.busNumber = QStringLiteral("浙A-37002");
    vehicle.isFirstSearch = true;
    // The vehicle query comes in through the intent, with isFirstSearch set for the first request
    // only.
    screen->intent = {{"showType", 1}, {"busSearchParamObj", QVariant::fromValue(vehicle)}};
    QPointer<RealtimeViewController> s(screen);
    show(screen);
    settle(s.data());
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->title(), "7路 [浙A-37002]");
    EXPECT_EQ(s->names().size(), 7);
    // In vehicle mode the button for changing direction is hidden.
    EXPECT_FALSE(s->changeDirectionButton->isVisibleTo(s));
    const auto it = std::find_if(s->rTimeBus().begin(), s->rTimeBus().end(),
                                 [](const RTimeBusObj& b) { return b.busNumber == "浙A-37002"; });
    ASSERT_NE(it, s->rTimeBus().end());
    advance(s.data(), 10);
    // The first load and one refresh. Only the first carries isFirstSearch.
    EXPECT_EQ(requests(CommandType::kBusNumber), 2);
    EXPECT_TRUE(BusSearchParamObj::deserialize(bus->requests().first().payload).isFirstSearch);
    EXPECT_FALSE(BusSearchParamObj::deserialize(bus->requests().last().payload).isFirstSearch);
    // The vehicle joins the history once, with type "5", although two replies arrived.
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].toMap(), (QVariantMap{{"type", "5"}, {"busnumber", "浙A-37002"}}));
}

TEST_F(RealtimeScreenTest, TheOtherDirectionComesFromTheLineListElseFromTheDirectionNumbers) {
    // With no local line list, "0" gives "1", and "1" and "2" give each other.
    EXPECT_EQ(RealtimeViewController::otherDirection("K1", "0"), "1");
    EXPECT_EQ(RealtimeViewController::otherDirection("K1", "1"), "2");
    EXPECT_EQ(RealtimeViewController::otherDirection("K1", "2"), "1");
    LocalRouteObj up, down;
    up.routeNumber = down.routeNumber = QStringLiteral("K1");
    up.upperOrDown = QStringLiteral("1");
    down.upperOrDown = QStringLiteral("0");
    // Once the local list holds K1 in directions "1" and "0", the other direction comes from that
    // list, so "1" gives "0".
    app->localRoutes = {up, down};
    EXPECT_EQ(RealtimeViewController::otherDirection("K1", "1"), "0");
}

TEST_F(RealtimeScreenTest, ChangingDirectionDropsTheReplyForTheEarlierOne) {
    auto s = open();
    const quint64 before = s->generation();
    // A refresh for direction 0 is still awaiting its reply when the direction changes. The
    // generation goes up by one, and the late reply for direction 0 must not be applied to
    // direction 1.
    s->loadRealData();   // a refresh of direction 0 is out ...
    ASSERT_TRUE(s->isRequestInFlight());
    s->changeDirectionAction();   // ... when the direction changes
    EXPECT_EQ(s->generation(), before + 1);
    settle(s.data());
    EXPECT_EQ(s->model().upperOrDown(), "1");
    EXPECT_EQ(s->names().first(), "武林广场");
    // The same stop is chosen again on the reversed list, and the new request asks for the stop
    // list.
    EXPECT_EQ(s->selectedStationName, "景芳");   // the same stop on the way back
    const auto last = BusLineDirectionVector::deserialize(bus->requests().last().payload);
    EXPECT_EQ(last.busLineDirections[0].upperOrDown, "1");
    EXPECT_TRUE(last.busLineDirections[0].readAllStation);
    // Every vehicle's stop name matches the name at its index in the reversed list, so no vehicle
    // from direction 0 remains.
    for (const RTimeBusObj& b : s->rTimeBus()) EXPECT_EQ(b.stationName, s->names()[b.stationIndex]);
}

TEST_F(RealtimeScreenTest, TheStopScreenItOpenedHandsBackAnotherLine) {
    QPointer<StandInScreen> stop;
    ScreenFactory::registerScreen("StationResultViewController", [&] { return stop = new StandInScreen("stop"); });
    auto s = open("B1路", "0", "景芳");
    // The stop button of row 6 opens the stop screen for 武林广场, pushed with the bottom bar hidden.
    s->stationButtonAction(6);
    driver().settle();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->intent.value("busLineQueryParam").value<BusLineQueryParam>().stationName, "武林广场");
    EXPECT_TRUE(stop->hidesBottomBarWhenPushed());

    BusLineDirectionObj other;
    other.routeNumber = QStringLiteral("27路");
    other.upperOrDown = QStringLiteral("0");
    other.stationName = QStringLiteral("武林广场");
    other.readAllStation = true;
    // From anyone else it is not for this screen.
    NotificationCenter::defaultCenter().postNotificationName("changeQueryParam", QVariant::fromValue(other),
                                                             {{"sender", QVariant::fromValue<QObject*>(&observer)}});
    EXPECT_EQ(s->busLineDirectionObj.routeNumber, "B1路");
    NotificationCenter::defaultCenter().postNotificationName("changeQueryParam", QVariant::fromValue(other),
                                                             {{"sender", QVariant::fromValue<QObject*>(stop.data())}});
    // The new line is loaded once the screen is back on top: 27路 with eight stops, with 武林广场
    // selected at row 1.
    nav->popViewControllerAnimated(false);
    settle(s.data());
    EXPECT_EQ(s->title(), "27路");
    EXPECT_EQ(s->names().size(), 8);
    EXPECT_EQ(s->selectedStationName, "武林广场");
    EXPECT_EQ(s->selectedIndexPath(), (IndexPath{0, 1}));
}

}  // namespace

namespace {

// Share of a rectangle's pixels that are neither near-white nor transparent.
double inkShare(const QImage& image, const QRect& rect) {
    // A pixel counts as ink when its alpha is over 128 and any channel is under 200. An empty
    // rectangle gives 0 instead of dividing by zero.
    int ink = 0, all = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            if (c.alpha() > 128 && (c.red() < 200 || c.green() < 200 || c.blue() < 200)) ++ink;
        }
    return all ? double(ink) / all : 0;
}

TEST_F(RealtimeScreenTest, UnderTheProgramsWindowStyleEveryRowShowsItsStopCircleAndNumber) {
    app->window->setStyleSheet(QLatin1String(AppDelegate::kWindowStyleSheet));
    auto s = open();
    ASSERT_TRUE(s);
    // Row 1 is a plain stop and row 2 the selected one.
    for (int row : {1, 2}) {   // a plain stop and the selected one
        RealtimeItemViewCell* cell = cellAt(s, row);
        ASSERT_NE(cell, nullptr);
        const QImage image = cell->grab().toImage();
        // The image is of the whole cell, so the circle's geometry, given inside the content view,
        // is moved by the content view's position.
        const QRect circle = cell->orderImage->geometry().translated(cell->contentView()->pos());
        // The circle's ring (and, selected, its filling) shows through the number's label.
        EXPECT_GT(inkShare(image, circle), 0.3) << "row " << row;
        // The number is drawn in a colour of its own over the circle.
        EXPECT_FALSE(cell->orderLabel->text().isEmpty());
        EXPECT_TRUE(cell->orderLabel->isVisibleTo(cell));
    }
}

}  // namespace
