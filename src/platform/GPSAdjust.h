#pragma once
// Conversion between device coordinates (WGS-84) and the map's offset system (GCJ-02).
// Plane points carry the longitude in x and the latitude in y. Stateless.
#include "platform/CoreLocationTypes.h"
#include "platform/GPS.h"

#include <QPointF>

class GPSAdjust {
public:
    static constexpr double a = 6378245.0;
    static constexpr double ee = 0.006693421622965943;
    static constexpr double aTimesOneMinusEe = 6335552.717000426;
    static constexpr double pi = 3.141592653589793;

    // device point (x lon, y lat) -> map point
    static QPointF adjust(QPointF devicePoint);
    // map coordinate -> device coordinate
    static CLLocationCoordinate2D unAdjustCoordinate(CLLocationCoordinate2D mapCoordinate);

    static GPS gps84_To_Gcj02(double lon, double lat);
    static GPS gcj_To_Gps84(double lon, double lat);
    static double transformLat(double x, double y);
    static double transformLon(double x, double y);
    // The forward conversion inside the offset area; the position unchanged outside it.
    static GPS transform(double lon, double lat);
    static bool outOfChina(double lon, double lat);
};
