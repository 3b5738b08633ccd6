#pragma once
// The drawing of a map view: the background graticule, the raster tiles, the polyline overlays
// (only the stretches in view), the markers, the user's position and the notes (grid spacing,
// scale, traffic legend, compass). It keeps what one frame hands to the next: the tiles scaled
// for a zoom that stays. Records what it drew in the map view's paint statistics.
//
// Main thread only. Owned by its map view.
#include "platform/ui/MKMapView.h"

#include <QHash>
#include <QImage>
#include <QPointF>

#include <vector>

class MKAnnotationView;
class MKPolylineRenderer;
class QBrush;
class QPainter;
class QRect;

class MapPainter {
public:
    explicit MapPainter(MKMapView& map) : m_map(map) {}
    MapPainter(const MapPainter&) = delete;
    MapPainter& operator=(const MapPainter&) = delete;

    // Draws the map over the dirty part of the view (the viewport's size is the view's).
    void paint(QPainter& p, const QRect& dirty);

private:
    void paintBackground(QPainter& p, const QRect& dirty) const;
    void paintTiles(QPainter& p);
    void paintOverlays(QPainter& p);
    static const QBrush& strokeBrush(MKMapView::OverlayState& state, const MKPolylineRenderer& renderer);
    void paintAnnotations(QPainter& p, const QRect& dirty);
    void paintMarker(QPainter& p, const MKAnnotationView* view, const QPointF& point, bool userMark) const;
    void paintNotes(QPainter& p) const;

    MKMapView& m_map;

    // The tiles of the last frame at their drawn size (scaled once, not every frame).
    struct ScaledTile {
        qint64 sourceKey = 0;   // the tile image it was scaled from
        QImage image;
    };
    QHash<quint64, ScaledTile> m_scaledTiles;   // by tile (zoom, x, y)
    double m_lastTileZoom = -1;                  // the zoom of the last frame's tiles
    std::vector<QPointF> m_stretch;              // the part of a line being stroked
};
