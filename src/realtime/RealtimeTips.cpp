/*
 * Picks and ranks the live vehicles before a stop and turns one of them into panel texts.
 * BusArrival::stopsBefore gives a stop count only for a vehicle that still has the stop ahead;
 * LineGeometry gives metres along the line. The dictionaries getNearAndNextBus returns are read
 * back by tipTexts through the same keys.
 */
#include "realtime/RealtimeTips.h"

#include "realtime/LineGeometry.h"

#include "shell/AppDelegate.h"
#include "shell/BusArrival.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace RealtimeTips {

// Builds a LineGeometry for each call; callers that ask many times use the getNearAndNextBus
// overload that takes one already built.
double metresAlongLine(const RTimeBusObj& bus, qint64 stationIndex, const QStringList& lats, const QStringList& lngs) {
    return LineGeometry(lats, lngs).along(bus, stationIndex);
}

QList<QVariantMap> getNearAndNextBus(const QList<RTimeBusObj>& buses, qint64 stationIndex, qint64 limitCount,
                                     const QStringList& lats, const QStringList& lngs) {
    // Reads the stop positions into a LineGeometry once, then delegates.
    return getNearAndNextBus(buses, stationIndex, limitCount, LineGeometry(lats, lngs), lats, lngs);
}

QList<QVariantMap> getNearAndNextBus(const QList<RTimeBusObj>& buses, qint64 stationIndex, qint64 limitCount,
                                     const LineGeometry& line, const QStringList& lats, const QStringList& lngs) {
    // bus points into buses and is valid only for this call.
    struct Candidate {
        int stops;
        double distance;
        const RTimeBusObj* bus;
    };
    QList<Candidate> candidates;
    // stopsBefore takes an int, so an index outside 0 to INT_MAX gives an empty list.
    if (stationIndex < 0 || stationIndex > std::numeric_limits<int>::max()) return {};
    for (const RTimeBusObj& bus : buses)
        if (const auto stops = BusArrival::stopsBefore(bus, static_cast<int>(stationIndex)))
            candidates.append({*stops, line.along(bus, stationIndex), &bus});
    // Example: A 1 stop at 400 m, B 1 stop at 250 m, C 0 stops at 900 m sort as C, B, A; equal
    // stops and distance fall back to vehicle number.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.stops != b.stops) return a.stops < b.stops;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.bus->busNumber < b.bus->busNumber;
    });
    // value() yields an empty text when stationIndex is past the end of lats or lngs.
    const QString stationLat = lats.value(stationIndex), stationLng = lngs.value(stationIndex);
    QList<QVariantMap> out;
    for (const Candidate& c : candidates) {
        // A limitCount of 0 or less gives an empty list.
        if (out.size() >= limitCount) break;
        out.append({
            {QStringLiteral("staitonLng"), stationLng},
            {QStringLiteral("stationLat"), stationLat},
            {QStringLiteral("busLng"), QString::number(c.bus->bus_lng, 'f', 6)},
            {QStringLiteral("busLat"), QString::number(c.bus->bus_lat, 'f', 6)},
            {QStringLiteral("status"), c.bus->statusType},
            {QStringLiteral("busAtIndex"), static_cast<qint64>(c.bus->stationIndex)},
            {QStringLiteral("subCount"), static_cast<qint64>(c.stops)},
            {QStringLiteral("stationName"), QStringLiteral("%1").arg(c.bus->stationName)},
            {QStringLiteral("busNumber"), c.bus->busNumber},
            {QStringLiteral("distance"), c.distance},
        });
    }
    return out;
}

// Skips vehicles with a blank number or no stop count; fewest stops wins, ties going to the lower
// number. Example: stationIndex 7 and a best vehicle 3 stops away give BusIndex 4.
std::optional<QVariantMap> findNearBus(const QList<RTimeBusObj>& buses, qint64 stationIndex) {
    if (stationIndex < 0 || stationIndex > std::numeric_limits<int>::max()) return std::nullopt;
    const RTimeBusObj* best = nullptr;
    int bestStops = 0;
    for (const RTimeBusObj& bus : buses) {
        if (bus.busNumber.trimmed().isEmpty()) continue;
        const auto stops = BusArrival::stopsBefore(bus, static_cast<int>(stationIndex));
        if (!stops) continue;
        if (!best || *stops < bestStops || (*stops == bestStops && bus.busNumber < best->busNumber)) {
            best = &bus;
            bestStops = *stops;
        }
    }
    if (!best) return std::nullopt;
    return QVariantMap{
        {QStringLiteral("BusNumber"), best->busNumber},
        {QStringLiteral("BusIndex"), stationIndex - bestStops},
        {QStringLiteral("StationOrder"), stationIndex},
    };
}

// Counts only vehicles whose stationIndex equals the stop; status kComing counts as coming, any
// other status as arrived. Null output pointers are skipped.
void checkBusInfoForStation(const QList<RTimeBusObj>& buses, int32_t stationIndex, int32_t* arrived, int32_t* coming) {
    int32_t a = 0, c = 0;
    for (const RTimeBusObj& bus : buses) {
        if (bus.stationIndex != stationIndex) continue;
        if (bus.statusType == QLatin1String(BusArrival::kComing)) ++c;
        else ++a;
    }
    if (arrived) *arrived = a;
    if (coming) *coming = c;
}

// Missing keys read as 0 or empty text, so an empty dictionary gives "0站/0米" and "已到站".
TipTexts tipTexts(const QVariantMap& nearBus) {
    TipTexts t;
    const QString status = nearBus.value(QStringLiteral("status")).toString();
    const qint64 at = nearBus.value(QStringLiteral("busAtIndex")).toLongLong();
    const qint64 stops = nearBus.value(QStringLiteral("subCount")).toLongLong();
    const double distance = nearBus.value(QStringLiteral("distance")).toDouble();
    const QString stationName = nearBus.value(QStringLiteral("stationName")).toString();
    t.busNumber = nearBus.value(QStringLiteral("busNumber")).toString();
    // A vehicle waiting at stop index 0 is at the depot; otherwise coming or at the named stop.
    if (status == QLatin1String(BusArrival::kWaiting) && at == 0)
        t.where = QStringLiteral("驻场起点站");
    else if (status == QLatin1String(BusArrival::kComing))
        t.where = QStringLiteral("%1 %2").arg(QStringLiteral("开往"), stationName);
    else
        t.where = QStringLiteral("%1 %2").arg(QStringLiteral("到达"), stationName);
    // At 333.3 metres a minute, 850 m is 2.55 minutes, which %.0f prints as "3分钟"; 300 m is 0.9
    // minutes and gives "小于1分钟".
    const double minutes = distance / kMetresPerMinute;
    // The cases go in order: 0 stops first, then 1 stop while coming, then under one minute.
    if (stops == 0)
        t.when = QStringLiteral("已到站");
    else if (stops == 1 && status == QLatin1String(BusArrival::kComing))
        t.when = QStringLiteral("即将到站");
    else if (minutes < 1.0)
        t.when = QStringLiteral("小于1分钟");
    else
        t.when = QString::asprintf("%.0f分钟", minutes);
    const QString stopsText = QStringLiteral("%1站").arg(stops);
    // Below 1000 m the metres are printed whole, else kilometres with two decimals; e.g. 1500 m
    // gives "1.50千米".
    t.distance = distance < 1000.0 ? stopsText + QString::asprintf("/%.0f米", distance)
                                   : stopsText + QString::asprintf("/%.2f千米", distance / 1000.0);
    return t;
}

}  // namespace RealtimeTips
