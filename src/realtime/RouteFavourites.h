#pragma once
// Following and unfollowing a line direction at a stop: the current city's favourite lines
// (AppDelegate::routeFav) and their file "%@-fav-route", rewritten whole after each change.
// Without a current city with a safe code nothing changes. Main thread only.
#include <QString>
#include <QVariantMap>

class AppDelegate;

namespace RouteFavourites {

// An entry: "routenumber", "upperordown", "stationname", "from_text", "to_text" and, when
// known, "stationorder" (all texts).
[[nodiscard]] QVariantMap entry(const QString& routeNumber, const QString& upperOrDown, const QString& stationName,
                                const QString& fromText, const QString& toText, const QString& stationOrder = {});

// Whether favourites of the current city can be changed (a city with a safe code).
[[nodiscard]] bool canChange(const AppDelegate& app);
// Appends the entry unless the same line, direction and stop is followed already, and writes
// the file. False when nothing could change (no city, or already followed).
bool follow(AppDelegate& app, const QVariantMap& entry);
// Removes every entry of that line, direction and stop and writes the file. False when none was there.
bool unfollow(AppDelegate& app, const QString& routeNumber, const QString& upperOrDown, const QString& stationName);

}  // namespace RouteFavourites
