/*
 * Registers one factory for each of the three card screens with ScreenFactory, under its
 * ScreenName constant; each call of a factory builds a new controller with no arguments.
 */
#include "services/card/CardScreens.h"

#include "services/card/ECardViewController.h"
#include "services/card/LaKaLaRecordsViewController.h"
#include "services/card/LaKaLaViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace CardScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kECard, [] { return new ECardViewController(); });
    ScreenFactory::registerScreen(ScreenName::kLaKaLa, [] { return new LaKaLaViewController(); });
    ScreenFactory::registerScreen(ScreenName::kLaKaLaRecords, [] { return new LaKaLaRecordsViewController(); });
}

}  // namespace CardScreens
