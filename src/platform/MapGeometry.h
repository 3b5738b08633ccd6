#pragma once

// Web Mercator map points and distances, as the map library offers them. Stateless.
// A map point counts world units: the whole world is kWorldSize x kWorldSize, x eastward
// from longitude -180, y southward from the top latitude.
struct MKMapPoint {
    double x = 0;
    double y = 0;
};

namespace MapGeometry {
inline constexpr double kWorldSize = 268435456.0;   // 2^28, as at zoom level 20 with 256-pixel tiles
inline constexpr double kEarthRadius = 6378137.0;   // metres, the sphere of Web Mercator

// Throws std::invalid_argument for a coordinate that is not finite or out of range
// (latitude beyond +-90, longitude beyond +-180).
MKMapPoint MKMapPointForCoordinate(double latitude, double longitude);
// The coordinate back from a map point (latitude, longitude).
void coordinateForMapPoint(const MKMapPoint& p, double* latitude, double* longitude);
// Great-circle distance in metres between the coordinates of two map points.
double MKMetersBetweenMapPoints(const MKMapPoint& a, const MKMapPoint& b);
}  // namespace MapGeometry
