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
    start();
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    ASSERT_TRUE(splash()->isShowingMain());
    auto* stack = qobject_cast<UINavigationController*>(splash()->main->selectedViewController());
    ASSERT_NE(stack, nullptr);
    auto* entry = qobject_cast<LiveArrivalsEntryViewController*>(stack->topViewController());
    ASSERT_NE(entry, nullptr);
    // First start: nothing saved, so the tab appeared empty; the server's lists come later.
    EXPECT_EQ(entry->entryTable->numberOfRowsInSection(LiveArrivalsEntryViewController::LinesSection), 0);
    ASSERT_TRUE(waitFor([&] { return !app().isLoadingLocalData(); }));
    ASSERT_FALSE(app().localRoutes.isEmpty());
    EXPECT_EQ(entry->entryTable->numberOfRowsInSection(LiveArrivalsEntryViewController::LinesSection),
              app().localRoutes.size());
    EXPECT_EQ(entry->entryTable->numberOfRowsInSection(LiveArrivalsEntryViewController::StopsSection),
              app().localStations.size());
}

}  // namespace
