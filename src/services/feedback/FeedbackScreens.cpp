#include "services/feedback/FeedbackScreens.h"

#include "services/feedback/FeedbackViewController.h"
#include "shell/ScreenFactory.h"

namespace FeedbackScreens {

void registerScreens() {
    ScreenFactory::registerScreen(QStringLiteral("FeedbackViewController"), [] { return new FeedbackViewController(); });
}

}  // namespace FeedbackScreens
