#pragma once
// Opening the screens a query leads to through the screen factory, pushed on a navigation stack
// with the bottom bar hidden: a line's live screen, a stop's screen, a place on the map, the plan
// list. Main thread only.
#include "protocol/Merchant.h"

#include <QList>
#include <QString>

class UINavigationController;

namespace QueryOpeners {

// Each returns false (and pushes nothing) when there is no stack.
// stationName: the stop to show selected (empty: the one nearest the user).
bool openLine(UINavigationController* nav, const QString& routeNumber, const QString& upperOrDown,
              const QString& stationName = {});
// nearStations: the stops found around the user (the stop screen offers the others).
bool openStation(UINavigationController* nav, const QString& stationName, const QList<Merchant>& nearStations = {});
// A place on the map screen (mapType 2); lat and lng in map coordinates.
bool openPlace(UINavigationController* nav, const QString& name, const QString& lat, const QString& lng);
// The plan list of AppDelegate::startPoint and endPoint ("ZhanZhanResultViewController",
// intent "needSaveHistory" true).
bool openPlans(UINavigationController* nav);

}  // namespace QueryOpeners
