#pragma once
// Nearest and next vehicle for a stop, worked out by the screens from an RTimeBusVector.
// Never travels.
#include <QString>
#include <cstdint>

class RTimeInfoObj {
public:
    QString routeNumber;
    QString busNumber;
    QString allStations;
    QString upperOrDown;
    QString stationName;
    QString statusType;
    int32_t index = 0;
    QString waitStation;
    int32_t waitIndex = 0;
    QString time;
    QString param_2;
    QString param_3;
    QString posX;
    QString posY;
    QString recTime;
};
