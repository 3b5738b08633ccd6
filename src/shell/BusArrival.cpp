/*
 * Implements the distance, ordering and reminder rules by counting in half stops, so that "on the
 * way to stop i" sits just before "at stop i" on one integer scale. stopsBefore turns that scale
 * into whole stops for paixu's neighbour and for parseNearAndNextBusByStation. reminderDue instead
 * compares plain stop positions.
 */
#include "shell/BusArrival.h"

#include <algorithm>

namespace BusArrival {

namespace {
// Position along the line in half stops: 2i at stop i, 2i - 1 between stop i - 1 and i.
qint64 halfStops(const RTimeBusObj& bus) {
    const qint64 twice = 2 * static_cast<qint64>(bus.stationIndex);
    return bus.statusType == QLatin1String(kComing) ? twice - 1 : twice;
}
}  // namespace

std::optional<int> stopsBefore(const RTimeBusObj& bus, int waitIndex) {
    // Example with waitIndex 5. A vehicle coming to stop 3 has 5 half stops, so remaining is 5 and
    // (5 + 1) / 2 gives 3 stops. A vehicle at stop 5 gives 0 stops. One coming to stop 6 gives -1,
    // which means it is past.
    const qint64 remaining = 2 * static_cast<qint64>(waitIndex) - halfStops(bus);
    if (remaining < 0) return std::nullopt;
    return static_cast<int>((remaining + 1) / 2);
}

void paixu(QList<RTimeBusObj>& buses) {
    std::stable_sort(buses.begin(), buses.end(), [](const RTimeBusObj& a, const RTimeBusObj& b) {
        const qint64 pa = halfStops(a), pb = halfStops(b);
        if (pa != pb) return pa < pb;
        return a.busNumber < b.busNumber;
    });
}

RTimeLineObj parseNearAndNextBusByStation(const RouteRTimeInfoObj& info) {
    RTimeLineObj out;
    bool ok = false;
    // An unparsable or negative stop index returns the default summary, with neither the near nor
    // the next fields set.
    const int waitIndex = info.stationIndex.trimmed().toInt(&ok);
    if (!ok || waitIndex < 0) return out;
    struct Candidate {
        int stops;
        const RTimeBusObj* bus;
    };
    // The candidates point into info's vehicle list, so they are only valid while info lives,
    // which is within this call.
    QList<Candidate> coming;
    for (const RTimeBusObj& bus : info.rTimeBusVector.items)
        if (const auto stops = stopsBefore(bus, waitIndex)) coming.append({*stops, &bus});
    std::stable_sort(coming.begin(), coming.end(), [](const Candidate& a, const Candidate& b) {
        if (a.stops != b.stops) return a.stops < b.stops;
        return a.bus->busNumber < b.bus->busNumber;
    });
    if (!coming.isEmpty()) {
        out.nearAmount = coming[0].stops;
        out.nearStaionString = coming[0].bus->stationName;
    }
    if (coming.size() > 1) {
        out.nextAmoung = coming[1].stops;
        out.nextStationString = coming[1].bus->stationName;
    }
    return out;
}

QStringList splitString(const QString& text, const QString& separator) {
    if (text.isEmpty()) return {};
    if (separator.isEmpty()) return {text};
    return text.split(separator, Qt::KeepEmptyParts);
}

bool reminderDue(qint64 notify, qint64 busIndex, qint64 stationOrder) {
    if (notify < 1 || notify > 5) return false;
    // Example: notify 3, busIndex 4 and stationOrder 6 give stops 2, which is due. A "coming"
    // status is not counted here.
    const qint64 stops = stationOrder - busIndex;
    return stops >= 0 && stops <= notify;
}

}  // namespace BusArrival
