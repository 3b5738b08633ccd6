// What the program itself wires, seen through AppWiring against the in-process simulator:
// announcements between screens, the version alerts, the font size and the keyboard.
#include "support/LaunchFixture.h"

#include "app/AppScreens.h"
#include "platform/DocumentStore.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AudioPlayer.h"
#include "platform/ui/FontScale.h"
#include "platform/ui/KeyboardNotifier.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITextField.h"
#include "protocol/HttpProcessor.h"
#include "query/CommonQueryViewController.h"
#include "shell/BaseUIViewController.h"
#include "sim/lib/MapSearchService.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QLabel>

namespace {

class WiringE2E : public LaunchFixture {
protected:
    // Before each test the screens are registered, the font size is reset to 0 and HttpProcessor's
    // remembered update alert is cleared, so no earlier test's alert or font carries into this
    // one.
    void SetUp() override {
        LaunchFixture::SetUp();
        registerAppScreens();
        FontScale::setAppFontSize(0);
        HttpProcessor::clearLastUpdateAlert();
    }
    void TearDown() override {
        LaunchFixture::TearDown();
        // The size is reset after the fixture's own teardown too, so the size 1 that the font test
        // writes does not stay for whatever runs next in the process.
        FontScale::setAppFontSize(0);
    }

    // Through the city choice to the main tab bar on the city named.
    void openMainOn(const QString& city) {
        // A failed ASSERT inside this void helper returns only from the helper, not from the test
        // that called it.
        ASSERT_TRUE(waitForCityChoice());
        ASSERT_TRUE(chooseCity(city));
        settle();
        ASSERT_TRUE(splash()->isShowingMain());
    }
    [[nodiscard]] UIViewController* shownTab() const {
        // Each tab of the main tab bar is a navigation stack, and the shown screen is its top one;
        // the result is nullptr when the selected tab is not a UINavigationController.
        auto* stack = qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
        return stack ? stack->topViewController() : nullptr;
    }
    // Counts every recorded alert whose text contains the given text, so a test can tell one alert
    // from a repeated one.
    [[nodiscard]] static int alertsSaying(const QString& text) {
        int n = 0;
        for (const UIRecord& r : UIRecorder::entries())
            if (r.kind == QLatin1String("alert") && r.text.contains(text)) ++n;
        return n;
    }
};

TEST_F(WiringE2E, TheSearchScreenFindsLinesOfListsThatArriveAfterItAppeared) {
    // The version checks of the city change go unanswered, so the lists are empty at first.
    BusServer::Fault silent;
    // With both version checks left unanswered, no stops or lines load at start.
    silent.noAnswer = true;
    bus->setFault(CommandType::kStationVersion, silent);
    bus->setFault(CommandType::kRouteVersion, silent);
    start();
    openMainOn(QStringLiteral("杭州"));
    auto* search = new CommonQueryViewController();
    search->searchType = 1;   // lines
    qobject_cast<UINavigationController*>(splash()->main->selectedViewController())->pushViewController(search, false);
    settle();
    ASSERT_TRUE(driver->type(QStringLiteral("searchBar"), QStringLiteral("B1")));
    // Advancing the simulated clock by the typing pause lets the screen's delayed search for "B1"
    // run; without it no search would have happened yet.
    RunLoop::advance(CommonQueryViewController::kTypingPause);
    settle();
    // The empty result here is the precondition: at this point the lines could not have come from
    // anywhere else.
    ASSERT_TRUE(search->searchResult.isEmpty());
    // The lists come while the screen is shown (as a data resync from the settings brings them).
    bus->clearFaults();
    app().loadLocalData();
    ASSERT_TRUE(waitFor([&] { return !app().isCheckingLocalData(); }));
    ASSERT_FALSE(app().localRoutes.isEmpty());
    // The result fills in without typing again, so the shown screen must have reacted to the lists
    // arriving.
    EXPECT_FALSE(search->searchResult.isEmpty());
}

TEST_F(WiringE2E, TheLocatedCityPromptComesOnTheFirstScreenThatOffersIt) {
    MapSearchService places;
    // Listening on port 0 takes any free port, and a returned 0 means the service could not
    // listen.
    const quint16 placesPort = places.listen(0);
    ASSERT_NE(placesPort, 0);
    AppOptions o = options();
    o.position = QStringLiteral("24.4798,118.0894");   // in Xiamen, while the person chooses Hangzhou
    // The program's map search goes to this local service instead of a public one.
    o.mapSearch = QStringLiteral("127.0.0.1:%1").arg(placesPort);
    start(o);
    openMainOn(QStringLiteral("杭州"));
    // The position came while the launch screen and the city choice were shown; neither offers
    // the prompt, so the check waits for the tab.
    auto* tab = qobject_cast<BaseUIViewController*>(shownTab());
    ASSERT_NE(tab, nullptr);
    // At this point the prompt is only scheduled on the tab, not shown.
    EXPECT_TRUE(tab->isLocateCityScheduled());
    // Moving the clock 10 simulated seconds makes the scheduled prompt come due.
    RunLoop::advance(10.0);
    // Exactly one alert is expected, even though the position arrived before two earlier screens.
    ASSERT_TRUE(waitFor([] { return alertsSaying(QStringLiteral("是否切换到定位的城市：厦门")) == 1; }));
    ASSERT_TRUE(driver->tapAlertButton(QStringLiteral("是")));
    settle();
    EXPECT_EQ(app().currentCity.value("cityname").toString(), "厦门");
}

TEST_F(WiringE2E, TheNewVersionAlertComesWhenTheCityListArrivesAndOnlyOnce) {
    const QString path = QString::fromLatin1(CityListService::kNewPath);
    QByteArray list = cityList->listFor(path);
    // This assert guards the replace: if the served list ever wrote the code another way, the
    // replace would change nothing.
    ASSERT_TRUE(list.contains("\"vercode\": \"320\""));
    list.replace("\"vercode\": \"320\"", "\"vercode\": \"999\"");
    cityList->setOverride(path, 200, list);
    start();
    ASSERT_TRUE(waitForCityChoice());
    settle();
    // The alert already shows at the city choice, before the main tab bar exists.
    ASSERT_EQ(UIRecorder::last(QStringLiteral("alert")).title, "发现新版本");
    EXPECT_EQ(app().versionInfo.value("vercode").toString(), "999");
    // "以后再说" records the version; a refresh of the list does not ask again.
    ASSERT_TRUE(driver->tapAlertButton(QStringLiteral("以后再说")));
    // Tapping stores 999 as the program's vercode, and the refresh below is compared against that
    // value.
    EXPECT_EQ(app().vercode, 999);
    app().reloadCitys();
    ASSERT_TRUE(waitFor([&] { return !app().isCheckingLocalData() && !ProgressHUD::isShown(); }));
    settle();
    int shown = 0;
    // Alerts are counted by title here, since alertsSaying matches text, not titles.
    for (const UIRecord& r : UIRecorder::entries()) shown += r.title == QStringLiteral("发现新版本");
    EXPECT_EQ(shown, 1);
}

TEST_F(WiringE2E, TheLargerFontReachesScreensOpenedAfterTheFirst) {
    // The config is written before start, so the program reads font size 1 at launch.
    ASSERT_TRUE(DocumentStore::instance().writePropertyList(
        "config", QVariantMap{{"rate", 10}, {"notify", 0}, {"appFontSize", 1}, {"vercode", 0}}));
    start();
    openMainOn(QStringLiteral("杭州"));
    ASSERT_EQ(app().appFontSize, 1);
    // A label made by a screen opened later, in the program's own window.
    auto* later = new BaseUIViewController();
    auto* label = new QLabel(QStringLiteral("站"), later);
    QFont f = label->font();
    // The label starts at 10 points and is set before the push, so any change seen afterwards
    // comes from the program; at font size 1 it should read 12.
    f.setPointSizeF(10);
    label->setFont(f);
    qobject_cast<UINavigationController*>(splash()->main->selectedViewController())->pushViewController(later, false);
    settle();
    EXPECT_NEAR(label->font().pointSizeF(), 12.0, 0.01);
}

TEST_F(WiringE2E, TheKeyboardNoticesReachTheScreens) {
    start();
    openMainOn(QStringLiteral("杭州"));
    auto* later = new BaseUIViewController();
    auto* field = new UITextField(later);
    qobject_cast<UINavigationController*>(splash()->main->selectedViewController())->pushViewController(later, false);
    settle();
    QVariantList shows;
    // The observer is added after the push but before the focus change, so only the show caused by
    // focusing the field is counted.
    NotificationCenter::defaultCenter().addObserver(later, QStringLiteral("UIKeyboardWillShowNotification"),
                                                    [&](const Notification& n) { shows.append(n.userInfo); });
    // The window is activated first so that the focus change really moves focus to the field and
    // reaches the keyboard notifier.
    wiring->window()->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_TRUE(KeyboardNotifier::isKeyboardShown());
    EXPECT_EQ(shows.size(), 1);
}

TEST_F(WiringE2E, ATapInTheSearchResultsPutsTheKeyboardOfTheBarsSearchFieldAway) {
    start();
    openMainOn(QStringLiteral("杭州"));
    auto* search = new CommonQueryViewController();
    qobject_cast<UINavigationController*>(splash()->main->selectedViewController())->pushViewController(search, false);
    settle();
    wiring->window()->activateWindow();
    search->searchBar->becomeFirstResponder();
    settle();
    ASSERT_TRUE(KeyboardNotifier::isKeyboardShown());
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(search->searchBar.data()));
    // A finger on the results, below the field that lives in the navigation bar.
    QWidget* results = search->searchResultTableView->viewport();
    // The middle of the results viewport lies away from the search field in the navigation bar.
    const QPointF at(results->width() / 2.0, results->height() / 2.0);
    // The press and release are sent straight to the viewport, one tap with no movement in
    // between.
    QMouseEvent press(QEvent::MouseButtonPress, at, results->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(results, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, results->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(results, &release);
    settle();
    EXPECT_FALSE(KeyboardNotifier::isKeyboardShown());
    EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(search->searchBar.data()));
}

TEST_F(WiringE2E, AnUnsupportedServerVersionShowsTheUpdateAlertOncePerRun) {
    BusServer::Fault newer;
    newer.aversion = QStringLiteral("9.9");
    // Both version replies claim server version 9.9, so two separate requests meet it.
    bus->setFault(CommandType::kStationVersion, newer);
    bus->setFault(CommandType::kRouteVersion, newer);
    start();
    openMainOn(QStringLiteral("杭州"));
    ASSERT_TRUE(waitFor([&] { return !app().isCheckingLocalData(); }));
    settle();
    // Two requests met the unsupported version: one alert.
    EXPECT_EQ(alertsSaying(QStringLiteral("此版本不受支持，是否更新至最新版本？")), 1);
    // A second load meets the same version again; the count must stay at 1 for the whole run.
    app().loadLocalData();
    ASSERT_TRUE(waitFor([&] { return !app().isCheckingLocalData(); }));
    settle();
    EXPECT_EQ(alertsSaying(QStringLiteral("此版本不受支持，是否更新至最新版本？")), 1);
}

TEST_F(WiringE2E, TheReminderHasASoundOfItsOwn) {
    start();
    ASSERT_NE(app().audioPlayer, nullptr);
    EXPECT_TRUE(app().audioPlayer->isValid());
    EXPECT_TRUE(app().audioPlayer->filePath().endsWith(QStringLiteral("sounds/gps.m4a")));
    QFile sound(app().audioPlayer->filePath());
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    // An MP4 file begins with a 4-byte box size followed by the box type, so bytes 4 to 7 are
    // compared.
    EXPECT_EQ(sound.read(12).mid(4, 4), "ftyp");   // an MP4 container
}

}  // namespace
