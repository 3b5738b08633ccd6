#pragma once
// Reply to the stop-list request, newer form: the stops, then the guarded shape text.
// Layout: count + one block per stop, then the shape text (absent when the reply ends there).
#include "protocol/BusLineStationVer2.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

class BusLineStationsVer2 : public ISerializeObject {
public:
    QList<BusLineStationVer2> items;
    std::optional<QString> routeNiHePointLatLng;

    QList<QPointF> routeNiHePoints;  // screen-only: the parsed shape (x = longitude)

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static BusLineStationsVer2 deserialize(const QByteArray& bytes);
};
