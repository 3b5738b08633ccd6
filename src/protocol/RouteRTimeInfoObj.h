#pragma once
// Live arrivals of one line direction at a stop: timetable texts, the vehicles, the stop list
// of the direction, and (from newer servers) its fitted shape, the line's description and the
// other lines serving the stop.
//
// The last three fields are read under three separate guards; a guard that meets the end of
// the data writes one console line and leaves its field absent. A complete RouteBean block
// that holds too few fields leaves routeBean absent and the next field is still read.
// serialize() writes the tail up to its first absent field.
#include "protocol/RTimeBusVector.h"
#include "protocol/RouteBean.h"
#include "protocol/StationRelatedRouteBeanVector.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

class RouteRTimeInfoObj : public ISerializeObject {
public:
    QString routeName;
    QString upperOrDown;
    QString stationIndex;  // text: a leading zero survives
    QString stationName;
    QString beginTime;
    QString endTime;
    QString planTime;
    RTimeBusVector rTimeBusVector;
    QString station_lat;
    QString station_lng;
    QString allStations;    // stop names joined by kStationSeparator
    QString comments;
    QString allStationLat;  // in the order of allStations
    QString allStationLng;
    std::optional<QString> routeNiHePointLatLng;
    std::optional<RouteBean> routeBean;
    std::optional<StationRelatedRouteBeanVector> stationRelatedRouteBeanVector;

    // Screen-only: the parsed shape (x = longitude, y = latitude).
    QList<QPointF> routeNiHePoints;

    static constexpr char kStationSeparator = '-';

    // The three stop texts list the same number of entries. A reply where they differ is bad:
    // a screen must not index one list by another's positions.
    [[nodiscard]] bool stationListsMatch() const;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static RouteRTimeInfoObj deserialize(const QByteArray& bytes);
};
