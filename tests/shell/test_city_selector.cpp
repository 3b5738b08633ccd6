// The city choice: the located-city button, the filter, refresh and its indicator, choosing.
#include "support/LaunchFixture.h"

#include "platform/ui/Toast.h"
#include "platform/ui/UITableView.h"
#include "shell/CityItemViewCell.h"
#include "shell/LocalFiles.h"

#include <QHostAddress>
#include <QTcpServer>

namespace {

class CitySelectorTest : public LaunchFixture {
protected:
    // Starts the launch and returns the city choice screen. The wait is only an EXPECT, so after a
    // timeout it still returns whatever cityChoice() gives, which is why callers check for null
    // before use.
    CitySelectorViewController* openChoice() {
        start();
        EXPECT_TRUE(waitForCityChoice());
        return cityChoice();
    }
    // Reduces a city list to its "cityname" values in list order, so expectations check order as
    // well as membership; an entry without that key gives an empty string.
    static QStringList names(const QVariantList& cities) {
        QStringList out;
        for (const QVariant& v : cities) out << v.toMap().value("cityname").toString();
        return out;
    }
};

// The counting factory shows that the chooser opened on the first launch comes from the screen
// registry and is built exactly once.
TEST_F(CitySelectorTest, TheFirstChoiceIsTheScreenRegisteredUnderItsNameWithoutABackButton) {
    int made = 0;
    ScreenFactory::registerScreen(ScreenName::kCitySelector, [&made] {
        ++made;
        return new CitySelectorViewController();
    });
    CitySelectorViewController* chooser = openChoice();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(chooser->backEnable);   // nothing to go back to
    EXPECT_FALSE(chooser->hidesBottomBarWhenPushed());
}

// The button checks once a second. With the name set at 0 s, half a second still shows the
// placeholder. Only the tick at one second shows the city and invalidates the timer, so the
// checking stops.
TEST_F(CitySelectorTest, TheLocatedCityButtonLooksEverySecondUntilTheCityIsKnown) {
    CitySelectorViewController* chooser = openChoice();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(driver->text("locationCityButton"), "定位中...");
    ASSERT_TRUE(chooser->timer && chooser->timer->isValid());

    app().locationCityName = "厦门";
    RunLoop::advance(0.5);
    EXPECT_EQ(driver->text("locationCityButton"), "定位中...");
    RunLoop::advance(0.5);
    EXPECT_EQ(driver->text("locationCityButton"), "定位城市:厦门");
    EXPECT_FALSE(chooser->timer->isValid());
    EXPECT_TRUE(logged("定位城市成功"));
}

// Before a located city exists, a tap only shows a toast and the choice screen stays. The located
// name carries a suffix that the listed name lacks, yet it still resolves to the city code once
// chosen.
TEST_F(CitySelectorTest, TheLocatedCityButtonChoosesTheLocatedCityOnceItIsKnown) {
    openChoice();
    ASSERT_TRUE(driver->tap("locationCityButton"));
    EXPECT_EQ(Toast::currentText(), "定位尚未完成或定位失败");
    EXPECT_TRUE(splash()->isShowingCityChoice());

    app().locationCityName = "杭州市";
    ASSERT_TRUE(driver->tap("locationCityButton"));
    settle();
    EXPECT_TRUE(splash()->isShowingMain());
    EXPECT_EQ(app().currentCity.value("citycode").toString(), "0571");
}

// filtered() is static, so it is tested on the parsed list without a screen. Empty or blank text
// keeps all four cities in list order. A character matches anywhere in a name, so "州" gives two.
// Latin letters match initials. An unknown name gives an empty list, not everything.
TEST_F(CitySelectorTest, TheFilterMatchesNamesAndInitials) {
    const QVariantList cities = CityList::parse(cityList->listFor(QString::fromLatin1(CityListService::kNewPath)))->cities;
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"", {"杭州", "厦门", "苏州", "南昌"}},
        {"  ", {"杭州", "厦门", "苏州", "南昌"}},
        {"厦", {"厦门"}},
        {"州", {"杭州", "苏州"}},
        {"sz", {"苏州"}},
        {"H", {"杭州"}},
        {"北京", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(CitySelectorViewController::filtered(cities, QString::fromUtf8(c.text))), c.expected) << c.text;
}

// The text typed before a refresh must be applied again to the downloaded list. Both the model and
// the table's row count stay at the two matches instead of growing back to four.
TEST_F(CitySelectorTest, ARefreshedListKeepsTheFilterApplied) {
    CitySelectorViewController* chooser = openChoice();
    ASSERT_TRUE(driver->type("cityInputTextView", "州"));
    EXPECT_EQ(names(chooser->citys), (QStringList{"杭州", "苏州"}));

    ASSERT_TRUE(driver->tap("rightBarButton"));
    EXPECT_TRUE(ProgressHUD::isShown());
    EXPECT_EQ(ProgressHUD::status(), "数据加载中,请稍候...");
    ASSERT_TRUE(waitFor([] { return !ProgressHUD::isShown(); }));
    EXPECT_EQ(Toast::currentText(), "数据加载成功");
    EXPECT_EQ(names(chooser->citys), (QStringList{"杭州", "苏州"}));
    EXPECT_EQ(chooser->citysTable->numberOfRowsInSection(0), 2);
}

// An HTTP 500 with an empty body on the list path makes the refresh fail, and the chooser keeps
// its four earlier cities instead of clearing them.
TEST_F(CitySelectorTest, AFailedRefreshSaysSoAndKeepsTheList) {
    CitySelectorViewController* chooser = openChoice();
    cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 500, QByteArray());
    ASSERT_TRUE(driver->tap("rightBarButton"));
    ASSERT_TRUE(waitFor([] { return !ProgressHUD::isShown(); }));
    EXPECT_EQ(Toast::currentText(), "数据加载失败,请稍候再试...");
    EXPECT_EQ(chooser->citys.size(), 4);
}

// Covering the screen hides the indicator at once, but the download carries on. Its late result
// still reaches the chooser after the screen returns.
TEST_F(CitySelectorTest, TheRefreshIndicatorGoesWhenTheScreenIsLeftAndTheResultComesLater) {
    CitySelectorViewController* chooser = openChoice();
    ASSERT_TRUE(driver->tap("rightBarButton"));
    ASSERT_TRUE(ProgressHUD::isShown());
    // Another screen covers the choice before the download ends.
    rootStack()->pushViewController(new UIViewController(), false);
    EXPECT_FALSE(ProgressHUD::isShown());
    // Removing a city while the screen is covered shows that the chooser reads the app's list
    // again when shown: three rows until the download's four arrive.
    app().cities.removeLast();
    rootStack()->popViewControllerAnimated(false);
    EXPECT_EQ(chooser->citys.size(), 3);
    // Back on the choice, the result still updates the list (observed while shown).
    ASSERT_TRUE(waitFor([&] { return chooser->citys.size() == 4; }));
    EXPECT_FALSE(ProgressHUD::isShown());
}

// A server that accepts but never answers keeps the download waiting. At 14 s of virtual time the
// indicator is still up, and the 15th second ends the refresh with the failure toast.
// kRefreshLimit being above 15 shows that the download's own limit ended it.
TEST_F(CitySelectorTest, TheRefreshIndicatorHasATimeLimit) {
    CitySelectorViewController* chooser = openChoice();
    QTcpServer silent;   // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    app().cityListHost = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    ASSERT_TRUE(driver->tap("rightBarButton"));
    // The download gives up 15 s after its request, before the screen's own limit.
    RunLoop::advance(14);
    EXPECT_TRUE(ProgressHUD::isShown());
    RunLoop::advance(1);
    ASSERT_TRUE(waitFor([] { return !ProgressHUD::isShown(); }));
    EXPECT_LT(15, CitySelectorViewController::kRefreshLimit);
    EXPECT_FALSE(chooser->isRefreshing());
    EXPECT_EQ(Toast::currentText(), "数据加载失败,请稍候再试...");
}

// Choosing the second city stores "1" as "selected" in its saved entry at index 1. A freshly built
// chooser reads that back as the checkmark and the selected row. The live and new marks come from
// each row's city data.
TEST_F(CitySelectorTest, RowsShowTheChosenCityAndTheLiveAndNewMarks) {
    openChoice();
    ASSERT_TRUE(chooseCity("厦门"));
    settle();
    EXPECT_EQ(LocalFiles::loadList("cities").at(1).toMap().value("selected").toString(), "1");

    auto* chooser = new CitySelectorViewController();
    rootStack()->pushViewController(chooser, false);
    settle();
    ASSERT_EQ(chooser->citysTable->numberOfRowsInSection(0), 4);
    // qobject_cast gives null for any cell that is not a CityItemViewCell, and the ASSERT below
    // catches that.
    auto cell = [&](int row) { return qobject_cast<CityItemViewCell*>(chooser->citysTable->cellForRowAtIndexPath({0, row})); };
    ASSERT_TRUE(cell(0) && cell(1) && cell(2));
    EXPECT_EQ(cell(1)->cityNameLabel->text(), "厦门");
    EXPECT_EQ(cell(1)->accessoryType(), UITableViewCell::Accessory::Checkmark);
    EXPECT_EQ(cell(0)->accessoryType(), UITableViewCell::Accessory::None);
    EXPECT_FALSE(cell(0)->hasRealImage->isHidden());
    EXPECT_TRUE(cell(0)->isNewImage->isHidden());
    EXPECT_TRUE(cell(2)->hasRealImage->isHidden());
    EXPECT_FALSE(cell(2)->isNewImage->isHidden());
    EXPECT_EQ(chooser->citysTable->indexPathForSelectedRow(), (IndexPath{0, 1}));
}

}  // namespace
