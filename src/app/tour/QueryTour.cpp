/*
 * Adds six steps on the query tab, each of which starts from showHome. The search steps type into
 * the search screen and wait for its local rows and then its place results. The line and stop
 * steps tap the first row of the wanted kind and wait for the opened screen's data. The query-home
 * step runs after them, so their entries are in its history. The bus-number step opens its screen,
 * queries a fixed plate, then pops back to the number screen.
 */
#include "app/tour/QueryTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "query/CommonQueryViewController.h"
#include "query/QueryViewController.h"
#include "query/StationResultViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace QueryTour {

namespace {

constexpr int kTourWaitMs = AppTour::kStepTimeoutMs;
constexpr int kQueryTab = 1;

// The query home brought to the front with its stack at the root (the tab bar hides under a
// screen that hides it, so back first).
QueryViewController* showHome(ScreenDriver& driver) {
    if (UIViewController* top = driver.topScreen(); top && top->navigationController())
        top->navigationController()->popToRootViewControllerAnimated(false);
    // Lets the pop finish before the tab is tapped.
    driver.settle();
    driver.tap(QStringLiteral("tab%1").arg(kQueryTab));
    driver.settle();
    // Null when the top screen after the tap is not the query home; every caller treats that as
    // failure.
    return qobject_cast<QueryViewController*>(driver.topScreen());
}

// The search screen from the query home's search field, with text typed and its local rows in.
CommonQueryViewController* searchFor(ScreenDriver& driver, const QString& text) {
    if (!showHome(driver) || !driver.tap(QStringLiteral("touchActionButton"))) return nullptr;
    auto* search = qobject_cast<CommonQueryViewController*>(driver.topScreen());
    if (!search || !driver.type(QStringLiteral("searchBar"), text)) return nullptr;
    // A non-empty searchResult means the typed text has produced its local rows. On timeout, null
    // is returned instead of the search screen.
    return AppTour::waitFor([&] { return !search->searchResult.isEmpty(); }, kTourWaitMs) ? search : nullptr;
}

bool tapFirst(ScreenDriver& driver, CommonQueryViewController* search, CommonQueryViewController::Item::Kind kind) {
    // Row i is tapped as IndexPath{0, i}. A null search, or no row of that kind, gives false.
    for (int i = 0; search && i < search->searchResult.size(); ++i)
        if (search->searchResult[i].kind == kind) return driver.tapRow(IndexPath{0, i}, search->searchResultTableView);
    return false;
}

bool tourHome(ScreenDriver& driver, AppWiring&) {
    // Succeeds once no toast is showing, so the home is captured without one over it.
    return showHome(driver) && AppTour::waitFor([&] { return driver.currentToast().isEmpty(); }, kTourWaitMs);
}

bool tourSearch(ScreenDriver& driver, const QString& text) {
    auto* search = searchFor(driver, text);
    // The places of the first page come after a pause in typing.
    return search && AppTour::waitFor([&] { return !search->isLoadingPlaces() && search->placeSearchCount() > 0; }, kTourWaitMs);
}

bool tourLine(ScreenDriver& driver, AppWiring&) {
    auto* search = searchFor(driver, QStringLiteral("B1"));
    if (!tapFirst(driver, search, CommonQueryViewController::Item::Kind::Route)) return false;
    return AppTour::waitFor([&] {
        auto* line = qobject_cast<RealtimeViewController*>(driver.topScreen());
        return line && line->model().hasStations() && !line->isRequestInFlight();
    }, kTourWaitMs);
}

bool tourStop(ScreenDriver& driver, AppWiring&) {
    auto* search = searchFor(driver, QStringLiteral("武林广场"));
    if (!tapFirst(driver, search, CommonQueryViewController::Item::Kind::Station)) return false;
    return AppTour::waitFor([&] {
        auto* stop = qobject_cast<StationResultViewController*>(driver.topScreen());
        return stop && !stop->rtimeDictionary().isEmpty();
    }, kTourWaitMs);
}

bool tourBusNumber(ScreenDriver& driver, AppWiring&) {
    QueryViewController* home = showHome(driver);
    if (!home || !home->navigationController()) return false;
    if (!ScreenFactory::open(ScreenName::kQueryBusNumber, home->navigationController(), {.animated = false})) return false;
    driver.settle();
    // A vehicle of the simulator: its line screen, then back to the number and its history.
    if (!driver.type(QStringLiteral("busnumberTextField"), QStringLiteral("浙A-31001")) ||
        !driver.tap(QStringLiteral("queryButton")))
        return false;
    const bool found = AppTour::waitFor([&] {
        auto* line = qobject_cast<RealtimeViewController*>(driver.topScreen());
        return line && line->model().hasStations() && !line->isRequestInFlight();
    }, kTourWaitMs);
    if (!found) return false;
    // One pop removes the line screen that the query opened, leaving the number screen with its
    // history on top.
    home->navigationController()->popViewControllerAnimated(false);
    driver.settle();
    return AppTour::waitFor([&] { return driver.currentToast().isEmpty(); }, kTourWaitMs);
}

}  // namespace

// Steps run in the order they are added here. The two search steps differ only in the text they
// type.
void addSteps() {
    AppTour::addStep(QStringLiteral("search-chinese"),
                     [](ScreenDriver& d, AppWiring&) { return tourSearch(d, QStringLiteral("火车")); });
    AppTour::addStep(QStringLiteral("search-pinyin"),
                     [](ScreenDriver& d, AppWiring&) { return tourSearch(d, QStringLiteral("hcdz")); });
    AppTour::addStep(QStringLiteral("line"), tourLine);
    AppTour::addStep(QStringLiteral("stop"), tourStop);
    AppTour::addStep(QStringLiteral("query-home"), tourHome);   // with the line and stop in its history
    AppTour::addStep(QStringLiteral("bus-number"), tourBusNumber);
}

}  // namespace QueryTour
