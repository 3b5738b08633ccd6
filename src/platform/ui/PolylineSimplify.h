#pragma once
// Douglas-Peucker simplification of a polyline: the points that keep every dropped point
// within a tolerance of the line drawn through the kept ones. The first and last points are
// always kept. Stateless.
#include "platform/MapGeometry.h"

#include <QList>

namespace PolylineSimplify {

// tolerance in the points' own units; 0 or less keeps every point.
[[nodiscard]] QList<MKMapPoint> simplify(const QList<MKMapPoint>& points, double tolerance);

}  // namespace PolylineSimplify
