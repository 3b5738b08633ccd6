/*
 * Builds a polyline by dropping invalid coordinates and projecting each kept one to a map point,
 * growing the bounding box as it goes.
 */
#include "platform/ui/MKPolyline.h"

#include <algorithm>

std::shared_ptr<MKPolyline> MKPolyline::polylineWithCoordinates(const QList<CLLocationCoordinate2D>& coordinates,
                                                                const QString& title) {
    auto line = std::make_shared<MKPolyline>();
    line->title = title;
    line->m_coordinates.reserve(coordinates.size());
    line->m_points.reserve(coordinates.size());
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const CLLocationCoordinate2D& c : coordinates) {
        if (!CLLocationCoordinate2DIsValid(c)) continue;
        const MKMapPoint p = MapGeometry::MKMapPointForCoordinate(c.latitude, c.longitude);
        // The first kept point seeds the box; invalid points never reach it, so the coordinate and
        // point lists stay the same length.
        if (line->m_points.isEmpty()) {
            minX = maxX = p.x;
            minY = maxY = p.y;
        } else {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        line->m_coordinates.append(c);
        line->m_points.append(p);
    }
    // With no valid points the bounds stay a default, empty QRectF.
    if (!line->m_points.isEmpty()) line->m_bounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    return line;
}
