/*
 * Keeps the current city's followed line, direction and stop entries in AppDelegate::routeFav and
 * rewrites the whole list through LocalFiles after each change. follow and unfollow both check
 * canChange first, so without a city file name neither the list nor the file is touched.
 */
#include "realtime/RouteFavourites.h"

#include "shell/AppDelegate.h"
#include "shell/FavouriteLookup.h"
#include "shell/LocalFiles.h"

namespace RouteFavourites {

namespace {
const QString kRoute = QStringLiteral("routenumber");
const QString kDirection = QStringLiteral("upperordown");
const QString kStation = QStringLiteral("stationname");

// Only the three key fields are compared; entries differing just in from_text, to_text or
// stationorder count as the same.
bool same(const QVariant& entry, const QString& routeNumber, const QString& upperOrDown, const QString& stationName) {
    const QVariantMap m = entry.toMap();
    return m.value(kRoute).toString() == routeNumber && m.value(kDirection).toString() == upperOrDown &&
           m.value(kStation).toString() == stationName;
}
}  // namespace

QVariantMap entry(const QString& routeNumber, const QString& upperOrDown, const QString& stationName,
                  const QString& fromText, const QString& toText, const QString& stationOrder) {
    QVariantMap e{{kRoute, routeNumber},
                  {kDirection, upperOrDown},
                  {kStation, stationName},
                  {QStringLiteral("from_text"), fromText},
                  {QStringLiteral("to_text"), toText}};
    // An empty stationOrder leaves the key out, so such entries carry five keys.
    if (!stationOrder.isEmpty()) e.insert(QStringLiteral("stationorder"), stationOrder);
    return e;
}

bool canChange(const AppDelegate& app) {
    // The city code from currentCity must give a non-empty file name.
    return !LocalFiles::cityFileName(LocalFiles::kFavRoute, app.currentCity.value(QStringLiteral("citycode")).toString())
                .isEmpty();
}

bool follow(AppDelegate& app, const QVariantMap& e) {
    if (!canChange(app)) return false;
    // A result of zero or more is read as the index of a match already followed.
    if (FavouriteLookup::isExistSameRouteFav(app.routeFav, e.value(kRoute).toString(), e.value(kDirection).toString(),
                                             e.value(kStation).toString()) >= 0)
        return false;
    app.routeFav.append(e);
    LocalFiles::saveCityList(app, LocalFiles::kFavRoute, app.routeFav);
    return true;
}

bool unfollow(AppDelegate& app, const QString& routeNumber, const QString& upperOrDown, const QString& stationName) {
    if (!canChange(app)) return false;
    const auto removed = app.routeFav.removeIf(
        [&](const QVariant& v) { return same(v, routeNumber, upperOrDown, stationName); });
    // With nothing removed, the file is not rewritten.
    if (removed == 0) return false;
    LocalFiles::saveCityList(app, LocalFiles::kFavRoute, app.routeFav);
    return true;
}

}  // namespace RouteFavourites
