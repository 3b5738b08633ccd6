#pragma once
// Look-ups in the current city's favourites (dictionaries of texts). Stateless.
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace FavouriteLookup {

// Index of the first favourite journey whose "from" and "to" points have the same "name",
// "lat" and "lng" texts as start and end; -1 when there is none.
[[nodiscard]] qint64 isExistSameTranFavStart(const QVariantList& tranFav, const QVariantMap& start,
                                             const QVariantMap& end);
// Index of the first favourite line with that "routenumber", "upperordown" and "stationname";
// -1 when there is none.
[[nodiscard]] qint64 isExistSameRouteFav(const QVariantList& routeFav, const QString& routeNumber,
                                         const QString& upperOrDown, const QString& stationName);

}  // namespace FavouriteLookup
