#pragma once
// The markers the map screen puts on the map, built from what it shows: a line's stops, its
// buses, places found, and the stops of a plan's ridden lines. Map coordinates (plan stops
// move from the bus server's device coordinates). Stateless.
#include "platform/MapSearchTypes.h"
#include "protocol/BusLineStations.h"
#include "protocol/RTimeBusObj.h"
#include "protocol/Transfer.h"
#include "realtime/CustomAnnotation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace MapAnnotations {

using Markers = QList<std::shared_ptr<CustomAnnotation>>;

// "lat", "lng" texts as a coordinate; nullopt for texts that are not numbers, out of range or 0,0.
[[nodiscard]] std::optional<CLLocationCoordinate2D> textCoordinate(const QString& lat, const QString& lng);

[[nodiscard]] std::shared_ptr<CustomAnnotation> make(qint64 annType, const CLLocationCoordinate2D& at,
                                                     const QString& title, const QString& subtitle = {});
// A line's stops titled "%ld:%@" (row + 1, name), the first and last marked "start" / "end"
// in object, the waiting stop selected; rows whose position does not read are left out.
[[nodiscard]] Markers stations(const QStringList& names, const QStringList& lats, const QStringList& lngs,
                               qint64 selectedIndex);
// Buses titled by their number, subtitled "到达%@" at a stop, "驶往%@" on the way, "离开%@"
// waiting to leave; object holds the status, tag the stop index. Buses without a position are
// left out.
[[nodiscard]] Markers buses(const QList<RTimeBusObj>& buses);
// Places numbered from 1 (tag), subtitled by their address, with their telephone text.
[[nodiscard]] Markers places(const QList<AMapPOI>& pois);
// The stops a line of a plan is ridden past (its boarding and alighting stops have markers of
// their own) and its change stop ("换乘站:%@").
[[nodiscard]] Markers ridden(const BusLineStations& line, const Transfer& transfer, bool isStartRoute);
// Puts "乘坐:%@" (first line) or "换乘:%@" (second) as the subtitle of the boarding or change
// marker nearest the stop where that line is boarded.
void nameBoarding(const Markers& markers, const BusLineStations& line, const Transfer& transfer, bool isStartRoute,
                  const QString& routeName);

}  // namespace MapAnnotations
