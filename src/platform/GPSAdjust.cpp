/*
 * Moves positions between device coordinates and the map's offset system. gps84_To_Gcj02 builds
 * the offset from two polynomial-and-sine series (transformLat, transformLon) taken in shifted
 * coordinates, then scales them into degrees by latitude. The reverse direction has no closed
 * form: transform and gcj_To_Gps84 together estimate it by reflection and one correction step, and
 * leave positions outside the outOfChina box unchanged. adjust and unAdjustCoordinate wrap these
 * for QPointF and CLLocationCoordinate2D.
 */
#include "platform/GPSAdjust.h"

#include <cmath>

double GPSAdjust::transformLat(double x, double y) {
    double t = 2.0 * x - 100.0;
    t += 3.0 * y;
    t += 0.2 * y * y;
    t += 0.1 * x * y;
    t += 0.2 * std::sqrt(std::fabs(x));
    t += (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    t += (20.0 * std::sin(y * pi) + 40.0 * std::sin(y / 3.0 * pi)) * 2.0 / 3.0;
    t += (160.0 * std::sin(y / 12.0 * pi) + 320.0 * std::sin(y * pi / 30.0)) * 2.0 / 3.0;
    return t;
}

double GPSAdjust::transformLon(double x, double y) {
    double t = (x + 300.0) + 2.0 * y;
    t += 0.1 * x * x;
    t += 0.1 * x * y;
    t += 0.1 * std::sqrt(std::fabs(x));
    t += (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    t += (20.0 * std::sin(x * pi) + 40.0 * std::sin(x / 3.0 * pi)) * 2.0 / 3.0;
    t += (150.0 * std::sin(x / 12.0 * pi) + 300.0 * std::sin(x / 30.0 * pi)) * 2.0 / 3.0;
    return t;
}

// Applies the offset to any position it is given; only transform checks outOfChina.
GPS GPSAdjust::gps84_To_Gcj02(double lon, double lat) {
    const double x = lon - 105.0;
    const double y = lat - 35.0;
    double dLat = transformLat(x, y);
    double dLon = transformLon(x, y);
    const double radLat = lat / 180.0 * pi;
    const double s = std::sin(radLat);
    const double c = std::cos(radLat);
    // magic is 1 − ee·sin²(lat); the two divisions below turn the series' values into degrees,
    // dLat through aTimesOneMinusEe/magic^1.5 and dLon through a/√magic·cos(lat), each together
    // with pi/180.
    const double magic = 1.0 + s * (s * (-ee));
    const double sqrtMagic = std::sqrt(magic);
    dLat = (dLat * 180.0) / (aTimesOneMinusEe / (sqrtMagic * magic) * pi);
    dLon = (dLon * 180.0) / (a / sqrtMagic * c * pi);
    return GPS{.wgLat = lat + dLat, .wgLon = lon + dLon};
}

bool GPSAdjust::outOfChina(double lon, double lat) {
    return lon < 72.004 || lon > 137.8347 || lat < 0.8293 || lat > 55.8271;
}

// Returns 2g - p, where p is the device position whose forward conversion is g, so that the
// reflection in gcj_To_Gps84 lands on p. p is refined from the plain reflection by one fixed
// correction step (two forward evaluations, no loop): within 1e-7 degrees over the area.
GPS GPSAdjust::transform(double lon, double lat) {
    if (outOfChina(lon, lat)) return GPS{.wgLat = lat, .wgLon = lon};
    const GPS f0 = gps84_To_Gcj02(lon, lat);
    // First guess p = 2g − f(g), which subtracts the offset measured at g itself; the next lines
    // then add g − f(p) once to move p closer.
    GPS p{.wgLat = 2.0 * lat - f0.wgLat, .wgLon = 2.0 * lon - f0.wgLon};
    const GPS f1 = gps84_To_Gcj02(p.wgLon, p.wgLat);
    p.wgLat += lat - f1.wgLat;
    p.wgLon += lon - f1.wgLon;
    return GPS{.wgLat = 2.0 * lat - p.wgLat, .wgLon = 2.0 * lon - p.wgLon};
}

GPS GPSAdjust::gcj_To_Gps84(double lon, double lat) {
    const GPS t = transform(lon, lat);
    // transform returned 2g − p, so 2g − (2g − p) = p, the estimated device position; outside the
    // area transform returns g, and this returns g unchanged.
    return GPS{.wgLat = 2.0 * lat - t.wgLat, .wgLon = 2.0 * lon - t.wgLon};
}

QPointF GPSAdjust::adjust(QPointF devicePoint) {
    const GPS g = gps84_To_Gcj02(devicePoint.x(), devicePoint.y());
    return {g.wgLon, g.wgLat};
}

CLLocationCoordinate2D GPSAdjust::unAdjustCoordinate(CLLocationCoordinate2D mapCoordinate) {
    const GPS g = gcj_To_Gps84(mapCoordinate.longitude, mapCoordinate.latitude);
    return {.latitude = g.wgLat, .longitude = g.wgLon};
}
