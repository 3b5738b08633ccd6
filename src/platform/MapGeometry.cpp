/*
 * Converts latitude and longitude to Web Mercator world units and back, and measures great-circle
 * distance between map points. The distance goes back through coordinates and applies the
 * haversine formula on the Web Mercator sphere.
 */
#include "platform/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace MapGeometry {

namespace {
constexpr double kMaxLatitude = 85.05112877980659;   // where Web Mercator ends
double radians(double deg) { return deg * std::numbers::pi / 180.0; }
double degrees(double rad) { return rad * 180.0 / std::numbers::pi; }
}  // namespace

MKMapPoint MKMapPointForCoordinate(double latitude, double longitude) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0 ||
        std::fabs(longitude) > 180.0)
        throw std::invalid_argument("coordinate out of range");
    // Latitude is clamped to where Web Mercator ends, since the log term grows without bound
    // toward the poles; 89 degrees maps like 85.0511.
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    const double x = (longitude + 180.0) / 360.0 * kWorldSize;
    const double s = std::sin(radians(lat));
    // At the equator s is 0 and the log is 0, so y is kWorldSize / 2; northward y shrinks toward
    // 0.
    const double y = (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * kWorldSize;
    return {x, y};
}

void coordinateForMapPoint(const MKMapPoint& p, double* latitude, double* longitude) {
    const double lng = p.x / kWorldSize * 360.0 - 180.0;
    const double n = std::numbers::pi * (1 - 2 * p.y / kWorldSize);
    const double lat = degrees(std::atan(std::sinh(n)));
    if (latitude) *latitude = lat;
    if (longitude) *longitude = lng;
}

double MKMetersBetweenMapPoints(const MKMapPoint& a, const MKMapPoint& b) {
    double lat1 = 0, lng1 = 0, lat2 = 0, lng2 = 0;
    coordinateForMapPoint(a, &lat1, &lng1);
    coordinateForMapPoint(b, &lat2, &lng2);
    const double dLat = radians(lat2 - lat1);
    const double dLng = radians(lng2 - lng1);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // min keeps asin defined when rounding pushes sqrt(h) just above 1 for nearly opposite points.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace MapGeometry
