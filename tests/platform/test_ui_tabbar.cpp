/*
 * Tests the tab bar controller over four navigation stacks whose roots are LoggingScreens. Their
 * lifecycle calls land in the fixture's log, so each switch is checked as an exact ordered
 * sequence. It covers loading a tab only on its first show, selection by tap versus by code, a
 * repeated tap popping back to the root, changed tab pictures showing at once, and a segmented
 * control that signals only the user's choices.
 */
#include "test_ui_support.h"

#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITabBarController.h"

#include <QAbstractButton>

namespace {

class TabBarTest : public UiTest {
protected:
    UITabBarController* makeTabs()
    {
        auto* tabs = new UITabBarController;
        QList<UIViewController*> navs;
        const QStringList names{"Fav", "Query", "Map", "More"};
        for (const QString& name : names) {
            auto* nav = new UINavigationController(new LoggingScreen(name, &log));
            // Picture names are built from the tab name, so Map gets common_tabBarMapNormal and
            // common_tabBarMapSelect, which the shownImageName checks rely on.
            nav->setTabBarItem({name, "common_tabBar" + name + "Normal", "common_tabBar" + name + "Select", {}});
            navs << nav;
        }
        tabs->setViewControllers(navs);
        return tabs;
    }
};

TEST_F(TabBarTest, SwitchingTabsRunsTheLifecycleAndLoadsTabsOnFirstShow)
{
    auto* tabs = makeTabs();
    tabs->setSelectedIndex(1);   // before the window shows: nothing runs
    EXPECT_TRUE(log.isEmpty());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // Only the selected tab loads when the window shows. The other three stay unloaded until first
    // selected.
    EXPECT_EQ(joined(log), "Query.load Query.willAppear Query.didAppear");
    log.clear();

    int userChoices = 0;
    QObject::connect(tabs, &UITabBarController::didSelectViewController, tabs, [&](int) { ++userChoices; });
    ASSERT_TRUE(driver().tap("tab2"));
    // The new tab loads between the old tab's willDisappear and its own willAppear. Both
    // did-callbacks come last.
    EXPECT_EQ(joined(log), "Query.willDisappear Map.load Map.willAppear Query.didDisappear Map.didAppear");
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(driver().topScreen()->objectName(), "Map");
    EXPECT_EQ(tabs->tabBar()->shownImageName(2), "common_tabBarMapSelect");
    EXPECT_EQ(tabs->tabBar()->shownImageName(1), "common_tabBarQueryNormal");
    log.clear();

    tabs->setSelectedIndex(1);   // in code: lifecycle, no user signal; Query is loaded already
    EXPECT_EQ(joined(log), "Map.willDisappear Query.willAppear Map.didDisappear Query.didAppear");
    // The signal counted only the tap. Setting the index in code does not emit it.
    EXPECT_EQ(userChoices, 1);
    log.clear();
    tabs->setSelectedIndex(1);   // the same tab again changes nothing
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(TabBarTest, TappingTheSelectedTabReturnsItsStackToTheRoot)
{
    auto* tabs = makeTabs();
    showWith(tabs);
    auto* nav = qobject_cast<UINavigationController*>(tabs->selectedViewController());
    nav->pushViewController(new LoggingScreen("Detail", &log), false);
    ASSERT_TRUE(driver().tap("tab0"));
    driver().settle();
    // Tapping the tab that is already selected pops its stack to the root, and the pushed screen
    // is deleted.
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_TRUE(log.contains("Detail.destroyed"));
}

TEST_F(TabBarTest, ChangedItemPicturesShowAtOnce)
{
    auto* tabs = makeTabs();
    showWith(tabs);
    auto* more = tabs->viewControllers().at(3);
    more->setTabBarItem({"More", "common_tabBarMoreHasNewNormal", "common_tabBarMoreHasNewSelect", {}});
    EXPECT_EQ(tabs->tabBar()->shownImageName(3), "common_tabBarMoreHasNewNormal");
    // Changing the item's pictures leaves its title on the button.
    EXPECT_EQ(driver().find<QAbstractButton>("tab3")->text(), "More");
}

TEST_F(TabBarTest, SegmentedControlReportsOnlyTheUsersChoices)
{
    auto* screen = new UIViewController;
    auto* control = new UISegmentedControl({"站牌", "换乘"}, screen);
    control->setGeometry(0, 0, 200, 30);
    showWith(screen);
    // Set before connecting, so this setup adds nothing to reported.
    control->setSelectedSegmentIndex(0);
    QList<int> reported;
    QObject::connect(control, &UISegmentedControl::valueChanged, screen, [&](int index) { reported << index; });
    ASSERT_TRUE(driver().tap("换乘"));
    ASSERT_TRUE(driver().tap("换乘"));   // the chosen segment again: no change
    control->setSelectedSegmentIndex(0);
    // Only the first tap changed the selection. The repeated tap and the change in code report
    // nothing.
    EXPECT_EQ(reported, QList<int>{1});
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
}

}  // namespace
