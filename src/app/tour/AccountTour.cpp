/*
 * Tour steps for the account screens, all driven through the test driver. Each step starts from
 * the root of the More tab, taps an entry or button by its label or name, and waits for the
 * expected screen class to come on top. The order in which addSteps registers them matters:
 * user-centre leaves the demo account signed in, and packages works from whatever screen orders
 * left on top. A step returns false when a tap fails or its screen has not come within kWaitMs.
 */
#include "app/tour/AccountTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "shell/AppDelegate.h"
#include "shell/AppWiring.h"
#include "shell/SplashViewController.h"

namespace AccountTour {

namespace {
constexpr int kWaitMs = 8000;
constexpr char kDemoMobile[] = "13800138000";
constexpr char kDemoPassword[] = "trovu123";

// Returns an empty string when there is no top screen, so no screen name can match it.
QString topName(const ScreenDriver& driver) {
    UIViewController* top = driver.topScreen();
    return top ? QString::fromLatin1(top->metaObject()->className()) : QString();
}

// The More tab with its stack back at the root.
bool onMore(ScreenDriver& driver, AppWiring& wiring) {
    // Fails while the splash or its tab bar is not built yet.
    SplashViewController* splash = wiring.splash();
    if (!splash || !splash->main) return false;
    // Index 3 is the fourth tab, "tab-more" in AppTour's kTabNames.
    splash->main->setSelectedIndex(3);
    // Pops without animation, so the settle that follows already sees the root screen.
    if (auto* nav = qobject_cast<UINavigationController*>(splash->main->selectedViewController()))
        nav->popToRootViewControllerAnimated(false);
    driver.settle();
    return topName(driver) == QLatin1String("MoreViewController");
}

// Polls the top screen's class name in real time until it matches or kWaitMs runs out.
bool reach(ScreenDriver& driver, const char* screen) {
    return AppTour::waitFor([&] { return topName(driver) == QLatin1String(screen); }, kWaitMs);
}

bool signIn(ScreenDriver& driver, AppWiring& wiring) {
    return onMore(driver, wiring) && driver.tap(QStringLiteral("用户中心")) && reach(driver, "UserLoginViewController");
}

bool registration(ScreenDriver& driver, AppWiring& wiring) {
    return signIn(driver, wiring) && driver.tap(QStringLiteral("registerButton")) &&
           reach(driver, "UserRegisterViewController");
}

bool userCentre(ScreenDriver& driver, AppWiring& wiring) {
    // The first tap on 用户中心 reaches the login screen. Once the user is set, the same entry is
    // expected to open UserCenterViewController instead.
    if (!signIn(driver, wiring)) return false;
    driver.type(QStringLiteral("mobileTextField"), QLatin1String(kDemoMobile));
    driver.type(QStringLiteral("passwordTextField"), QLatin1String(kDemoPassword));
    if (!driver.tap(QStringLiteral("loginButton"))) return false;
    AppDelegate* app = wiring.app();
    // The sign-in counts as done only when app->user is filled in; tapping the login button alone
    // is not enough.
    if (!AppTour::waitFor([&] { return app && !app->user.isEmpty(); }, kWaitMs)) return false;
    return onMore(driver, wiring) && driver.tap(QStringLiteral("用户中心")) && reach(driver, "UserCenterViewController");
}

bool orders(ScreenDriver& driver, AppWiring& wiring) {
    return onMore(driver, wiring) && driver.tap(QStringLiteral("流量套餐")) && reach(driver, "KKMyOrderController");
}

// Does not return to the More tab first; it taps queryButton on the screen that orders left on
// top.
bool packages(ScreenDriver& driver, AppWiring&) {
    return driver.tap(QStringLiteral("queryButton")) && reach(driver, "KKMyProductViewController");
}
}  // namespace

// The tour runs the steps in this order.
void addSteps() {
    AppTour::addStep(QStringLiteral("sign-in"), signIn);
    AppTour::addStep(QStringLiteral("registration"), registration);
    AppTour::addStep(QStringLiteral("user-centre"), userCentre);
    AppTour::addStep(QStringLiteral("orders"), orders);
    AppTour::addStep(QStringLiteral("packages"), packages);
}

}  // namespace AccountTour
