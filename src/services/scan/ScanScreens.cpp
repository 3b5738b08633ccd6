/*
 * Registers the QR scanner screen with the screen factory under ScreenName::kScan, built new by a
 * lambda.
 */
#include "services/scan/ScanScreens.h"

#include "services/scan/ScanViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace ScanScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kScan, [] { return new ScanViewController(); });
}

}  // namespace ScanScreens
