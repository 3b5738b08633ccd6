#include "services/scan/ScanScreens.h"

#include "services/scan/ScanViewController.h"
#include "shell/ScreenFactory.h"

namespace ScanScreens {

void registerScreens() {
    ScreenFactory::registerScreen(QStringLiteral("ScanViewController"), [] { return new ScanViewController(); });
}

}  // namespace ScanScreens
