/*
 * Tour steps for the card screens. They push screens through ScreenFactory onto the top screen's
 * navigation stack, after switching to a city whose citycode starts with "079". The three top-up
 * steps share one LaKaLaViewController. tourTopUp connects the bracelet and reads the card,
 * tourTopUpDone charges it and waits for the balance to rise, and tourCardRecords opens the
 * records from that same screen. They therefore depend on the registration order in addSteps, and
 * the later two fail when the top screen is not the top-up screen.
 */
#include "app/tour/CardTour.h"

#include "app/tour/AppTour.h"
#include "platform/BluetoothDiscovery.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITableView.h"
#include "services/card/ECardViewController.h"
#include "services/card/LaKaLaRecordsViewController.h"
#include "services/card/LaKaLaViewController.h"
#include "shell/AppDelegate.h"
#include "shell/AppWiring.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QLabel>

namespace CardTour {

namespace {

constexpr int kTourWaitMs = 10000;
const QString kDemoCard = QStringLiteral("0791000000012345");
const QString kDemoMobile = QStringLiteral("13800138000");

// The tour's card steps run in the demo city whose cards the bracelet carries.
void useCardCity(AppWiring& wiring) {
    // Does nothing without an app or when the current city already matches. Otherwise the first
    // matching entry in app->cities becomes current. With no match the city stays as it is, and
    // the steps go on in it.
    AppDelegate* app = wiring.app();
    if (!app || app->currentCity.value(QStringLiteral("citycode")).toString().startsWith(QLatin1String("079"))) return;
    for (const QVariant& city : app->cities)
        if (city.toMap().value(QStringLiteral("citycode")).toString().startsWith(QLatin1String("079"))) {
            app->currentCity = city.toMap();
            return;
        }
}

template <class Screen> Screen* push(ScreenDriver& driver, const QString& name) {
    UIViewController* top = driver.topScreen();
    // Opens on the top screen's navigation controller, or on none when there is no top screen. The
    // bottom bar stays and nothing animates.
    auto* screen = ScreenFactory::open<Screen>(name, top ? top->navigationController() : nullptr, {},
                                               {.hidesBottomBar = false, .animated = false});
    if (!screen) return nullptr;
    // Settles so the new screen is laid out before the caller types into its fields.
    driver.settle();
    return screen;
}

bool tourCardQuery(ScreenDriver& driver, AppWiring& wiring) {
    useCardCity(wiring);
    auto* screen = push<ECardViewController>(driver, ScreenName::kECard);
    // Fails when the screen did not open or the field or the button was not found.
    if (!screen || !driver.type(QStringLiteral("cardNOTextField"), kDemoCard) || !driver.tap(QStringLiteral("queryButton")))
        return false;
    // A query that ends with no rows in the consumption table counts as a failure, but only once
    // kTourWaitMs has passed.
    return AppTour::waitFor([&] { return !screen->isRequestInFlight() && screen->consumesTable->numberOfRowsInSection(0) > 0; },
                            kTourWaitMs);
}

LaKaLaViewController* topUpScreen(ScreenDriver& driver) { return qobject_cast<LaKaLaViewController*>(driver.topScreen()); }

bool tourTopUp(ScreenDriver& driver, AppWiring& wiring) {
    useCardCity(wiring);
    // The top-up is for a signed-in user; the tour stands in for one when nobody is.
    if (AppDelegate* app = wiring.app(); app && app->user.isEmpty())
        app->user = QVariantMap{{QStringLiteral("mobile"), kDemoMobile}};
    auto* screen = push<LaKaLaViewController>(driver, ScreenName::kLaKaLa);
    // The connect button is only tapped once Bluetooth discovery has found at least one device.
    if (!screen || !AppTour::waitFor([] { return !BluetoothDiscovery::discoveredDevices().isEmpty(); }, kTourWaitMs)) return false;
    // The tap result is ignored; the wait for the action sheet catches a tap that did nothing.
    driver.tap(QStringLiteral("connectDevice"));
    if (!AppTour::waitFor([] { return !UIActionSheet::visibleSheets().isEmpty(); }, kTourWaitMs)) return false;
    UIActionSheet* sheet = UIActionSheet::visibleSheets().first();
    // Picks the first button that is not the cancel button. With cancel at index 0 it clicks 1;
    // with cancel at -1 or 2 it clicks 0.
    sheet->clickButtonAtIndex(sheet->cancelButtonIndex() == 0 ? 1 : 0);
    // Done when the card info has been read, its view is visible and the top-up flow is no longer
    // busy.
    return AppTour::waitFor([&] { return screen->eCardInfo().has_value() && screen->cardInfoView->isVisible() && !screen->flow()->busy(); },
                            kTourWaitMs);
}

bool tourTopUpDone(ScreenDriver& driver, AppWiring&) {
    auto* screen = topUpScreen(driver);
    if (!screen || !driver.tap(QStringLiteral("chargeButton"))) return false;
    if (!AppTour::waitFor([] { return !UIAlertView::visibleAlerts().isEmpty(); }, kTourWaitMs)) return false;
    // Button 1 of the charge alert confirms the payment.
    UIAlertView::visibleAlerts().first()->clickButtonAtIndex(1);
    // The balance before paying; it is 0 when no card info is there.
    const int64_t before = screen->eCardInfo() ? screen->eCardInfo()->balanceCents() : 0;
    const bool loaded = AppTour::waitFor(
        [&] { return !screen->flow()->busy() && screen->eCardInfo() && screen->eCardInfo()->balanceCents() > before; }, kTourWaitMs);
    // The result of this wait is ignored; only the balance check decides the step.
    AppTour::waitFor([] { return !ProgressHUD::isShown(); }, kTourWaitMs);   // "充值成功!" goes by itself
    return loaded;
}

bool tourCardRecords(ScreenDriver& driver, AppWiring&) {
    // The result of this wait is ignored; the records tap below still decides the step.
    AppTour::waitFor([] { return !ProgressHUD::isShown(); }, kTourWaitMs);   // the top-up's result goes by itself
    if (!topUpScreen(driver) || !driver.tap(QStringLiteral("recordsButton"))) return false;
    // Done when LaKaLaRecordsViewController is on top.
    return AppTour::waitFor([&] { return qobject_cast<LaKaLaRecordsViewController*>(driver.topScreen()) != nullptr; }, kTourWaitMs);
}

}  // namespace

void addSteps() {
    AppTour::addStep(QStringLiteral("card-query"), tourCardQuery);
    AppTour::addStep(QStringLiteral("top-up"), tourTopUp);
    AppTour::addStep(QStringLiteral("top-up-done"), tourTopUpDone);
    AppTour::addStep(QStringLiteral("card-records"), tourCardRecords);
}

}  // namespace CardTour
