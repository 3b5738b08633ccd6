#pragma once
// Reply to the stop-list request: the line direction, its stops, and (newer servers) its
// fitted shape. Layout: routeNumber, upperOrDown, count + one block per stop, then the shape
// text under a guard that leaves it absent when the reply ends after the list.
#include "protocol/BusLineStationVer2.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

class BusLineStations : public ISerializeObject {
public:
    QString routeNumber;
    QString upperOrDown;
    QList<BusLineStationVer2> stations;
    std::optional<QString> routeNiHePointLatLng;

    QList<QPointF> routeNiHePoints;  // screen-only: the parsed shape (x = longitude)

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static BusLineStations deserialize(const QByteArray& bytes);
};
