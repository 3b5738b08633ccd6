/*
 * Adds three tour steps that run in order on one navigation stack. The plans step opens the plan
 * list for two fixed stops. The detail step taps a plan on that list, and the map step opens the
 * map from the detail screen. Each later step finds its screen through driver.topScreen() and
 * fails if the step before did not leave that screen on top. Every wait gives up after kWaitMs.
 */
#include "app/tour/JourneyTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UINavigationController.h"
#include "query/ZhanZhanResultDetailViewController.h"
#include "query/ZhanZhanResultViewController.h"
#include "realtime/RealtimeMapViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace JourneyTour {

namespace {

constexpr int kWaitMs = 8000;
constexpr int kQueryTab = 1;

// A stop given only by name; lat and lng are empty strings.
QVariantMap stop(const char* name) {
    return {{QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("lat"), QString()}, {QStringLiteral("lng"), QString()}};
}

bool tourPlans(ScreenDriver& driver, AppWiring&) {
    AppDelegate* app = AppDelegate::app();
    // Pops screens left by earlier steps, so the tab tap below reaches a visible tab bar and the
    // plan list is pushed on the query tab's root stack.
    if (UIViewController* top = driver.topScreen(); top && top->navigationController())
        top->navigationController()->popToRootViewControllerAnimated(false);
    driver.settle();
    driver.tap(QStringLiteral("tab%1").arg(kQueryTab));
    driver.settle();
    UIViewController* top = driver.topScreen();
    UINavigationController* nav = top ? top->navigationController() : nullptr;
    if (!app) return false;
    // The lambda sets the app's start and end points before the screen loads, so the plans it
    // fetches run between those two stops.
    auto* plans = ScreenFactory::open<ZhanZhanResultViewController>(ScreenName::kZhanZhanResult, nav,
                                                                     [app](ZhanZhanResultViewController&) {
        app->startPoint = stop("火车东站");
        app->endPoint = stop("浙大紫金港");
    }, {.animated = false});
    if (!plans) return false;
    // If the screen is closed during a wait, the QPointer reads null, so the checks below see null
    // instead of a dangling pointer.
    const QPointer<ZhanZhanResultViewController> guard(plans);
    if (!AppTour::waitFor([&] { return guard && !guard->dataArray.isEmpty() && !guard->rtimeDictionary.isEmpty(); }, kWaitMs))
        return false;
    // The tap happens only when the plan is not followed, so running the step again does not
    // unfollow it.
    if (!guard->isFollowed()) driver.tap(QStringLiteral("followButton"));
    // The picture without the follow toast over it.
    return AppTour::waitFor([&] { return guard && !guard->isRequestInFlight() && Toast::currentText().isEmpty(); }, kWaitMs);
}

ZhanZhanResultDetailViewController* detailOnTop(ScreenDriver& driver) {
    return qobject_cast<ZhanZhanResultDetailViewController*>(driver.topScreen());
}

bool tourDetail(ScreenDriver& driver, AppWiring&) {
    auto* plans = qobject_cast<ZhanZhanResultViewController*>(driver.topScreen());
    if (!plans) return false;
    // Stays 0 when no plan has hc_start_route. For example, if plans 0 and 1 lack it and plan 2
    // has it, change becomes 2.
    int change = 0;   // the first plan with a change of line
    for (int i = 0; i < plans->dataArray.size(); ++i)
        if (plans->dataArray[i].toMap().contains(QStringLiteral("hc_start_route"))) {
            change = i;
            break;
        }
    if (!driver.tapRow(IndexPath{change, 0}, plans->zhanzhanResultTableView)) return false;
    return AppTour::waitFor([&] {
        auto* detail = detailOnTop(driver);
        return detail && !detail->allDataList.isEmpty() && detail->routeRTimeInfoVector && !detail->isRequestInFlight();
    }, kWaitMs);
}

bool tourPlanMap(ScreenDriver& driver, AppWiring&) {
    if (!detailOnTop(driver) || !driver.tap(QStringLiteral("showInMapButton"))) return false;
    const bool drawn = AppTour::waitFor([&] {
        auto* map = qobject_cast<RealtimeMapViewController*>(driver.topScreen());
        return map && map->isShown() && map->busLineStations1 && !map->isRequestInFlight();
    }, kWaitMs);
    return drawn;   // the map shows the whole plan by itself
}

}  // namespace

void addSteps() {
    AppTour::addStep(QStringLiteral("plans"), tourPlans);
    AppTour::addStep(QStringLiteral("plan-detail"), tourDetail);
    AppTour::addStep(QStringLiteral("plan-map"), tourPlanMap);
}

}  // namespace JourneyTour
