// The application from an empty documents directory to the main tab bar and through city
// changes, against the in-process simulator, offscreen, in virtual time.
#include "support/LaunchFixture.h"

#include "app/AppScreens.h"

#include "platform/DocumentStore.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "query/QueryViewController.h"
#include "shell/LocalFiles.h"

namespace {

QVariantMap savedCityNamed(const QString& name) {
    for (const QVariant& v : LocalFiles::loadList(QStringLiteral("cities")))
        if (v.toMap().value(QStringLiteral("cityname")).toString() == name) return v.toMap();
    return {};
}

// The program's screens, as main() registers them.
class LaunchE2E : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        registerAppScreens();
    }
};

TEST_F(LaunchE2E, FirstStartGoesThroughCityChoiceToTheTabBarAndTheNextStartLandsOnTheSavedCity) {
    start();
    ASSERT_TRUE(waitForCityChoice());
    EXPECT_TRUE(driver->isShowing(QStringLiteral("选择城市")));
    EXPECT_EQ(cityChoice()->citys.size(), 4);
    EXPECT_TRUE(app().currentCity.isEmpty());

    ASSERT_TRUE(chooseCity(QStringLiteral("厦门")));
    settle();
    // A city the person chose opens at once: no launch wait.
    ASSERT_TRUE(splash()->isShowingMain());
    UITabBarController* tabs = splash()->main;
    EXPECT_EQ(tabs->viewControllers().size(), 4);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // The query tab is the query home, registered with the application object.
    auto* queryStack = qobject_cast<UINavigationController*>(tabs->selectedViewController());
    ASSERT_NE(queryStack, nullptr);
    auto* home = qobject_cast<QueryViewController*>(queryStack->viewControllers().value(0));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(app().queryView, home);
    EXPECT_TRUE(driver->find(QStringLiteral("queryButton")));
    EXPECT_EQ(tabBarCount(), 1);
    EXPECT_FALSE(app().isFirstChangeCity);
    EXPECT_EQ(app().currentCity.value("citycode").toString(), "0592");
    EXPECT_EQ(savedCityNamed(QStringLiteral("厦门")).value("selected").toString(), "1");
    EXPECT_EQ(savedCityNamed(QStringLiteral("杭州")).value("selected").toString(), "0");
    EXPECT_TRUE(DocumentStore::instance().readPropertyList(QStringLiteral("config")).status == DocumentStore::ReadStatus::Ok);

    stop();
    start();
    // The saved city is taken again once the fresh list is in; the launch picture stays for
    // the first-opening wait, then the tab bar opens on it without the city choice.
    ASSERT_TRUE(waitFor([&] { return app().currentCity.value("citycode").toString() == "0592"; }));
    EXPECT_FALSE(splash()->isShowingCityChoice());
    EXPECT_FALSE(splash()->isShowingMain());
    RunLoop::advance(SplashViewController::kFirstOpenDelay);
    EXPECT_TRUE(splash()->isShowingMain());
    EXPECT_EQ(splash()->main->selectedIndex(), 1);
    EXPECT_EQ(tabBarCount(), 1);
}

TEST_F(LaunchE2E, CityChangeToTheSecondCityReloadsItsFilesAndLeavesOneTabBar) {
    // The second city's files are on the device from an earlier visit.
    ASSERT_TRUE(DocumentStore::instance().writePropertyList(
        "0592-fav-route", QVariantList{QVariantMap{{"routenumber", "1"}, {"upperordown", "0"}, {"stationname", "火车站"}}}));
    ASSERT_TRUE(DocumentStore::instance().writePropertyList("0592-history-query", QVariantList{QVariantMap{{"type", "1"}, {"name", "2路"}}}));
    ASSERT_TRUE(DocumentStore::instance().writePropertyList("0592-history-busnumber", QVariantList{QVariantMap{{"busnumber", "闽D1234"}}}));

    start();
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    ASSERT_TRUE(splash()->isShowingMain());
    EXPECT_TRUE(app().routeFav.isEmpty());
    QPointer<UITabBarController> first = splash()->main;

    // The person changes city again from inside the tab bar.
    auto* chooser = new CitySelectorViewController();
    auto* stack = qobject_cast<UINavigationController*>(first->selectedViewController());
    ASSERT_NE(stack, nullptr);
    stack->pushViewController(chooser, false);
    settle();
    ASSERT_TRUE(chooseCity(QStringLiteral("厦门"), chooser));
    settle();

    EXPECT_EQ(app().currentCity.value("cityname").toString(), "厦门");
    ASSERT_EQ(app().routeFav.size(), 1);
    EXPECT_EQ(app().routeFav.first().toMap().value("stationname").toString(), "火车站");
    EXPECT_EQ(app().historyOfQuery.size(), 1);
    EXPECT_EQ(app().historyOfBusnumber.size(), 1);
    EXPECT_EQ(tabBarCount(), 1);
    EXPECT_TRUE(splash()->isShowingMain());
    EXPECT_NE(splash()->main, first);
    RunLoop::processEvents();
    EXPECT_TRUE(first.isNull());   // the old tab bar is gone, not hidden below the new one
    // The stop and line lists of the new city are asked for.
    EXPECT_TRUE(waitFor([&] {
        int n = 0;
        for (const BusServer::Request& r : bus->requests())
            if ((r.cmdType == CommandType::kStationVersion || r.cmdType == CommandType::kRouteVersion) &&
                r.dir == app().currentCity.value("serverdir").toString())
                ++n;
        return n >= 2;
    }));
}

TEST_F(LaunchE2E, AnotherCitysQueryTabStartsWithoutTheLastCitysStops) {
    const auto home = [&]() -> QueryViewController* {
        auto* stack = qobject_cast<UINavigationController*>(splash()->main->viewControllers().value(1));
        return stack ? qobject_cast<QueryViewController*>(stack->viewControllers().value(0)) : nullptr;
    };
    const auto point = [](const char* tag, const char* name, const char* lat, const char* lng) {
        return QVariantMap{{"tag", tag}, {"name", QString::fromUtf8(name)}, {"lat", lat}, {"lng", lng}};
    };
    start();
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    ASSERT_NE(home(), nullptr);
    // The person picks two stops and asks for the journey: the application keeps the points.
    NotificationCenter::defaultCenter().postNotificationName("receviceText", point("1", "火车东站", "30.290", "120.213"));
    NotificationCenter::defaultCenter().postNotificationName("receviceText", point("2", "武林广场", "30.271", "120.164"));
    ASSERT_TRUE(driver->tap(QStringLiteral("queryButton")));
    settle();
    ASSERT_EQ(app().startPoint.value("name").toString(), "火车东站");

    // Same city again: the points stay.
    auto* stack = qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
    stack->popToRootViewControllerAnimated(false);
    auto* chooser = new CitySelectorViewController();
    stack->pushViewController(chooser, false);
    settle();
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州"), chooser));
    settle();
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(home()->toTextField->text(), "武林广场");

    // Another city: its query tab has none of them.
    stack = qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
    chooser = new CitySelectorViewController();
    stack->pushViewController(chooser, false);
    settle();
    ASSERT_TRUE(chooseCity(QStringLiteral("厦门"), chooser));
    settle();
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(app().currentCity.value("citycode").toString(), "0592");
    EXPECT_NE(home()->fromTextField->text(), "火车东站");
    EXPECT_TRUE(home()->toTextField->text().isEmpty());
    EXPECT_TRUE(app().startPoint.isEmpty());
    EXPECT_TRUE(app().endPoint.isEmpty());
}

TEST_F(LaunchE2E, TheVisitReportReachesTheSimulatorWithVisitTypeFive) {
    start();
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("苏州")));
    ASSERT_TRUE(waitFor([&] { return !visitTypes().isEmpty(); }));
    EXPECT_EQ(visitTypes(), QList<int>{5});
    const BusServer::Request* visit = nullptr;
    for (const BusServer::Request& r : bus->requests())
        if (r.cmdType == CommandType::kVisit) visit = &r;
    ASSERT_NE(visit, nullptr);
    EXPECT_EQ(visit->dir, app().currentCity.value("serverdir").toString());
    // Nobody is signed in: the report still goes and the crash reporter's user is nobody.
    EXPECT_EQ(CrashReporter::shared().userIdentifierSets, 1);
    EXPECT_TRUE(CrashReporter::shared().userIdentifier.isEmpty());
    EXPECT_EQ(PushService::shared().tags, QStringList{"苏州"});
}

TEST_F(LaunchE2E, AFailedCityListDownloadStillLeavesAWayForward) {
    cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 503, QByteArray());
    start();
    ASSERT_TRUE(waitForCityChoice());
    EXPECT_TRUE(cityChoice()->citys.isEmpty());
    EXPECT_TRUE(driver->isShowing(QStringLiteral("没有城市列表,请点右上角刷新")));
    EXPECT_EQ(Toast::currentText(), "数据加载失败,请稍候再试...");

    // The operator's host answers again: refresh, choose, and the tab bar opens.
    cityList->clearOverrides();
    ASSERT_TRUE(driver->tap(QStringLiteral("rightBarButton")));
    EXPECT_TRUE(ProgressHUD::isShown());
    ASSERT_TRUE(waitFor([&] { return !ProgressHUD::isShown(); }));
    EXPECT_EQ(cityChoice()->citys.size(), 4);
    EXPECT_EQ(Toast::currentText(), "数据加载成功");
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    EXPECT_TRUE(splash()->isShowingMain());
    EXPECT_EQ(app().currentCity.value("citycode").toString(), "0571");
}

}  // namespace
