/*
 * Each opener fills either the intent or the fields of one target screen and hands it to
 * ScreenFactory::open, returning that call's result.
 */
#include "query/QueryOpeners.h"

#include "query/StationResultViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace QueryOpeners {

bool openLine(UINavigationController* nav, const QString& routeNumber, const QString& upperOrDown,
              const QString& stationName) {
    // The line's intent comes from the line screen's own lineIntent, so its key names are kept by
    // that screen.
    return ScreenFactory::open(ScreenName::kRealtime, nav,
                               {.intent = RealtimeViewController::lineIntent(routeNumber, upperOrDown, stationName)});
}

bool openStation(UINavigationController* nav, const QString& stationName, const QList<Merchant>& nearStations) {
    return ScreenFactory::open<StationResultViewController>(ScreenName::kStationResult, nav,
                                                            [&](StationResultViewController& stop) {
        // The stop screen is filled through this callback rather than an intent; the callback
        // captures the arguments by reference.
        stop.busLineQueryParam.stationName = stationName;
        stop.canQueryRealtime = true;
        stop.nearStations = nearStations;
    });
}

bool openPlace(UINavigationController* nav, const QString& name, const QString& lat, const QString& lng) {
    // lat and lng pass through unchanged as strings, under the same keys a place history entry
    // uses.
    const QVariantMap place{{QStringLiteral("placename"), name}, {QStringLiteral("lat"), lat}, {QStringLiteral("lng"), lng}};
    return ScreenFactory::open(ScreenName::kRealtimeMap, nav, {.intent = {{MapIntent::kMapType, 2}, {MapIntent::kPoiDict, place}}});
}

bool openPlans(UINavigationController* nav) {
    return ScreenFactory::open(ScreenName::kZhanZhanResult, nav, {.intent = {{PlanIntent::kNeedSaveHistory, true}}});
}

}  // namespace QueryOpeners
