#pragma once

#include <QString>

// One line direction of the local line list of a city.
struct LocalRouteObj {
    QString cityCode;
    QString cityName;
    QString routeNumber;
    QString routeNumberPY;
    QString upperOrDown;
    QString from;
    QString fromPY;
    QString to;
    QString toPY;
    QString begintime;
    QString endtime;

    friend bool operator==(const LocalRouteObj&, const LocalRouteObj&) = default;
};
