#include "services/card/CardScreens.h"

#include "services/card/ECardViewController.h"
#include "services/card/LaKaLaRecordsViewController.h"
#include "services/card/LaKaLaViewController.h"
#include "shell/ScreenFactory.h"

namespace CardScreens {

void registerScreens() {
    ScreenFactory::registerScreen(QStringLiteral("ECardViewController"), [] { return new ECardViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("LaKaLaViewController"), [] { return new LaKaLaViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("LaKaLaRecordsViewController"), [] { return new LaKaLaRecordsViewController(); });
}

}  // namespace CardScreens
