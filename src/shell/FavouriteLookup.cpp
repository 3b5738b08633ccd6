/*
 * Finds a favourite in a city's list by a linear scan and returns the first matching index, or -1.
 * Journeys match through samePoint, which compares the texts of the stored points; lines match on
 * three text fields.
 */
#include "shell/FavouriteLookup.h"

namespace FavouriteLookup {

namespace {
bool samePoint(const QVariant& stored, const QVariantMap& point) {
    const QVariantMap s = stored.toMap();
    // A stored value that is not a non-empty map never matches.
    if (s.isEmpty()) return false;
    // Values are compared as texts, so "30.1" and "30.10" are different points. A key missing from
    // both maps compares equal as two empty texts.
    for (const char* key : {"name", "lat", "lng"})
        if (s.value(QLatin1String(key)).toString() != point.value(QLatin1String(key)).toString()) return false;
    return true;
}
}  // namespace

qint64 isExistSameTranFavStart(const QVariantList& tranFav, const QVariantMap& start, const QVariantMap& end) {
    for (qsizetype i = 0; i < tranFav.size(); ++i) {
        const QVariantMap entry = tranFav.at(i).toMap();
        if (samePoint(entry.value(QStringLiteral("from")), start) && samePoint(entry.value(QStringLiteral("to")), end))
            return i;
    }
    return -1;
}

qint64 isExistSameRouteFav(const QVariantList& routeFav, const QString& routeNumber, const QString& upperOrDown,
                           const QString& stationName) {
    for (qsizetype i = 0; i < routeFav.size(); ++i) {
        const QVariantMap entry = routeFav.at(i).toMap();
        // Texts are compared exactly, with no trimming or case folding.
        if (entry.value(QStringLiteral("routenumber")).toString() == routeNumber &&
            entry.value(QStringLiteral("upperordown")).toString() == upperOrDown &&
            entry.value(QStringLiteral("stationname")).toString() == stationName)
            return i;
    }
    return -1;
}

}  // namespace FavouriteLookup
