/*
 * Tests navigation and tab controllers through the UiTest fixture's window and driver. Each
 * LoggingScreen appends "name.event" entries to the shared log, so every test can compare the
 * exact order of lifecycle calls. The cases cover pushing and popping with the back button and
 * popping to the root. They also cover pushes requested from inside a lifecycle callback, bar
 * button items, hiding the tab bar for pushed screens, and modal presentation with dismissal.
 */
#include "test_ui_support.h"

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"

#include <QPointer>

namespace {

class NavigationTest : public UiTest {
protected:
    LoggingScreen* screen(const QString& name) { return new LoggingScreen(name, &log); }
};

TEST_F(NavigationTest, PushAndPopRunTheLifecycleInOrder)
{
    auto* nav = new UINavigationController(screen("A"));
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Showing the window loads the root screen and runs its appearance pair.
    EXPECT_EQ(joined(log), "A.load A.willAppear A.didAppear");
    log.clear();

    auto* b = screen("B");
    nav->pushViewController(b, true);
    // The pushed screen loads first. Then both will-calls run, old screen first, and then both
    // did-calls in the same order.
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear A.didDisappear B.didAppear");
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_EQ(driver().topScreen(), b);
    EXPECT_EQ(nav->navigationBar()->titleText(), "B");
    log.clear();

    // The back button pops; the popped screen goes on a later turn.
    ASSERT_TRUE(driver().tap("backButton"));
    EXPECT_EQ(joined(log), "B.willDisappear A.willAppear B.didDisappear A.didAppear B.destroyed");
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_EQ(driver().find("backButton"), nullptr);   // none at the root
    // At the root there is nothing to pop, so popViewControllerAnimated returns nullptr.
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
}

TEST_F(NavigationTest, PopToRootTouchesOnlyTheTopAndTheRoot)
{
    auto* nav = new UINavigationController(screen("A"));
    showWith(nav);
    nav->pushViewController(screen("B"), false);
    nav->pushViewController(screen("C"), false);
    log.clear();
    // Both removed screens are returned. B, in the middle, gets no appearance calls, and neither
    // removed screen is destroyed until the driver settles.
    const auto popped = nav->popToRootViewControllerAnimated(true);
    EXPECT_EQ(popped.size(), 2);
    EXPECT_EQ(joined(log), "C.willDisappear A.willAppear C.didDisappear A.didAppear");
    driver().settle();
    EXPECT_TRUE(log.contains("B.destroyed") && log.contains("C.destroyed"));
}

TEST_F(NavigationTest, PushFromInsideACallbackRunsAfterTheCurrentTransition)
{
    auto* nav = new UINavigationController(screen("A"));
    showWith(nav);
    auto* b = screen("B");
    b->onDidAppear = [nav, this] { nav->pushViewController(screen("C"), true); };
    nav->pushViewController(b, true);
    // C's push is requested inside B.didAppear but waits until B's transition has finished. So C's
    // whole sequence follows B's.
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear A.didDisappear B.didAppear C.load B.willDisappear C.willAppear B.didDisappear C.didAppear");
}

TEST_F(NavigationTest, BarButtonsRunTheActionOfTheScreenOnTop)
{
    auto* a = screen("A");
    auto* nav = new UINavigationController(a);
    showWith(nav);
    int refreshes = 0;
    // The action counts taps. The size set on the item becomes the button's size.
    auto item = UIBarButtonItem::withImage("refresh", "refresh_selected", [&] { ++refreshes; });
    item.size = QSize(22, 22);
    a->navigationItem()->setRightBarButtonItem(item);
    ASSERT_TRUE(driver().tap("rightBarButton"));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(driver().find("rightBarButton")->size(), QSize(22, 22));

    auto* b = screen("B");
    nav->pushViewController(b, false);
    // Bar items belong to the screen on top. A's right item disappears once B is pushed.
    EXPECT_EQ(driver().find("rightBarButton"), nullptr);   // B has none
    b->navigationItem()->setLeftBarButtonItem(UIBarButtonItem::withTitle("关闭", [nav] { nav->popViewControllerAnimated(true); }));
    EXPECT_EQ(driver().find("backButton"), nullptr);       // a left item replaces the back button
    ASSERT_TRUE(driver().tap("关闭"));
    EXPECT_EQ(driver().topScreen(), a);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(NavigationTest, ScreenThatHidesTheBottomBarHidesTheTabBarWhilePushed)
{
    auto* nav = new UINavigationController(screen("A"));
    auto* tabs = new UITabBarController;
    tabs->setViewControllers({nav});
    showWith(tabs);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    auto* b = screen("B");
    b->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(b, true);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // With the tab bar hidden, B gets the full window height minus only the navigation bar.
    EXPECT_EQ(b->height(), window->height() - UINavigationBar::kHeight);
    nav->pushViewController(screen("C"), true);
    // C does not set the flag, yet the bar stays hidden while B is in the stack. Only returning to
    // the root shows it again.
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    nav->popToRootViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(NavigationTest, ModalPresentationCoversTheWindowAndDismissRestoresIt)
{
    auto* a = screen("A");
    auto* nav = new UINavigationController(a);
    auto* tabs = new UITabBarController;
    tabs->setViewControllers({nav});
    showWith(tabs);

    auto* modalRoot = screen("M");
    auto* modalNav = new UINavigationController(modalRoot);
    log.clear();
    bool presented = false;
    a->presentViewController(modalNav, true, [&] { presented = true; });
    EXPECT_EQ(joined(log), "A.willDisappear M.load M.willAppear A.didDisappear M.didAppear");
    // The completion runs only once the driver settles, never during presentViewController itself.
    EXPECT_FALSE(presented);   // never inside the call
    driver().settle();
    EXPECT_TRUE(presented);
    EXPECT_EQ(a->presentedViewController(), modalNav);
    // The presented stack covers the whole window rectangle, tab bar included.
    EXPECT_EQ(modalNav->geometry(), window->rect());
    EXPECT_EQ(driver().topScreen(), modalRoot);
    EXPECT_FALSE(driver().isShowing("A"));   // the covered screens are hidden

    // A screen pushed inside the modal stack, then the whole modal stack dismissed from it.
    auto* inner = screen("N");
    modalNav->pushViewController(inner, false);
    log.clear();
    bool dismissed = false;
    inner->navigationController()->dismissViewController(true, [&] { dismissed = true; });
    // Dismissing from the modal stack's controller runs appearance calls only for its top screen N
    // and for A. M gets none. Both modal screens are destroyed once the driver settles.
    EXPECT_EQ(joined(log), "N.willDisappear A.willAppear N.didDisappear A.didAppear");
    driver().settle();
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(log.contains("M.destroyed") && log.contains("N.destroyed"));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(driver().topScreen(), a);
    EXPECT_TRUE(driver().isShowing("A"));
}

}  // namespace
