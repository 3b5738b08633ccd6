/*
 * Looks up, keeps and decodes the stop lists of line directions, keyed by route number and
 * direction. store keeps at most one record per key, with the newest at the end, and trims from
 * the front beyond kMaxEntries. decodeReply tries the form that names its line first, falls back
 * to the form that names none, and then rebuilds routeNiHePoints from the shape text.
 */
#include "realtime/BusLineStationsCache.h"

#include "protocol/BusLineStationsVer2.h"
#include "protocol/DataStreamException.h"
#include "shell/AppDelegate.h"

namespace BusLineStationsCache {

namespace {
// Always clears first, so a record without shape text ends with an empty shape rather than points
// left from before.
void parseShape(BusLineStations& record) {
    record.routeNiHePoints.clear();
    if (!record.routeNiHePointLatLng) return;
    for (const PointDouble& p : AppDelegate::getNiHePointsFrmStr(*record.routeNiHePointLatLng))
        record.routeNiHePoints.append(QPointF(p.x, p.y));
}
}  // namespace

std::optional<BusLineStations> getBusLineStations(const QList<BusLineStations>& cache, const QString& routeNumber,
                                                  const QString& upperOrDown) {
    // A linear scan that returns the first match; store keeps one record per key, so it is the
    // only one.
    for (const BusLineStations& s : cache)
        if (s.routeNumber == routeNumber && s.upperOrDown == upperOrDown) return s;
    return std::nullopt;
}

void store(QList<BusLineStations>& cache, const BusLineStations& stations) {
    // Removing before appending moves a line stored again to the end as the newest; with 64 kept,
    // storing a 65th key drops the first.
    cache.removeIf([&](const BusLineStations& s) {
        return s.routeNumber == stations.routeNumber && s.upperOrDown == stations.upperOrDown;
    });
    cache.append(stations);
    while (cache.size() > kMaxEntries) cache.removeFirst();
}

std::optional<BusLineStations> decodeReply(const QByteArray& payload, const QString& routeNumber,
                                           const QString& upperOrDown) {
    std::optional<BusLineStations> record;
    try {
        BusLineStations s = BusLineStations::deserialize(payload);
        // A reply that reads but names another line leaves record empty, so the second form is
        // tried with the asked line's names.
        if (s.routeNumber == routeNumber && s.upperOrDown == upperOrDown) record = std::move(s);
    } catch (const DataStreamException&) {
    }
    if (!record) {   // the newer form, which names no line (a reply naming another line ends here too)
        try {
            const BusLineStationsVer2 v2 = BusLineStationsVer2::deserialize(payload);
            BusLineStations s;
            s.routeNumber = routeNumber;
            s.upperOrDown = upperOrDown;
            s.stations = v2.items;
            s.routeNiHePointLatLng = v2.routeNiHePointLatLng;
            record = std::move(s);
        } catch (const DataStreamException&) {
            return std::nullopt;
        }
    }
    // Both forms end here: a list without stops is not kept, and no shape is parsed for it.
    if (record->stations.isEmpty()) return std::nullopt;
    parseShape(*record);
    return record;
}

}  // namespace BusLineStationsCache
