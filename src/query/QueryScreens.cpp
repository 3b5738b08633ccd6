#include "query/QueryScreens.h"

#include "query/CommonQueryViewController.h"
#include "query/QueryBusNumberViewController.h"
#include "query/QueryViewController.h"
#include "query/StationResultViewController.h"
#include "query/TransferDetailViewController.h"
#include "query/ZhanZhanResultDetailViewController.h"
#include "query/ZhanZhanResultViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/ScreenFactory.h"

namespace QueryScreens {

void registerScreens() {
    ScreenFactory::registerScreen(QLatin1String(RealtimeViewController::kStationScreen),
                                  [] { return new StationResultViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("RealtimeViewController"), [] { return new RealtimeViewController(); });
    // The plans of a journey: intent "startPoint", "endPoint", "needSaveHistory".
    ScreenFactory::registerScreen(QStringLiteral("ZhanZhanResultViewController"), [] { return new ZhanZhanResultViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("ZhanZhanResultDetailViewController"),
                                  [] { return new ZhanZhanResultDetailViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("TransferDetailViewController"), [] { return new TransferDetailViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("query"), [] { return new QueryViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("QueryViewController"), [] { return new QueryViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("CommonQueryViewController"), [] { return new CommonQueryViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("QueryBusNumberViewController"),
                                  [] { return new QueryBusNumberViewController(); });
}

}  // namespace QueryScreens
