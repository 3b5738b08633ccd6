// What the program itself wires, seen through AppWiring against the in-process simulator:
// announcements between screens, the version alerts, the font size and the keyboard.
#include "support/LaunchFixture.h"

#include "app/AppScreens.h"
#include "query/LiveArrivalsEntryViewController.h"

namespace {

class WiringE2E : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        registerAppScreens();
    }
};

TEST_F(WiringE2E, TheQueryTabFillsWhenTheLocalListsArriveAfterItAppeared) {
    // The version checks of the city change go unanswered, so the tab appears empty.
    BusServer::Fault silent;
    silent.noAnswer = true;
    bus->setFault(CommandType::kStationVersion, silent);
    bus->setFault(CommandType::kRouteVersion, silent);
    start();
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    ASSERT_TRUE(splash()->isShowingMain());
    auto* stack = qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
    ASSERT_NE(stack, nullptr);
    auto* entry = qobject_cast<LiveArrivalsEntryViewController*>(stack->topViewController());
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->entryTable->numberOfRowsInSection(LiveArrivalsEntryViewController::LinesSection), 0);
    // The lists come while the tab is shown (as a data resync from the settings brings them).
    bus->clearFaults();
    app().loadLocalData();
    ASSERT_TRUE(waitFor([&] { return !app().isLoadingLocalData(); }));
    ASSERT_FALSE(app().localRoutes.isEmpty());
    EXPECT_EQ(entry->entryTable->numberOfRowsInSection(LiveArrivalsEntryViewController::LinesSection),
              app().localRoutes.size());
    EXPECT_EQ(entry->entryTable->numberOfRowsInSection(LiveArrivalsEntryViewController::StopsSection),
              app().localStations.size());
}

}  // namespace
