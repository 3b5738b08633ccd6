#pragma once
// What the map screen draws for a station-to-station plan, worked out without widgets: the
// walking legs, the stops a line is ridden between, and the ridden part of a line's fitted
// shape. Stateless.
//
// Coordinates: positions in bus-server records (Transfer, WalkStationParamObj, stop lists and
// their shapes) are device coordinates and are moved into map coordinates here; point
// dictionaries ("lat", "lng" texts) and the current position are map coordinates already.
// PointDouble carries the longitude in x and the latitude in y.
#include "platform/CoreLocationTypes.h"
#include "protocol/BusLineStations.h"
#include "protocol/Transfer.h"
#include "protocol/WalkStationParamObj.h"
#include "shell/PointDouble.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace MapPlanDrawing {

// A device position given as two texts, in map coordinates; nullopt when a text is absent,
// empty or not a number, or the position is out of range or (0, 0).
[[nodiscard]] std::optional<CLLocationCoordinate2D> deviceTextToMap(const std::optional<QString>& lat,
                                                                    const std::optional<QString>& lng);
[[nodiscard]] CLLocationCoordinate2D deviceToMap(double lat, double lng);
// A point dictionary's position; empty "lat" and "lng" stand for the current position
// (nullopt when that is unknown too).
[[nodiscard]] std::optional<CLLocationCoordinate2D> pointOf(const QVariantMap& point,
                                                            const std::optional<CLLocationCoordinate2D>& current);

struct WalkLeg {
    CLLocationCoordinate2D from;
    CLLocationCoordinate2D to;
};
// The walks of a plan, in order: the start point to the boarding stop; between the two change
// stops when all four of their coordinate texts are present and not empty; the alighting stop
// to the end point. A walk with an end that has no position is left out (never walked to 0,0).
[[nodiscard]] QList<WalkLeg> walkingLegs(const Transfer& transfer, const WalkStationParamObj& walk,
                                         const std::optional<CLLocationCoordinate2D>& start,
                                         const std::optional<CLLocationCoordinate2D>& end);

// Where a line of a plan is boarded and left, as indices into the stop list (board <= leave
// along the list is not assumed). isStartRoute: the first line (else the second, boarded at
// the change stop). A stop is found by its order, else by its name; -1 when not found.
struct RideSpan {
    int board = -1;
    int leave = -1;
    [[nodiscard]] bool isValid() const { return board >= 0 && leave >= 0; }
    [[nodiscard]] int first() const { return std::min(board, leave); }
    [[nodiscard]] int last() const { return std::max(board, leave); }
};
[[nodiscard]] RideSpan rideSpan(const BusLineStations& line, const Transfer& transfer, bool isStartRoute);

// The four stop tests of a line of a plan, for a stop index.
[[nodiscard]] bool stationIsNeedDrawIndex(const RideSpan& span, int index);       // ridden (ends included)
[[nodiscard]] bool stationIsLastNeedDrawIndex(const RideSpan& span, int index);   // where the line is left
[[nodiscard]] bool stationIsUpOrDownIndex(const RideSpan& span, int index);       // where the line is boarded
// The change stop: where the first line is left or the second boarded, on a plan with a change.
[[nodiscard]] bool stationIsHuanChengIndex(const RideSpan& span, int index, const Transfer& transfer,
                                           bool isStartRoute);

// A stop's position in map coordinates.
[[nodiscard]] PointDouble stopPoint(const BusLineStationVer2& stop);
// A line's fitted shape in map coordinates (routeNiHePoints, device coordinates).
[[nodiscard]] QList<PointDouble> shapeOf(const BusLineStations& line);
// The index of the point of the list nearest to point (-1 for an empty list).
[[nodiscard]] int getIndexofNearestPoint(const QList<PointDouble>& points, const PointDouble& point);
// The ridden part of a line: the shape from the point nearest the boarding stop to the point
// nearest the stop where it is left, with the two stops at its ends; the stops themselves
// when there is no shape; empty for a span that is not valid.
[[nodiscard]] QList<PointDouble> getRouteStartToChangePoints(const RideSpan& span, const QList<PointDouble>& shape,
                                                             const BusLineStations& line);

// The plan at index of a plan list: its row's "TransferVector" and "WalkDistanceVector";
// nullopt for an index out of range or a row without them.
[[nodiscard]] std::optional<std::pair<Transfer, WalkStationParamObj>> planAt(const QVariantList& rows, qint64 index);

[[nodiscard]] CLLocationCoordinate2D toCoordinate(const PointDouble& p);
[[nodiscard]] QList<CLLocationCoordinate2D> toCoordinates(const QList<PointDouble>& points);

}  // namespace MapPlanDrawing
