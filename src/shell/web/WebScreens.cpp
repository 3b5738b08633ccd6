#include "shell/web/WebScreens.h"

#include "shell/ScreenFactory.h"
#include "shell/menus/AboutUSViewController.h"
#include "shell/menus/DebugViewController.h"
#include "shell/menus/LawServiceViewController.h"
#include "shell/web/WebViewController.h"

namespace WebScreens {

void registerScreens() {
    ScreenFactory::registerScreen(QStringLiteral("WebViewController"), [] { return new WebViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("AboutUSViewController"), [] { return new AboutUSViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("LawServiceViewController"), [] { return new LawServiceViewController(); });
    if (DebugViewController::isAvailable())
        ScreenFactory::registerScreen(QStringLiteral("DebugViewController"), [] { return new DebugViewController(); });
}

}  // namespace WebScreens
