/*
 * Keeps the current city's followed journeys in AppDelegate::tranFav. Each entry is built from the
 * stored form of both points, and FavouriteLookup finds it. After a change that actually happened,
 * the whole list is written to the city's journey file.
 */
#include "realtime/JourneyFavourites.h"

#include "realtime/RouteFavourites.h"
#include "shell/AppDelegate.h"
#include "shell/FavouriteLookup.h"
#include "shell/JourneyRows.h"
#include "shell/LocalFiles.h"

namespace JourneyFavourites {

QVariantMap entry(const QVariantMap& start, const QVariantMap& end) {
    return {{QStringLiteral("from"), JourneyRows::storedPoint(start)}, {QStringLiteral("to"), JourneyRows::storedPoint(end)}};
}

qint64 indexOf(const AppDelegate& app, const QVariantMap& start, const QVariantMap& end) {
    return FavouriteLookup::isExistSameTranFavStart(app.tranFav, JourneyRows::storedPoint(start),
                                                    JourneyRows::storedPoint(end));
}

bool follow(AppDelegate& app, const QVariantMap& start, const QVariantMap& end) {
    // Returns false when RouteFavourites::canChange refuses or the pair is already listed, so
    // following twice appends once and writes nothing.
    if (!RouteFavourites::canChange(app) || indexOf(app, start, end) >= 0) return false;
    app.tranFav.append(entry(start, end));
    LocalFiles::saveCityList(app, LocalFiles::kFavTran, app.tranFav);
    return true;
}

bool unfollow(AppDelegate& app, const QVariantMap& start, const QVariantMap& end) {
    if (!RouteFavourites::canChange(app)) return false;
    bool removed = false;
    // Looks the pair up again after each removal, because removeAt shifts later indices; this also
    // clears duplicate entries and stops at -1.
    for (qint64 i = indexOf(app, start, end); i >= 0; i = indexOf(app, start, end)) {
        app.tranFav.removeAt(i);
        removed = true;
    }
    // The file is written only when an entry went, so unfollowing a journey that is not followed
    // touches no file.
    if (removed) LocalFiles::saveCityList(app, LocalFiles::kFavTran, app.tranFav);
    return removed;
}

bool moveEntry(QVariantList& list, qsizetype from, qsizetype to) {
    // Both indices must lie in [0, size), as QList::move requires.
    if (from < 0 || to < 0 || from >= list.size() || to >= list.size()) return false;
    list.move(from, to);
    return true;
}

}  // namespace JourneyFavourites
