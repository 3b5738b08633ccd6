/*
 * One tour step for the feedback screen. It opens the screen on the top navigation stack and waits
 * for the existing feedback list. It then submits a fixed text and succeeds once the last entry in
 * the list carries that text.
 */
#include "app/tour/FeedbackTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "services/feedback/FeedbackViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace FeedbackTour {

namespace {
bool tourFeedback(ScreenDriver& driver, AppWiring&) {
    UIViewController* top = driver.topScreen();
    auto* screen = ScreenFactory::open<FeedbackViewController>(ScreenName::kFeedback, top ? top->navigationController() : nullptr,
                                                               {}, {.hidesBottomBar = false, .animated = false});
    if (!screen) return false;
    driver.settle();
    // Requires existing feedback first; an empty list counts as a failure after 10000 ms.
    if (!AppTour::waitFor([&] { return !screen->isRequestInFlight() && !screen->feedbacks.isEmpty(); }, 10000)) return false;
    if (!driver.type(QStringLiteral("feedbackTextField"), QStringLiteral("希望增加南昌的实时公交。")) ||
        !driver.tap(QStringLiteral("feedbackSubmitButton")))
        return false;
    // Succeeds only once the reloaded list ends with the submitted text; a request still in flight
    // or another last entry keeps it waiting.
    return AppTour::waitFor([&] {
        return !screen->isRequestInFlight() && !screen->feedbacks.isEmpty() &&
               screen->feedbacks.last().content == QStringLiteral("希望增加南昌的实时公交。");
    }, 10000);
}
}  // namespace

void addSteps() { AppTour::addStep(QStringLiteral("feedback"), tourFeedback); }

}  // namespace FeedbackTour
