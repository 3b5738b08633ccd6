#include "query/QueryOpeners.h"

#include "platform/Log.h"
#include "platform/ui/UINavigationController.h"
#include "query/StationResultViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/PlaceholderViewController.h"
#include "shell/ScreenFactory.h"

namespace QueryOpeners {

namespace {

bool push(UINavigationController* nav, UIViewController* screen) {
    if (!screen) return false;
    if (!nav) {
        delete screen;
        return false;
    }
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
    return true;
}

}  // namespace

bool openLine(UINavigationController* nav, const QString& routeNumber, const QString& upperOrDown) {
    if (!nav) return false;
    auto* line = qobject_cast<RealtimeViewController*>(ScreenFactory::make(QStringLiteral("RealtimeViewController")));
    if (!line) return false;
    line->busLineDirectionObj.routeNumber = routeNumber;
    line->busLineDirectionObj.upperOrDown = upperOrDown;
    line->busLineDirectionObj.readAllStation = true;
    return push(nav, line);
}

bool openStation(UINavigationController* nav, const QString& stationName, const QList<Merchant>& nearStations) {
    if (!nav) return false;
    auto* stop = qobject_cast<StationResultViewController*>(
        ScreenFactory::make(QLatin1String(RealtimeViewController::kStationScreen)));
    if (!stop) return false;
    stop->busLineQueryParam.stationName = stationName;
    stop->canQueryRealtime = true;
    stop->nearStations = nearStations;
    return push(nav, stop);
}

bool openPlace(UINavigationController* nav, const QString& name, const QString& lat, const QString& lng) {
    if (!nav) return false;
    auto* map = qobject_cast<BaseUIViewController*>(ScreenFactory::make(QLatin1String(RealtimeViewController::kMapScreen)));
    if (!map) return false;
    map->intent.insert(QStringLiteral("mapType"), 2);
    map->intent.insert(QStringLiteral("poiDict"), QVariantMap{{QStringLiteral("placename"), name},
                                                              {QStringLiteral("lat"), lat},
                                                              {QStringLiteral("lng"), lng}});
    return push(nav, map);
}

bool openPlans(UINavigationController* nav) {
    if (!nav) return false;
    auto* plans = qobject_cast<BaseUIViewController*>(ScreenFactory::make(QStringLiteral("ZhanZhanResultViewController")));
    if (!plans) {
        Log::line(QStringLiteral("plan list not available: ZhanZhanResultViewController is not registered"));
        return false;
    }
    plans->intent.insert(QStringLiteral("needSaveHistory"), true);
    return push(nav, plans);
}

bool openNamed(UINavigationController* nav, const QString& name, const QString& placeholderTitle) {
    if (!nav) return false;
    UIViewController* screen = ScreenFactory::make(name);
    if (!screen) screen = new PlaceholderViewController(placeholderTitle);
    return push(nav, screen);
}

}  // namespace QueryOpeners
