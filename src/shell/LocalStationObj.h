#pragma once

#include <QString>

// One entry of the local stop-name index of a city.
struct LocalStationObj {
    QString cityCode;
    QString stationName;
    QString stationNamePY;   // pinyin form, for matching

    friend bool operator==(const LocalStationObj&, const LocalStationObj&) = default;
};
