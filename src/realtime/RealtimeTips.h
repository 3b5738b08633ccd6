#pragma once
// The line screen's arithmetic on the vehicles of a line direction: the nearest vehicles
// before a stop with their distance along the line (the tips panel), the vehicle to remind of,
// the count of vehicles at and coming to a stop (the rows), and the tips texts.
// Vehicles and stop positions are in map coordinates; distances in stops follow
// BusArrival::stopsBefore. Stateless.
#include "protocol/RTimeBusObj.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class LineGeometry;

namespace RealtimeTips {

// Assumed pace of a vehicle between stops, for the time texts.
inline constexpr double kMetresPerMinute = 20000.0 / 60.0;

// Up to limitCount vehicles that still have the stop at stationIndex ahead, nearest first
// (fewest stops, then shortest distance, then vehicle number). Each a dictionary with
// "staitonLng", "stationLat" (the stop, texts), "busLng", "busLat" (texts), "status",
// "busAtIndex" (the vehicle's stop index), "subCount" (stops to go), "stationName" (the stop
// the vehicle is at or heading to), "busNumber" and "distance" (metres along the line).
// lats and lngs are the stops' positions as texts, parallel to the stop list.
[[nodiscard]] QList<QVariantMap> getNearAndNextBus(const QList<RTimeBusObj>& buses, qint64 stationIndex,
                                                   qint64 limitCount, const QStringList& lats, const QStringList& lngs);
// The same with the stops already read as numbers (line: built from lats and lngs).
[[nodiscard]] QList<QVariantMap> getNearAndNextBus(const QList<RTimeBusObj>& buses, qint64 stationIndex,
                                                   qint64 limitCount, const LineGeometry& line,
                                                   const QStringList& lats, const QStringList& lngs);

// Metres along the line from the vehicle to the stop at stationIndex (straight lines from stop
// to stop); 0 when positions are missing.
[[nodiscard]] double metresAlongLine(const RTimeBusObj& bus, qint64 stationIndex, const QStringList& lats,
                                     const QStringList& lngs);

// The vehicle to remind of for the stop at stationIndex: the nearest one before it, as
// {"BusNumber", "BusIndex", "StationOrder"}. BusIndex is the stop order less its distance in
// stops, so StationOrder - BusIndex is that distance. nullopt when no vehicle is before it.
[[nodiscard]] std::optional<QVariantMap> findNearBus(const QList<RTimeBusObj>& buses, qint64 stationIndex);

// Vehicles at the stop (at it, or waiting there to leave) and on the way to it.
void checkBusInfoForStation(const QList<RTimeBusObj>& buses, int32_t stationIndex, int32_t* arrived,
                            int32_t* coming);

// The four texts of one vehicle in the tips panel: its number; where it is ("驻场起点站",
// "开往 <stop>", "到达 <stop>"); when it comes ("已到站", "即将到站", "小于1分钟", "%.0f分钟");
// stops and distance ("3站/850米", "5站/1.25千米").
struct TipTexts {
    QString busNumber;
    QString where;
    QString when;
    QString distance;
};
[[nodiscard]] TipTexts tipTexts(const QVariantMap& nearBus);

}  // namespace RealtimeTips
