/*
 * One tour step for the favourites tab. It makes sure at least one line is followed, returns to
 * the tab's root and waits until FavViewController has live times and no request pending.
 */
#include "app/tour/FavouritesTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "realtime/FavViewController.h"
#include "realtime/RouteFavourites.h"
#include "shell/AppDelegate.h"

namespace FavouritesTour {

namespace {

bool tourFavourites(ScreenDriver& driver, AppWiring&) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return false;
    // Follows the demo line only when nothing is followed yet, so favourites that already exist
    // are kept and not added again.
    if (app->routeFav.isEmpty())
        RouteFavourites::follow(*app, RouteFavourites::entry(QStringLiteral("27路"), QStringLiteral("0"),
                                                             QStringLiteral("黄龙体育中心"), QStringLiteral("龙翔桥"),
                                                             QStringLiteral("浙大紫金港"), QStringLiteral("4")));
    // Pops the current tab's stack to its root before switching to tab0.
    if (UIViewController* top = driver.topScreen(); top && top->navigationController())
        top->navigationController()->popToRootViewControllerAnimated(false);
    driver.settle();
    driver.tap(QStringLiteral("tab0"));
    driver.settle();
    // Waits 8000 ms, much less than AppTour's default timeout.
    return AppTour::waitFor([&] {
        auto* fav = qobject_cast<FavViewController*>(driver.topScreen());
        return fav && !fav->rtimeDictionary.isEmpty() && !fav->isRequestInFlight();
    }, 8000);
}

}  // namespace

void addSteps() {
    AppTour::addStep(QStringLiteral("favorites-live"), tourFavourites);
}

}  // namespace FavouritesTour
