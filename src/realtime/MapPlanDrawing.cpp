/*
 * Geometry and lookups for drawing a station-to-station plan on the map. Server positions are
 * parsed by number, checked by usable, and moved through GPSAdjust by deviceToMap. rideSpan finds
 * where a line is boarded and left, the stationIs tests classify stop indices against that span,
 * and getRouteStartToChangePoints cuts the ridden part out of the points from shapeOf. Nothing is
 * kept between calls, so the same RideSpan has to be passed to every test made for one line.
 */
#include "realtime/MapPlanDrawing.h"

#include "platform/GPSAdjust.h"
#include "shell/TransferNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MapPlanDrawing {

namespace {

// Rejects NaN and infinities, out-of-range values and exactly (0, 0), which is treated as no
// position.
bool usable(double lat, double lng) {
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90.0 && std::fabs(lng) <= 180.0 &&
           !(lat == 0.0 && lng == 0.0);
}

std::optional<double> number(const std::optional<QString>& text) {
    // An absent, blank or unparsable text all give nullopt, so callers never see a 0 from a failed
    // parse.
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

bool present(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// An order match wins over a name match; names are searched only when not blank, and the first
// match is returned, so a repeated name picks the earliest stop.
int findStop(const BusLineStations& line, int order, const QString& name) {
    for (int i = 0; i < line.stations.size(); ++i)
        if (line.stations[i].order == order) return i;
    if (name.trimmed().isEmpty()) return -1;
    for (int i = 0; i < line.stations.size(); ++i)
        if (line.stations[i].stationName == name) return i;
    return -1;
}

}  // namespace

CLLocationCoordinate2D deviceToMap(double lat, double lng) {
    // GPSAdjust takes x as longitude and y as latitude, so the result is swapped back into
    // latitude, longitude.
    const QPointF p = GPSAdjust::adjust(QPointF(lng, lat));
    return {p.y(), p.x()};
}

std::optional<CLLocationCoordinate2D> deviceTextToMap(const std::optional<QString>& lat,
                                                      const std::optional<QString>& lng) {
    const auto la = number(lat), ln = number(lng);
    if (!la || !ln || !usable(*la, *ln)) return std::nullopt;
    return deviceToMap(*la, *ln);
}

std::optional<CLLocationCoordinate2D> pointOf(const QVariantMap& point,
                                              const std::optional<CLLocationCoordinate2D>& current) {
    const QString latText = point.value(QStringLiteral("lat")).toString().trimmed();
    const QString lngText = point.value(QStringLiteral("lng")).toString().trimmed();
    if (latText.isEmpty() && lngText.isEmpty()) {
        if (point.isEmpty() || !current || !usable(current->latitude, current->longitude)) return std::nullopt;
        return current;
    }
    bool okLat = false, okLng = false;
    const double lat = latText.toDouble(&okLat), lng = lngText.toDouble(&okLng);
    if (!okLat || !okLng || !usable(lat, lng)) return std::nullopt;
    return CLLocationCoordinate2D{lat, lng};
}

QList<WalkLeg> walkingLegs(const Transfer& transfer, const WalkStationParamObj& walk,
                           const std::optional<CLLocationCoordinate2D>& start,
                           const std::optional<CLLocationCoordinate2D>& end) {
    QList<WalkLeg> legs;
    const auto boarding = deviceTextToMap(walk.startStationLat, walk.startStationLng);
    // Each leg is added only when both of its ends have a position.
    if (start && boarding) legs.append({*start, *boarding});
    // The middle walk is drawn only when all four change-stop texts are non-blank, and then only
    // if both of them parse.
    if (present(transfer.startChangeStationLat) && present(transfer.startChangeStationLng) &&
        present(transfer.endChangeStationLat) && present(transfer.endChangeStationLng)) {
        const auto from = deviceTextToMap(transfer.startChangeStationLat, transfer.startChangeStationLng);
        const auto to = deviceTextToMap(transfer.endChangeStationLat, transfer.endChangeStationLng);
        if (from && to) legs.append({*from, *to});
    }
    const auto alighting = deviceTextToMap(walk.endStationLat, walk.endStationLng);
    if (alighting && end) legs.append({*alighting, *end});
    return legs;
}

RideSpan rideSpan(const BusLineStations& line, const Transfer& t, bool isStartRoute) {
    // transferType 1 is read as a plan with a change. For the second line of a plan without one,
    // the span stays at -1, -1, so every stop test returns false.
    const bool change = t.transferType == 1;
    RideSpan span;
    if (isStartRoute) {
        span.board = findStop(line, t.startStationOrder, t.startStationName);
        // With a change, the first line is left at the change stop; otherwise it is left at the
        // plan's end stop.
        span.leave = change ? findStop(line, t.changeStationOrderInStartRouteNumber, TransferNames::getStartChangeStationName(t))
                            : findStop(line, t.endStationOrder, t.endStationName);
    } else if (change) {
        span.board = findStop(line, t.changeStationOrderInEndRouteNumber, TransferNames::getEndChangeStationName(t));
        span.leave = findStop(line, t.endStationOrder, t.endStationName);
    }
    return span;
}

bool stationIsNeedDrawIndex(const RideSpan& span, int index) {
    // Testing against first() and last() works in either direction: board 7 and leave 3 cover
    // indices 3 to 7.
    return span.isValid() && index >= span.first() && index <= span.last();
}

bool stationIsLastNeedDrawIndex(const RideSpan& span, int index) { return span.isValid() && index == span.leave; }

bool stationIsUpOrDownIndex(const RideSpan& span, int index) { return span.isValid() && index == span.board; }

bool stationIsHuanChengIndex(const RideSpan& span, int index, const Transfer& transfer, bool isStartRoute) {
    if (transfer.transferType != 1 || !span.isValid()) return false;
    return isStartRoute ? index == span.leave : index == span.board;
}

PointDouble stopPoint(const BusLineStationVer2& stop) {
    // stop.y is passed as the latitude and stop.x as the longitude.
    const CLLocationCoordinate2D c = deviceToMap(stop.y, stop.x);
    return PointDouble{c.longitude, c.latitude};
}

QList<PointDouble> shapeOf(const BusLineStations& line) {
    QList<PointDouble> points;
    points.reserve(line.routeNiHePoints.size());
    for (const QPointF& p : line.routeNiHePoints) {
        // Unusable shape points are dropped before conversion, so indices here do not match
        // routeNiHePoints.
        if (!usable(p.y(), p.x())) continue;
        const CLLocationCoordinate2D c = deviceToMap(p.y(), p.x());
        points.append(PointDouble{c.longitude, c.latitude});
    }
    return points;
}

int getIndexofNearestPoint(const QList<PointDouble>& points, const PointDouble& point) {
    int best = -1;
    double bestSquare = std::numeric_limits<double>::max();
    // Longitude differences are scaled by the cosine of the latitude (about 0.866 at 30°). Squared
    // distances are compared, so no square root is needed.
    const double k = std::cos(point.y * 3.141592653589793 / 180.0);   // a degree of longitude is shorter
    for (int i = 0; i < points.size(); ++i) {
        const double dx = (points[i].x - point.x) * k, dy = points[i].y - point.y;
        const double d = dx * dx + dy * dy;
        // The strict comparison keeps the earliest point on ties.
        if (d < bestSquare) {
            bestSquare = d;
            best = i;
        }
    }
    return best;
}

QList<PointDouble> getRouteStartToChangePoints(const RideSpan& span, const QList<PointDouble>& shape,
                                               const BusLineStations& line) {
    // Checking last() against the stop count covers both indices, since first() is never below 0
    // for a valid span.
    if (!span.isValid() || span.last() >= line.stations.size()) return {};
    const PointDouble from = stopPoint(line.stations[span.board]);
    const PointDouble to = stopPoint(line.stations[span.leave]);
    QList<PointDouble> points{from};
    if (shape.size() >= 2) {
        // Example: a = 40 and b = 12 are swapped to 12 and 40, and the 29-point slice is reversed
        // so it runs from the boarding stop towards the stop where the line is left.
        int a = getIndexofNearestPoint(shape, from), b = getIndexofNearestPoint(shape, to);
        const bool backwards = a > b;
        if (backwards) std::swap(a, b);
        QList<PointDouble> slice = shape.mid(a, b - a + 1);
        if (backwards) std::reverse(slice.begin(), slice.end());
        points << slice;
    } else {
        // Without a shape, only the stops strictly between the two ends are added. When board
        // equals leave, the loop does not run and the result is {from, to}.
        const int step = span.board <= span.leave ? 1 : -1;
        for (int i = span.board + step; i != span.leave; i += step) points << stopPoint(line.stations[i]);
    }
    points << to;
    return points;
}

std::optional<std::pair<Transfer, WalkStationParamObj>> planAt(const QVariantList& rows, qint64 index) {
    if (index < 0 || index >= rows.size()) return std::nullopt;
    const QVariantMap row = rows.at(static_cast<qsizetype>(index)).toMap();
    const QVariant transfer = row.value(QStringLiteral("TransferVector"));
    const QVariant walk = row.value(QStringLiteral("WalkDistanceVector"));
    // Both values must convert, or the row is treated as having no plan.
    if (!transfer.canConvert<Transfer>() || !walk.canConvert<WalkStationParamObj>()) return std::nullopt;
    return std::pair{transfer.value<Transfer>(), walk.value<WalkStationParamObj>()};
}

// PointDouble keeps the longitude in x, so the fields swap into latitude, longitude.
CLLocationCoordinate2D toCoordinate(const PointDouble& p) { return {p.y, p.x}; }

QList<CLLocationCoordinate2D> toCoordinates(const QList<PointDouble>& points) {
    QList<CLLocationCoordinate2D> out;
    out.reserve(points.size());
    for (const PointDouble& p : points) out.append(toCoordinate(p));
    return out;
}

}  // namespace MapPlanDrawing
