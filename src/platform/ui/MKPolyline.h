#pragma once
// A line over the map through coordinates (map coordinates), with a title screens tell their
// lines apart by. Points that are not valid coordinates are left out. Shared between the
// screen and the map view; not changed once made.
#include "platform/CoreLocationTypes.h"
#include "platform/MapGeometry.h"
#include "platform/ui/MKOverlay.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

class MKPolyline : public MKOverlay {
public:
    [[nodiscard]] static std::shared_ptr<MKPolyline> polylineWithCoordinates(const QList<CLLocationCoordinate2D>& coordinates,
                                                                           const QString& title = {});

    QString title;
    [[nodiscard]] const QList<CLLocationCoordinate2D>& coordinates() const { return m_coordinates; }
    [[nodiscard]] const QList<MKMapPoint>& points() const { return m_points; }
    [[nodiscard]] int pointCount() const { return static_cast<int>(m_points.size()); }
    // Bounding box in map points (empty for no points).
    [[nodiscard]] QRectF boundingMapRect() const { return m_bounds; }

private:
    QList<CLLocationCoordinate2D> m_coordinates;
    QList<MKMapPoint> m_points;
    QRectF m_bounds;
};
