/*
 * Turns line stops, live buses, search places and the ridden part of a plan into CustomAnnotation
 * markers. Each marker is made by make and given a kind, tag and the extra fields its kind needs.
 * Text coordinates pass through textCoordinate, which drops unreadable, invalid and 0,0 points.
 * The plan functions take their board, transfer and leave span from MapPlanDrawing. nameBoarding
 * then labels the boarding or change marker nearest the boarding stop.
 */
#include "realtime/MapAnnotations.h"

#include "realtime/MapPlanDrawing.h"
#include "shell/BusArrival.h"

#include <cmath>

namespace MapAnnotations {

std::optional<CLLocationCoordinate2D> textCoordinate(const QString& lat, const QString& lng) {
    bool okLat = false, okLng = false;
    // Both texts are trimmed first, so surrounding spaces do not make the parse fail.
    const CLLocationCoordinate2D c{lat.trimmed().toDouble(&okLat), lng.trimmed().toDouble(&okLng)};
    // Exactly 0,0 counts as missing, as does anything CLLocationCoordinate2DIsValid rejects.
    if (!okLat || !okLng || !CLLocationCoordinate2DIsValid(c) || (c.latitude == 0 && c.longitude == 0))
        return std::nullopt;
    return c;
}

std::shared_ptr<CustomAnnotation> make(qint64 annType, const CLLocationCoordinate2D& at, const QString& title,
                                       const QString& subtitle) {
    auto a = std::make_shared<CustomAnnotation>();
    a->annType = annType;
    a->coordinate = at;
    a->title = title;
    a->subtitle = subtitle;
    return a;
}

Markers stations(const QStringList& names, const QStringList& lats, const QStringList& lngs, qint64 selectedIndex) {
    // Only as many stops as all three lists cover are used.
    const int count = static_cast<int>(std::min({names.size(), lats.size(), lngs.size()}));
    Markers out;
    for (int i = 0; i < count; ++i) {
        const auto c = textCoordinate(lats[i], lngs[i]);
        // Skipped stops keep their numbers out of the sequence: if stop 2 has no position, stop 3
        // is still titled "3:name" with tag 2.
        if (!c) continue;
        auto a = make(CustomAnnotation::kStation, *c, QStringLiteral("%1:%2").arg(i + 1).arg(names[i]));
        a->tag = i;
        a->selected = i == selectedIndex;
        // Start and end go by index, so if the first or last covered stop has no position, no
        // marker carries that mark.
        if (i == 0) a->object = QStringLiteral("start");
        else if (i == count - 1) a->object = QStringLiteral("end");
        out << a;
    }
    return out;
}

Markers buses(const QList<RTimeBusObj>& list) {
    Markers out;
    for (const RTimeBusObj& bus : list) {
        const CLLocationCoordinate2D c{bus.bus_lat, bus.bus_lng};
        if (!CLLocationCoordinate2DIsValid(c) || (c.latitude == 0 && c.longitude == 0)) continue;
        QString state;
        // At the stop reads "到达", coming reads "驶往", and any other status reads "离开", each
        // followed by the stop's name.
        if (bus.statusType == QLatin1String(BusArrival::kAtStop)) state = QStringLiteral("到达%1").arg(bus.stationName);
        else if (bus.statusType == QLatin1String(BusArrival::kComing)) state = QStringLiteral("驶往%1").arg(bus.stationName);
        else state = QStringLiteral("离开%1").arg(bus.stationName);
        auto a = make(CustomAnnotation::kBus, c, bus.busNumber, state);
        // The tag is the bus's stop index and object its raw status, not the bus's place in the
        // list.
        a->tag = bus.stationIndex;
        a->object = bus.statusType;
        out << a;
    }
    return out;
}

Markers places(const QList<AMapPOI>& pois) {
    Markers out;
    for (int i = 0; i < pois.size(); ++i) {
        auto a = make(CustomAnnotation::kPlace, pois[i].location, pois[i].name, pois[i].address);
        // Places are tagged from 1, in the order of the search result.
        a->tag = i + 1;
        a->telphone = pois[i].tel;
        out << a;
    }
    return out;
}

Markers ridden(const BusLineStations& line, const Transfer& transfer, bool isStartRoute) {
    const MapPlanDrawing::RideSpan span = MapPlanDrawing::rideSpan(line, transfer, isStartRoute);
    Markers out;
    // An invalid span yields no markers.
    if (!span.isValid()) return out;
    // Also stops at the end of the stop list, in case the span reaches past it.
    for (int i = span.first(); i <= span.last() && i < line.stations.size(); ++i) {
        const bool huanCheng = MapPlanDrawing::stationIsHuanChengIndex(span, i, transfer, isStartRoute);
        const bool boardOrLeave =
            MapPlanDrawing::stationIsUpOrDownIndex(span, i) || MapPlanDrawing::stationIsLastNeedDrawIndex(span, i);
        // Boarding and leaving stops are left out unless they are also the transfer stop, as are
        // stops the span does not draw.
        if ((boardOrLeave && !huanCheng) || !MapPlanDrawing::stationIsNeedDrawIndex(span, i)) continue;
        const BusLineStationVer2& stop = line.stations[i];
        auto a = make(huanCheng ? CustomAnnotation::kChange : CustomAnnotation::kStation,
                      MapPlanDrawing::toCoordinate(MapPlanDrawing::stopPoint(stop)),
                      huanCheng ? QStringLiteral("换乘站:%1").arg(stop.stationName) : QStringLiteral("%1").arg(stop.stationName));
        a->tag = i;
        // Transfer stops are created selected; ordinary stops are not.
        a->selected = huanCheng;
        out << a;
    }
    return out;
}

void nameBoarding(const Markers& markers, const BusLineStations& line, const Transfer& transfer, bool isStartRoute,
                  const QString& routeName) {
    const MapPlanDrawing::RideSpan span = MapPlanDrawing::rideSpan(line, transfer, isStartRoute);
    // Nothing is named without a valid span and a boarding index inside the stop list.
    if (!span.isValid() || span.board >= line.stations.size()) return;
    const CLLocationCoordinate2D at = MapPlanDrawing::toCoordinate(MapPlanDrawing::stopPoint(line.stations[span.board]));
    std::shared_ptr<CustomAnnotation> best;
    double bestDistance = 0;
    for (const auto& a : markers) {
        // Only boarding and change markers are candidates, and nearness is compared in plain
        // degrees with hypot.
        if (a->annType != CustomAnnotation::kBoarding && a->annType != CustomAnnotation::kChange) continue;
        const double d = std::hypot(a->coordinate.latitude - at.latitude, a->coordinate.longitude - at.longitude);
        // The first candidate is taken outright, and later ones replace it only when strictly
        // nearer, so ties keep the earlier marker.
        if (!best || d < bestDistance) {
            best = a;
            bestDistance = d;
        }
    }
    // The subtitle says "乘坐" for the starting route and "换乘" otherwise; with no candidate, no
    // marker changes.
    if (best) best->subtitle = isStartRoute ? QStringLiteral("乘坐:%1").arg(routeName) : QStringLiteral("换乘:%1").arg(routeName);
}

}  // namespace MapAnnotations
