/*
 * Simplifies a polyline by Douglas-Peucker without recursion. Spans are taken from an explicit
 * stack, and the farthest point of each span is flagged as kept if it lies beyond the tolerance.
 * The flagged points are then copied in their original order.
 */
#include "platform/ui/PolylineSimplify.h"

#include <cmath>
#include <utility>
#include <vector>

namespace PolylineSimplify {

namespace {

// Squared distance from p to the segment a-b.
double squaredDistance(const MKMapPoint& p, const MKMapPoint& a, const MKMapPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is the projection of p onto the segment, clamped to 0..1. A zero-length segment gives the
    // distance to a.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

}  // namespace

QList<MKMapPoint> simplify(const QList<MKMapPoint>& points, double tolerance) {
    const qsizetype n = points.size();
    // The negated test also returns the points unchanged for a NaN tolerance.
    if (n < 3 || !(tolerance > 0)) return points;
    // Squared distances are compared with a squared limit, so no square root is needed.
    const double limit = tolerance * tolerance;
    std::vector<char> keep(static_cast<size_t>(n), 0);
    keep.front() = keep.back() = 1;
    // Spans still to look at, on a stack of their own: a long course never deepens the call stack.
    std::vector<std::pair<qsizetype, qsizetype>> spans{{0, n - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        double farthest = 0;
        qsizetype at = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const double d = squaredDistance(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        // at stays -1 for a span with no interior points. For (0,0), (1,1), (2,0), the middle
        // point's distance is 1: tolerance 0.5 keeps it and tolerance 2 drops it.
        if (at < 0 || farthest <= limit) continue;
        keep[static_cast<size_t>(at)] = 1;
        spans.emplace_back(first, at);
        spans.emplace_back(at, last);
    }
    QList<MKMapPoint> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        if (keep[static_cast<size_t>(i)]) out.append(points[i]);
    return out;
}

}  // namespace PolylineSimplify
