#pragma once
// The nearest and the next vehicle of a line at a stop, as the favourites, stop and plan
// screens show them. Amounts count stops (0: at the stop); -1 when there is no such vehicle.
#include <QString>
#include <cstdint>

class RTimeLineObj {
public:
    int32_t nearAmount = -1;
    QString nearStaionString;    // the stop the nearest vehicle is at or heading to
    int32_t nextAmoung = -1;
    QString nextStationString;
};
