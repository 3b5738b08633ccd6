#include "services/feedback/FeedbackScreens.h"

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "services/feedback/FeedbackViewController.h"
#include "shell/AppTour.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <utility>

namespace FeedbackScreens {

namespace {
bool tourFeedback(ScreenDriver& driver, AppWiring&) {
    UIViewController* top = driver.topScreen();
    if (!top || !top->navigationController()) return false;
    auto* screen = new FeedbackViewController();
    top->navigationController()->pushViewController(screen, false);
    driver.settle();
    if (!AppTour::waitFor([&] { return !screen->isRequestInFlight() && !screen->feedbacks.isEmpty(); }, 10000)) return false;
    if (!driver.type(QStringLiteral("feedbackTextField"), QStringLiteral("希望增加南昌的实时公交。")) ||
        !driver.tap(QStringLiteral("feedbackSubmitButton")))
        return false;
    return AppTour::waitFor([&] {
        return !screen->isRequestInFlight() && !screen->feedbacks.isEmpty() &&
               screen->feedbacks.last().content == QStringLiteral("希望增加南昌的实时公交。");
    }, 10000);
}
}  // namespace

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kFeedback, [] { return new FeedbackViewController(); });
    static bool stepsAdded = false;
    if (!std::exchange(stepsAdded, true)) AppTour::addStep(QStringLiteral("feedback"), tourFeedback);
}

}  // namespace FeedbackScreens
