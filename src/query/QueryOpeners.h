#pragma once
// Opening the screens a query leads to, pushed on a navigation stack with the bottom bar
// hidden: a line's live screen, a stop's screen, a place on the map, the plan list. Screens of
// other folders come from the screen factory. Main thread only.
#include "protocol/Merchant.h"

#include <QList>
#include <QString>

class UINavigationController;

namespace QueryOpeners {

// Each returns false (and pushes nothing) when there is no stack or no such screen.
bool openLine(UINavigationController* nav, const QString& routeNumber, const QString& upperOrDown);
// nearStations: the stops found around the user (the stop screen offers the others).
bool openStation(UINavigationController* nav, const QString& stationName, const QList<Merchant>& nearStations = {});
// A place on the map screen (mapType 2); lat and lng in map coordinates.
bool openPlace(UINavigationController* nav, const QString& name, const QString& lat, const QString& lng);
// The plan list of AppDelegate::startPoint and endPoint ("ZhanZhanResultViewController",
// intent "needSaveHistory" true); false with a log line while it is not registered.
bool openPlans(UINavigationController* nav);
// A placeholder-or-real screen by factory name (the top-up screen until the card issue).
bool openNamed(UINavigationController* nav, const QString& name, const QString& placeholderTitle);

}  // namespace QueryOpeners
