#include "query/QueryScreens.h"

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "query/JourneyTour.h"
#include "query/LiveArrivalsEntryViewController.h"
#include "query/StationResultViewController.h"
#include "query/TransferDetailViewController.h"
#include "query/ZhanZhanResultDetailViewController.h"
#include "query/ZhanZhanResultViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/AppTour.h"
#include "shell/ScreenFactory.h"

#include <utility>

namespace QueryScreens {

namespace {

constexpr int kTourWaitMs = 8000;
constexpr int kQueryTab = 1;

// The entry on the query tab, brought to the front with its stack at the root (the tab bar
// hides under a screen that hides it, so back first).
LiveArrivalsEntryViewController* showEntry(ScreenDriver& driver) {
    if (UIViewController* top = driver.topScreen(); top && top->navigationController())
        top->navigationController()->popToRootViewControllerAnimated(false);
    driver.settle();
    driver.tap(QStringLiteral("tab%1").arg(kQueryTab));
    driver.settle();
    return qobject_cast<LiveArrivalsEntryViewController*>(driver.topScreen());
}

bool tourLine(ScreenDriver& driver, AppWiring&) {
    auto* entry = showEntry(driver);
    if (!entry || !AppTour::waitFor([&] { return entry->entryTable->numberOfRowsInSection(0) > 0; }, kTourWaitMs) ||
        !driver.tapRow(IndexPath{LiveArrivalsEntryViewController::LinesSection, 0}, entry->entryTable))
        return false;
    return AppTour::waitFor([&] {
        auto* line = qobject_cast<RealtimeViewController*>(driver.topScreen());
        return line && line->model().hasStations() && !line->isRequestInFlight();
    }, kTourWaitMs);
}

bool tourStop(ScreenDriver& driver, AppWiring&) {
    auto* entry = showEntry(driver);

    if (!entry || entry->entryTable->numberOfRowsInSection(LiveArrivalsEntryViewController::StopsSection) == 0 ||
        !driver.tapRow(IndexPath{LiveArrivalsEntryViewController::StopsSection, 0}, entry->entryTable))
        return false;
    return AppTour::waitFor([&] {
        auto* stop = qobject_cast<StationResultViewController*>(driver.topScreen());
        return stop && !stop->rtimeDictionary().isEmpty();
    }, kTourWaitMs);
}

}  // namespace

void registerScreens() {
    ScreenFactory::registerScreen(QLatin1String(RealtimeViewController::kStationScreen),
                                  [] { return new StationResultViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("RealtimeViewController"), [] { return new RealtimeViewController(); });
    // The plans of a journey: intent "startPoint", "endPoint", "needSaveHistory".
    ScreenFactory::registerScreen(QStringLiteral("ZhanZhanResultViewController"), [] { return new ZhanZhanResultViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("ZhanZhanResultDetailViewController"),
                                  [] { return new ZhanZhanResultDetailViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("TransferDetailViewController"), [] { return new TransferDetailViewController(); });
    JourneyTour::addSteps();
    if (!ScreenFactory::has(QStringLiteral("query"))) {
        ScreenFactory::registerScreen(QStringLiteral("query"), [] { return new LiveArrivalsEntryViewController(); });
        static bool stepsAdded = false;
        if (!std::exchange(stepsAdded, true)) {
            AppTour::addStep(QStringLiteral("line"), tourLine);
            AppTour::addStep(QStringLiteral("stop"), tourStop);
        }
    }
}

}  // namespace QueryScreens
