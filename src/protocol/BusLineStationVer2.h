#pragma once
// One stop of a line direction: three 16-bit numbers, its name and its map position.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class BusLineStationVer2 : public ISerializeObject {
public:
    int16_t _id = 0;
    int16_t order = 0;
    int16_t upperOrDown = 0;  // the direction as a number
    QString stationName;
    double x = 0;
    double y = 0;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static BusLineStationVer2 deserialize(const QByteArray& bytes);
};
