/*
 * Registers with ScreenFactory the constructors for the kWeb, kAboutUS and kLawService screens.
 * kDebug is registered only when DebugViewController::isAvailable is true at the time of the call.
 */
#include "shell/web/WebScreens.h"

#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/menus/AboutUSViewController.h"
#include "shell/menus/DebugViewController.h"
#include "shell/menus/LawServiceViewController.h"
#include "shell/web/WebViewController.h"

namespace WebScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kWeb, [] { return new WebViewController(); });
    ScreenFactory::registerScreen(ScreenName::kAboutUS, [] { return new AboutUSViewController(); });
    ScreenFactory::registerScreen(ScreenName::kLawService, [] { return new LawServiceViewController(); });
    if (DebugViewController::isAvailable())
        ScreenFactory::registerScreen(ScreenName::kDebug, [] { return new DebugViewController(); });
}

}  // namespace WebScreens
