/*
 * Checks a coordinate: NaN and infinities fail, as do latitudes beyond 90 or longitudes beyond 180
 * in either direction.
 */
#include "platform/CoreLocationTypes.h"

#include <cmath>

bool CLLocationCoordinate2DIsValid(const CLLocationCoordinate2D& c) {
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::fabs(c.latitude) <= 90.0 &&
           std::fabs(c.longitude) <= 180.0;
}
