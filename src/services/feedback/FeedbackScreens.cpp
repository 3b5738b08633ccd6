/*
 * Registers the feedback screen with the screen factory under ScreenName::kFeedback; the lambda
 * builds a new FeedbackViewController each time it is called.
 */
#include "services/feedback/FeedbackScreens.h"

#include "services/feedback/FeedbackViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace FeedbackScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kFeedback, [] { return new FeedbackViewController(); });
}

}  // namespace FeedbackScreens
