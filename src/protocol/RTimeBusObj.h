#pragma once
// One vehicle on a line direction: the stop it is at or heading to, and where it is.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class RTimeBusObj : public ISerializeObject {
public:
    QString stationName;
    QString statusType;
    int32_t stationIndex = 0;
    double station_lat = 0;
    double station_lng = 0;
    double bus_lat = 0;
    double bus_lng = 0;
    QString busNumber;
    QString crowdedStatus;
    // Screen-only: set when the vehicles are sorted against the waiting stop.
    int64_t distance = 0;
    int64_t waiteStationIndex = 0;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static RTimeBusObj deserialize(const QByteArray& bytes);
};
