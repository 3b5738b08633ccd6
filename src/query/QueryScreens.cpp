/*
 * Binds each query-area screen name to a lambda that heap-allocates a fresh controller, so the
 * shell's ScreenFactory can build any of these screens by name when asked. registerScreens must
 * run before any of these names is opened.
 */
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
#include "shell/ScreenNames.h"

namespace QueryScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kStationResult,
                                  [] { return new StationResultViewController(); });
    ScreenFactory::registerScreen(ScreenName::kRealtime, [] { return new RealtimeViewController(); });
    // The plans of a journey: intent "startPoint", "endPoint", "needSaveHistory".
    ScreenFactory::registerScreen(ScreenName::kZhanZhanResult, [] { return new ZhanZhanResultViewController(); });
    ScreenFactory::registerScreen(ScreenName::kZhanZhanResultDetail,
                                  [] { return new ZhanZhanResultDetailViewController(); });
    ScreenFactory::registerScreen(ScreenName::kTransferDetail, [] { return new TransferDetailViewController(); });
    // kQueryTab and kQuery both build a QueryViewController, so the tab and a pushed query home
    // are separate instances; they share only the points and history kept on AppDelegate.
    ScreenFactory::registerScreen(ScreenName::kQueryTab, [] { return new QueryViewController(); });
    ScreenFactory::registerScreen(ScreenName::kQuery, [] { return new QueryViewController(); });
    ScreenFactory::registerScreen(ScreenName::kCommonQuery, [] { return new CommonQueryViewController(); });
    ScreenFactory::registerScreen(ScreenName::kQueryBusNumber,
                                  [] { return new QueryBusNumberViewController(); });
}

}  // namespace QueryScreens
