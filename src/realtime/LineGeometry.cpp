/*
 * Turns a direction's coordinate texts into optional stop positions and a running distance from
 * the first stop. It then answers how far a bus still has to travel to a stop, using those
 * precomputed sums.
 */
#include "realtime/LineGeometry.h"

#include "shell/AppDelegate.h"
#include "shell/BusArrival.h"

#include <algorithm>

namespace {

// Straight-line metres between two points, through AppDelegate's distance helper.
double metres(double lat1, double lng1, double lat2, double lng2) {
    return static_cast<double>(AppDelegate::calcDistanceWith2PointP1Lat(lat1, lng1, lat2, lng2));
}

}  // namespace

LineGeometry::LineGeometry(const QStringList& lats, const QStringList& lngs) {
    // Extra entries in the longer list are ignored, keeping both lists aligned by index.
    const qsizetype n = std::min(lats.size(), lngs.size());
    m_stops.reserve(n);
    m_fromStart.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        bool okLat = false, okLng = false;
        const double lat = lats[i].toDouble(&okLat);
        const double lng = lngs[i].toDouble(&okLng);
        // A stop whose latitude or longitude fails to parse stays as nullopt, so indices still
        // match the stop list.
        m_stops.append(okLat && okLng ? std::make_optional(std::make_pair(lat, lng)) : std::nullopt);
        double d = 0;
        if (i > 0) {
            // Starts from the previous total, and a leg touching a missing stop adds nothing: for
            // A ok, B missing, C ok the totals are 0, 0, 0.
            d = m_fromStart.last();
            if (m_stops[i - 1] && m_stops[i])
                d += metres(m_stops[i - 1]->first, m_stops[i - 1]->second, m_stops[i]->first, m_stops[i]->second);
        }
        m_fromStart.append(d);
    }
}

std::optional<std::pair<double, double>> LineGeometry::stop(qsizetype index) const {
    if (index < 0 || index >= m_stops.size()) return std::nullopt;
    return m_stops[index];
}

double LineGeometry::along(const RTimeBusObj& bus, qint64 stationIndex) const {
    const qint64 from = bus.stationIndex;
    // A bus without a stop index, a bus beyond the stop, or a stop outside the list gives 0.
    if (from < 0 || from > stationIndex || stationIndex >= m_fromStart.size()) return 0;
    // With totals 0, 400, 900, a bus at index 1 heading for stop 2 gives 900 - 400 = 500.
    double total = m_fromStart[stationIndex] - m_fromStart[from];
    // A coming bus has not reached its stop yet, so the straight gap from its position to that
    // stop is added; a 0,0 position counts as none.
    if (bus.statusType == QLatin1String(BusArrival::kComing) && m_stops[from] && (bus.bus_lat != 0 || bus.bus_lng != 0))
        total += metres(bus.bus_lat, bus.bus_lng, m_stops[from]->first, m_stops[from]->second);
    return total;
}
