#pragma once
// One line serving a stop: the stop's position on that line and the line's description.
#include "protocol/RouteBean.h"

#include <QString>
#include <cstdint>

class StationRelatedRouteBean : public ISerializeObject {
public:
    int64_t stationIndex = 0;  // travels as a signed 32-bit value
    QString stationName;
    RouteBean routeBean;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static StationRelatedRouteBean deserialize(const QByteArray& bytes);
};
