// The launch screen: first city, the first opening's wait and skip, the replaced tab bar,
// the pop-up timer, histories, sign-in and sign-out, the previous version's city.
#include "support/LaunchFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "shell/CityList.h"
#include "shell/LocalFiles.h"
#include "shell/LocalLists.h"
#include "sim/lib/HostileHttpServer.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QMouseEvent>
#include <QTcpServer>

#include <memory>

namespace {

class SplashTest : public LaunchFixture {
protected:
    // Sends the press and the release straight to the widget with sendEvent, so the tap is handled
    // before this returns and no event-loop turn is needed. Both events use local point (5, 5).
    // The release reports NoButton because no button is still held after it.
    static void tapWidget(QWidget* w) {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
    // The published cities as the "cities" file holds them, `code` selected.
    QVariantList publishedCities(const QString& selectedCode) const {
        // Parses the list that the fixture's cityList server publishes at
        // CityListService::kNewPath, with selectedCode marked as selected. If parsing fails, an
        // empty list is returned, and any test that saves it then writes an empty "cities" file.
        const auto parsed = CityList::parse(cityList->listFor(QString::fromLatin1(CityListService::kNewPath)), selectedCode);
        return parsed ? parsed->cities : QVariantList{};
    }
    QVariantMap published(const QString& code) const {
        // Searches the parsed list in order for the entry whose citycode equals code. If there is
        // none, the result is an empty map, and a "changeCity" posted with it carries an empty
        // dictionary.
        for (const QVariant& v : publishedCities(code))
            if (v.toMap().value("citycode").toString() == code) return v.toMap();
        return {};
    }
    // Starts with `code` saved as the selected city and waits until the tab bar is open.
    void startOnSavedCity(const QString& code) {
        // The list is saved before start(), so the launch screen finds a selected city at its
        // first look and does not show the city choice.
        LocalFiles::saveList("cities", publishedCities(code));
        start();
        ASSERT_TRUE(waitFor([&] { return app().currentCity.value("citycode").toString() == code; }));
        // Advancing by exactly kFirstOpenDelay makes the first opening's wait fire, so the tab bar
        // is open when the helper returns. An ASSERT failing inside this void helper only leaves
        // the helper; the calling test keeps running.
        RunLoop::advance(SplashViewController::kFirstOpenDelay);
        ASSERT_TRUE(splash()->isShowingMain());
    }
};

TEST_F(SplashTest, SkipDuringTheFirstOpeningWaitOpensTheTabBarOnce) {
    LocalFiles::saveList("cities", publishedCities("0571"));
    start();
    ASSERT_TRUE(waitFor([&] { return app().currentCity.value("citycode").toString() == "0571"; }));
    // The first opening's wait is held in splash()->timer. It has to exist here, or the skip below
    // would have nothing to cancel.
    ASSERT_TRUE(splash()->timer);
    EXPECT_TRUE(driver->isShowing("跳过"));
    ASSERT_TRUE(driver->tap("skipButton"));
    ASSERT_TRUE(splash()->isShowingMain());
    // Holds the tab bar that the skip opened. QPointer turns null if it is deleted, so the later
    // comparison also catches a second opening that would replace it.
    QPointer<UITabBarController> opened = splash()->main;
    EXPECT_TRUE(splash()->timer.isNull());

    // Going one unit past the delay is where the wait's timer would fire if the skip had not
    // cancelled it. A second opening would change main and raise tabBarCount above 1.
    RunLoop::advance(SplashViewController::kFirstOpenDelay + 1);
    EXPECT_EQ(splash()->main, opened);   // the wait's timer never fired
    EXPECT_EQ(tabBarCount(), 1);
}

TEST_F(SplashTest, TheLaunchAdvertisementShowsItsPictureAndATapOpensTheTabBar) {
    // Builds a 40×60 PNG filled with red in memory. The list server then answers "/ad/launch.png"
    // with it and status 200.
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    picture.save(&buffer, "PNG");
    cityList->setOverride("/ad/launch.png", 200, png);

    LocalFiles::saveList("cities", publishedCities("0571"));
    start();
    ASSERT_TRUE(waitFor([&] { return app().currentCity.value("citycode").toString() == "0571"; }));
    // The news reply announces the advertisement while the launch picture shows.
    NewsItemObj ad;
    ad.ID = 7;
    // The address uses the fixture server's own port, so the download goes to the override above
    // and not to the network.
    ad.imgdata = QStringLiteral("http://127.0.0.1:%1/ad/launch.png").arg(cityList->port());
    // The launch screen keeps the posted item in loadNewItem and starts downloading imgdata. The
    // skip label stays visible while the picture is up.
    NotificationCenter::defaultCenter().postNotificationName("loadLaunchImage", QVariant::fromValue(ad));
    ASSERT_TRUE(splash()->loadNewItem.has_value());
    EXPECT_TRUE(driver->isShowing("跳过"));
    // Polls until pixel (5, 5) of the shown pixmap is red. That only happens once the download has
    // finished and the PNG has been decoded.
    ASSERT_TRUE(waitFor([&] { return splash()->loadImage->pixmap().toImage().pixelColor(5, 5) == QColor(Qt::red); }));

    tapWidget(splash()->loadImage);
    EXPECT_TRUE(splash()->isShowingMain());
    EXPECT_TRUE(splash()->timer.isNull());
    // Once the tab bar is open, a late advertisement is not shown.
    NotificationCenter::defaultCenter().postNotificationName("loadLaunchImage", QVariant::fromValue(NewsItemObj{}));
    EXPECT_EQ(splash()->loadNewItem->ID, 7);
}

// An advertisement picture whose server never stops, by an endless chunk or endless headers:
// the download ends at the picture's bound (2 MiB, and what sits in the sockets) and says so.
TEST_F(SplashTest, AnAdvertisementPictureThatNeverEndsIsCutAtItsBound) {
    LocalFiles::saveList("cities", publishedCities("0571"));
    start();
    ASSERT_TRUE(waitFor([&] { return app().currentCity.value("citycode").toString() == "0571"; }));
    // Each misbehaving reply kind gets its own server. logLines is cleared first so the log search
    // only sees lines from this round.
    for (const auto reply : {sim::HostileHttpServer::Reply::EndlessChunk, sim::HostileHttpServer::Reply::EndlessHeaders}) {
        sim::HostileHttpServer server(reply);
        logLines.clear();
        NewsItemObj ad;
        ad.ID = 8;
        ad.imgdata = server.base() + QStringLiteral("/ad/launch.png");
        NotificationCenter::defaultCenter().postNotificationName("loadLaunchImage", QVariant::fromValue(ad));
        // Waits up to 60000 ms for the log line reporting that the picture was not loaded.
        ASSERT_TRUE(waitFor([&] { return !logLines.filter("launch advertisement picture not loaded").isEmpty(); }, 60000));
        // The bound is (2 + 48) << 20 = 52,428,800 bytes. That is the 2 MiB picture limit plus 48
        // MiB for whatever the socket buffers had already taken in.
        EXPECT_LT(server.written(), qint64(2 + 48) << 20);
        // The client, not the server, ends the connection, and it does so exactly once per round.
        EXPECT_TRUE(waitFor([&] { return server.closedByClient() == 1; }));
    }
}

TEST_F(SplashTest, GoHomeReturnsToTheTabRootOnTheQueryTab) {
    startOnSavedCity("0571");
    UITabBarController* tabs = splash()->main;
    // Index 3 is the More tab in the tab order checked below: favorites, query, nearbyMap, More.
    tabs->setSelectedIndex(3);
    auto* stack = qobject_cast<UINavigationController*>(tabs->selectedViewController());
    ASSERT_NE(stack, nullptr);
    // Pushes an extra screen so that returning home has something to pop.
    stack->pushViewController(new UIViewController(), false);
    NotificationCenter::defaultCenter().postNotificationName("goHome");
    // settle() lets the queued work triggered by "goHome" run before the checks.
    settle();
    // The stack is popped back to its root, and the selection moves to index 1, the query tab.
    EXPECT_EQ(stack->viewControllers().size(), 1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(SplashTest, EveryOpeningSchedulesItsOwnPopWindowRun) {
    startOnSavedCity("0571");
    // Worked timeline: the first opening happens at t=0. Advancing 3 puts t at 3, and toMain()
    // opens again. The replaced tab bar leaves the count at 1.
    RunLoop::advance(3);
    splash()->toMain();
    EXPECT_EQ(tabBarCount(), 1);
    // At t=10 the first opening's pop-up run fires, 10 after t=0. At t=13 the second opening's run
    // fires, 10 after t=3. So each opening keeps its own scheduled run.
    RunLoop::advance(7);
    EXPECT_EQ(splash()->popWindowRuns(), 1);
    RunLoop::advance(3);
    EXPECT_EQ(splash()->popWindowRuns(), 2);
}

TEST_F(SplashTest, TheTabsAreTheScreensRegisteredUnderTheTabNamesInTabOrder) {
    startOnSavedCity("0571");
    const QList<UIViewController*> stacks = splash()->main->viewControllers();
    // There are four tabs. The first three come from the fixture's registered screens, and the
    // fourth is the More screen that the shell adds itself.
    ASSERT_EQ(stacks.size(), 4);
    QStringList roots;
    for (UIViewController* stack : stacks)
        roots << qobject_cast<UINavigationController*>(stack)->viewControllers().value(0)->objectName();
    // The fixture's stand-ins carry the tab names; the shell registers the More tab itself.
    EXPECT_EQ(roots.mid(0, 3), QStringList({"favorites", "query", "nearbyMap"}));
    EXPECT_STREQ(qobject_cast<UINavigationController*>(stacks[3])->viewControllers().value(0)->metaObject()->className(),
                 "MoreViewController");
    // The tab bar opens on index 1, the query tab.
    EXPECT_EQ(splash()->main->selectedIndex(), 1);
}

TEST_F(SplashTest, ATabNobodyRegisteredIsLeftOutWithALogLine) {
    // With every registration cleared, only the More tab can be built. Each missing name gets a "…
    // is not available" log line instead of a tab.
    ScreenFactory::clear();   // only what the shell registers itself: the More tab
    startOnSavedCity("0571");
    ASSERT_EQ(splash()->main->viewControllers().size(), 1);
    EXPECT_TRUE(logged("favorites is not available"));
    EXPECT_TRUE(logged("nearbyMap is not available"));
}

// A tab screen that listens and ticks from its construction on.
class ProbeScreen : public UIViewController {
public:
    // The counts live behind a shared_ptr, so the test can still read them after the screen that
    // updated them is deleted.
    struct Counts {
        int notes = 0;
        int ticks = 0;
    };
    explicit ProbeScreen(std::shared_ptr<Counts> counts) {
        // The observer is registered with this screen as owner. Its count only stays at 0 after
        // the screen is gone if the registration goes away together with the screen.
        NotificationCenter::defaultCenter().addObserver(this, "rateChanged", [counts](const Notification&) { ++counts->notes; });
        // This is a repeating timer with interval 1, owned by the screen. With advance(2.5) below,
        // a live screen ticks at 1 and at 2.
        Timer::scheduledTimer(this, 1, true, [counts] { ++counts->ticks; });
    }
};

TEST_F(SplashTest, AReplacedTabBarTakesItsTimersAndObserversAlong) {
    QList<std::shared_ptr<ProbeScreen::Counts>> probes;
    // The factory appends one Counts per favorites screen it builds, so probes.size() counts how
    // many tab bars have been built.
    ScreenFactory::registerScreen("favorites", [&probes] {
        probes << std::make_shared<ProbeScreen::Counts>();
        return new ProbeScreen(probes.last());
    });
    startOnSavedCity("0571");
    ASSERT_EQ(probes.size(), 1);

    // Changing the city builds a new tab bar, and with it a second probe, while the tab bar count
    // stays at 1.
    NotificationCenter::defaultCenter().postNotificationName("changeCity", published("0592"));
    ASSERT_EQ(probes.size(), 2);
    EXPECT_EQ(tabBarCount(), 1);
    EXPECT_EQ(app().currentCity.value("citycode").toString(), "0592");

    NotificationCenter::defaultCenter().postNotificationName("rateChanged");
    RunLoop::advance(2.5);
    // The first probe saw neither the notification nor a tick, so its screen's observer and timer
    // left together with the old tab bar.
    EXPECT_EQ(probes[0]->notes, 0);
    EXPECT_EQ(probes[0]->ticks, 0);
    EXPECT_EQ(probes[1]->notes, 1);
    EXPECT_EQ(probes[1]->ticks, 2);
}

// A city change reads the new city's lists on the turn after its tab bar opens: in between
// the lists are empty, never the last city's.
TEST_F(SplashTest, TheNewCitysListsFollowItsTabBarAndNeverShowTheLastCitys) {
    // Saves one station per city with a fixed version, so the lists read after each city change
    // can be told apart by name.
    for (const auto& [code, name] : {std::pair{"0571", "龙翔桥"}, std::pair{"0592", "厦门火车站"}}) {
        LocalLists::Stations saved = LocalLists::stationsFromNames({QString::fromUtf8(name)}, code);
        saved.version = "20261213";   // the simulator's: its answer changes nothing
        ASSERT_TRUE(LocalLists::saveStations(code, saved));
    }
    startOnSavedCity("0571");
    // Loading the saved station list happens on a later turn, so the test waits for it.
    ASSERT_TRUE(waitFor([&] { return !app().localStations.isEmpty(); }));
    EXPECT_EQ(app().localStations[0].stationName, QString::fromUtf8("龙翔桥"));

    NotificationCenter::defaultCenter().postNotificationName("changeCity", published("0592"));
    EXPECT_TRUE(splash()->isShowingMain());
    // Right after "changeCity", both the station list and its version are already empty. The old
    // city's data is cleared synchronously, before the new one is read.
    EXPECT_TRUE(app().localStations.isEmpty());
    EXPECT_TRUE(app().localStationVersion.isEmpty());
    // settle() runs the turn on which the new city's station file is read.
    settle();
    ASSERT_EQ(app().localStations.size(), 1);
    EXPECT_EQ(app().localStations[0].stationName, QString::fromUtf8("厦门火车站"));
    EXPECT_EQ(app().localStations[0].cityCode, "0592");
    EXPECT_EQ(app().localStationVersion, "20261213");
}

TEST_F(SplashTest, AnUnusableCityDictionaryChangesNothing) {
    startOnSavedCity("0571");
    QPointer<UITabBarController> opened = splash()->main;
    // The visit-report count is recorded so the test can show that a refused change sends no
    // report.
    const int reports = splash()->visitReports();
    QVariantMap hostile = published("0592");
    // Two refused inputs follow: a city code containing path segments, and a null QVariant instead
    // of a dictionary. Neither may change the city, the tab bar or the report count.
    hostile["citycode"] = "../../etc";
    NotificationCenter::defaultCenter().postNotificationName("changeCity", hostile);
    NotificationCenter::defaultCenter().postNotificationName("changeCity", QVariant());
    EXPECT_EQ(app().currentCity.value("citycode").toString(), "0571");
    EXPECT_EQ(splash()->main, opened);
    EXPECT_EQ(splash()->visitReports(), reports);
    EXPECT_TRUE(logged("city change ignored"));
}

TEST_F(SplashTest, HistoryEntriesGoFirstOnceAndIntoTheirCityFiles) {
    startOnSavedCity("0571");
    // Posts one history entry and returns.
    auto post = [](const QVariantMap& entry) {
        NotificationCenter::defaultCenter().postNotificationName("historyObserver", entry);
    };
    // Posting a, b and then a again gives [a, b]. A repeated entry moves to the front instead of
    // being added twice, with the newest first.
    const QVariantMap a{{"type", "1"}, {"routenumber", "1路"}, {"upperordown", "0"}};
    const QVariantMap b{{"type", "2"}, {"stationname", "武林广场"}};
    post(a);
    post(b);
    post(a);
    // The padded bus number does not add a second entry, and the empty map adds nothing.
    post(QVariantMap{{"busnumber", "浙A1234"}});
    post(QVariantMap{{"busnumber", " 浙A1234 "}});
    post(QVariantMap{});

    EXPECT_EQ(app().historyOfQuery, (QVariantList{a, b}));
    // Each history kind is also written to a file named "<citycode>-history-<kind>".
    EXPECT_EQ(LocalFiles::loadList("0571-history-query"), (QVariantList{a, b}));
    ASSERT_EQ(app().historyOfBusnumber.size(), 1);
    EXPECT_EQ(LocalFiles::loadList("0571-history-busnumber").size(), 1);

    // Posts kHistoryLimit + 5 place entries, numbered 0 through kHistoryLimit + 4. The list keeps
    // kHistoryLimit of them, and the last one posted comes first.
    for (int i = 0; i < SplashViewController::kHistoryLimit + 5; ++i) post(QVariantMap{{"type", "3"}, {"placename", QString::number(i)}});
    EXPECT_EQ(app().historyOfQuery.size(), SplashViewController::kHistoryLimit);
    EXPECT_EQ(app().historyOfQuery.first().toMap().value("placename").toString(),
              QString::number(SplashViewController::kHistoryLimit + 4));
}

TEST_F(SplashTest, SignInAndSignOutReachTheUserAnalyticsCrashReporterAndPush) {
    startOnSavedCity("0571");
    const QByteArray token = QByteArray::fromHex("c0ffee0123456789abcdef");
    // Registers a device token, so the log check below can also search for its hex form.
    app().didRegisterForRemoteNotificationsWithDeviceToken(token);
    const QString mobile = "13800138000";
    // The user is saved to the file before "loginSuccess". The shell reads the signed-in user from
    // the file, not from the notification.
    LocalFiles::saveUser({{"mobile", mobile}, {"cnname", "张三"}, {"sex", "1"}, {"regtime", "2026-01-01"}});
    NotificationCenter::defaultCenter().postNotificationName("loginSuccess");
    settle();
    EXPECT_EQ(app().user.value("mobile").toString(), mobile);
    EXPECT_EQ(Analytics::shared().signedInUser, mobile);
    EXPECT_EQ(CrashReporter::shared().userIdentifier, mobile);
    EXPECT_EQ(PushService::shared().alias, mobile);

    // The file is removed before "logoutSuccess", so the shell finds no user when it reloads.
    LocalFiles::removeUser();
    NotificationCenter::defaultCenter().postNotificationName("logoutSuccess");
    settle();
    EXPECT_TRUE(app().user.isEmpty());
    EXPECT_TRUE(Analytics::shared().signedInUser.isEmpty());
    EXPECT_TRUE(CrashReporter::shared().userIdentifier.isEmpty());
    EXPECT_TRUE(PushService::shared().alias.isEmpty());
    // No log line may contain the mobile number or the token's hex, compared without case. The
    // registration itself is still logged, through a line that omits both.
    for (const QString& line : logLines) {
        EXPECT_FALSE(line.contains(mobile)) << line.toStdString();
        EXPECT_FALSE(line.contains(QString::fromLatin1(token.toHex()), Qt::CaseInsensitive)) << line.toStdString();
    }
    EXPECT_TRUE(logged("registration set"));
}

TEST_F(SplashTest, ThePreviousVersionsCityIsTakenAndItsSettingsFileDeleted) {
    // A settings file keeps the current city by name only. It must resolve to code 0512, open
    // without the city choice, and lose its "currentCity" key afterwards.
    ASSERT_TRUE(LocalFiles::saveDictionary("settinglist", {{"currentCity", "苏州"}}));
    start();
    ASSERT_TRUE(waitFor([&] { return app().currentCity.value("citycode").toString() == "0512"; }));
    EXPECT_FALSE(splash()->isShowingCityChoice());
    EXPECT_FALSE(LocalFiles::getSettingValueForKey("currentCity").isValid());
    RunLoop::advance(SplashViewController::kFirstOpenDelay);
    EXPECT_TRUE(splash()->isShowingMain());
}

TEST_F(SplashTest, AListArrivingBeforeTheLaunchScreenLooksKeepsTheSavedChoice) {
    LocalFiles::saveList("cities", publishedCities("0592"));
    QStringList results;
    QObject observer;
    // Collects the result string of each "reloadCityResult", which shows when the list download
    // has ended.
    NotificationCenter::defaultCenter().addObserver(&observer, "reloadCityResult",
                                                    [&](const Notification& n) { results << n.object.toString(); });
    start(options(), false);
    // The download ends before the launch screen's first look at the list.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !results.isEmpty(); }));
    // In the list written after the download, the entry at index 1 still carries selected "1". The
    // saved choice of 0592 survived the fresh list.
    EXPECT_EQ(LocalFiles::loadList("cities").at(1).toMap().value("selected").toString(), "1");
    settle();
    EXPECT_EQ(app().currentCity.value("citycode").toString(), "0592");
    EXPECT_FALSE(splash()->isShowingCityChoice());
}

TEST_F(SplashTest, ASavedCityTheFreshListNoLongerHoldsLeadsToTheCityChoice) {
    // The saved list holds only code 0999 as the selected city. The fresh list does not contain
    // that code, so no city can be taken.
    QVariantMap gone = published("0571");
    gone["citycode"] = "0999";
    gone["cityname"] = "旧城";
    gone["selected"] = "1";
    LocalFiles::saveList("cities", {gone});
    start();
    ASSERT_TRUE(waitForCityChoice());
    EXPECT_TRUE(app().currentCity.isEmpty());
    // The city choice offers the four cities of the fresh list.
    EXPECT_EQ(cityChoice()->citys.size(), 4);
}

TEST_F(SplashTest, ASavedCityOpensEvenWhenTheListHostIsDown) {
    // The list path answers 500 with an empty body. The saved city still opens, and the saved
    // four-entry list is not overwritten.
    cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 500, QByteArray());
    startOnSavedCity("0592");
    EXPECT_EQ(tabBarCount(), 1);
    EXPECT_EQ(LocalFiles::loadList("cities").size(), 4);
}

TEST_F(SplashTest, ASlowListDoesNotHoldTheSavedCityBeyondItsWait) {
    // The list host accepts and never answers: the saved city is taken after the wait.
    QTcpServer silent;
    // The listening socket accepts connections but never answers, so the list request stays open
    // until the launch screen stops waiting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    AppOptions o = options();
    o.cityListHost = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    LocalFiles::saveList("cities", publishedCities("0571"));
    start(o);
    // Right after start() no city has been taken, because the launch screen is still inside its
    // list wait.
    EXPECT_TRUE(app().currentCity.isEmpty());
    // Only when kCityListWait has passed is the saved city taken. The first opening's delay then
    // still has to pass before the tab bar opens.
    RunLoop::advance(SplashViewController::kCityListWait);
    EXPECT_EQ(app().currentCity.value("citycode").toString(), "0571");
    RunLoop::advance(SplashViewController::kFirstOpenDelay);
    EXPECT_TRUE(splash()->isShowingMain());
}

}  // namespace
