/*
 * Adds three steps. The line-map step opens the first of the current city's local routes and then
 * its map. The two offline steps open the offline-map manager, start one city's package and wait
 * for it to finish. The manager screen is kept in the file-level tourOffline between those two
 * steps, so offline-maps-installed works only after offline-maps-downloading has opened it.
 * Otherwise tourOffline is null and the installed step times out and fails.
 */
#include "app/tour/RealtimeTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "realtime/OfflineDetailViewController.h"
#include "realtime/RealtimeMapViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace RealtimeTour {

namespace {

constexpr int kTourWaitMs = AppTour::kStepTimeoutMs;

// A line of the current city on its line screen, then its map with the buses on it.
bool tourLineMap(ScreenDriver& driver, AppWiring&) {
    const AppDelegate* app = AppDelegate::app();
    // The city's line list may still be on its way.
    if (!app || !AppTour::waitFor([app] { return !app->localRoutes.isEmpty(); }, kTourWaitMs)) return false;
    UIViewController* top = driver.topScreen();
    UINavigationController* nav = top ? top->navigationController() : nullptr;
    // The route is named by the first local route's number and its direction.
    const QPointer<RealtimeViewController> guard = qobject_cast<RealtimeViewController*>(ScreenFactory::open(
        ScreenName::kRealtime, nav,
        {.intent = RealtimeViewController::lineIntent(app->localRoutes.first().routeNumber, app->localRoutes.first().upperOrDown),
         .animated = false}));
    if (!guard) return false;
    if (!AppTour::waitFor([&] { return guard && guard->model().hasStations() && !guard->isRequestInFlight(); }, kTourWaitMs))
        return false;
    // Integer halving: a line of 21 stations opens the map at index 10.
    guard->goToMapButtonAction(static_cast<int>(guard->model().names().size()) / 2);   // the middle of the line
    return AppTour::waitFor([&] {
        auto* map = qobject_cast<RealtimeMapViewController*>(driver.topScreen());
        return map && map->isShown() && !map->realtimeBusArray.isEmpty();
    }, kTourWaitMs);
}

// Shared by the two offline steps. It reads null once the screen is destroyed, and every wait
// checks for that.
QPointer<OfflineDetailViewController> tourOffline;

// The offline-map manager with Hangzhou's package on its way down.
bool tourOfflineDownloading(ScreenDriver& driver, AppWiring&) {
    UIViewController* top = driver.topScreen();
    tourOffline = ScreenFactory::open<OfflineDetailViewController>(ScreenName::kOfflineDetail,
                                                                   top ? top->navigationController() : nullptr, {},
                                                                   {.animated = false});
    if (!tourOffline) return false;
    if (!AppTour::waitFor([] { return tourOffline && !tourOffline->provinces.isEmpty(); }, kTourWaitMs)) return false;
    for (int p = 0; p < tourOffline->provinces.size(); ++p) {
        const OfflineProvince& province = tourOffline->provinces.at(p);
        for (int c = 0; c < province.cities.size(); ++c) {
            // Only the city whose cityCode is "0571" is downloaded; the first match ends the
            // search and the step.
            if (province.cities.at(c).cityCode != QLatin1String("0571")) continue;
            // Provinces start at section 3 and each province's cities start at row 1, so province
            // 0, city 2 gives IndexPath{3, 3}.
            tourOffline->headerView(nullptr, 3 + p, true);
            tourOffline->download(province.cities.at(c), IndexPath{3 + p, c + 1});
            const QString adcode = province.cities.at(c).adcode;
            // A loopback transfer is quick: the picture shows whichever stage of it came last.
            return AppTour::waitFor([adcode] {
                if (!tourOffline) return false;
                const OfflineMapStage stage = tourOffline->downloadStages.value(adcode).stage;
                return stage >= OfflineMapStage::Progress && stage <= OfflineMapStage::Completed;
            }, kTourWaitMs);
        }
    }
    // Reached when no province holds such a city.
    return false;
}

// The same once the package is installed.
bool tourOfflineDone(ScreenDriver&, AppWiring&) {
    // Waits four times the step timeout because the whole install must finish; the step is done
    // when no item is still downloading.
    return AppTour::waitFor([] { return tourOffline && tourOffline->downloadingItems.isEmpty(); }, 4 * kTourWaitMs);
}

}  // namespace

void addSteps() {
    AppTour::addStep(QStringLiteral("line-map"), tourLineMap);
    AppTour::addStep(QStringLiteral("offline-maps-downloading"), tourOfflineDownloading);
    AppTour::addStep(QStringLiteral("offline-maps-installed"), tourOfflineDone);
}

}  // namespace RealtimeTour
