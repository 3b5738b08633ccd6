#pragma once
// What a map view shows: a Web Mercator centre, a zoom level, a turn and a size in pixels,
// and the conversions between view points, map points and coordinates. Plain value.
//
// At zoom level z the world is 256 * 2^z pixels wide, so one map point (MapGeometry, the
// world at zoom 20) is 2^(z - 20) pixels. The map is turned `rotation` degrees clockwise
// about the view's centre. View points are in pixels from the view's top-left corner.
#include "platform/CoreLocationTypes.h"
#include "platform/MapGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>

class MapViewport {
public:
    static constexpr double kMinZoom = 3.0;
    static constexpr double kMaxZoom = 20.0;

    MKMapPoint center{MapGeometry::kWorldSize / 2, MapGeometry::kWorldSize / 2};
    double zoom = 15.0;
    double rotation = 0.0;   // degrees clockwise
    QSizeF size;

    // Pixels per map point at this zoom.
    [[nodiscard]] double scale() const;
    // Metres per pixel at the centre's latitude.
    [[nodiscard]] double metresPerPixel() const;

    [[nodiscard]] QPointF pointForMapPoint(const MKMapPoint& p) const;
    [[nodiscard]] MKMapPoint mapPointForPoint(const QPointF& point) const;
    // A coordinate that is not valid gives nullopt.
    [[nodiscard]] std::optional<QPointF> pointForCoordinate(const CLLocationCoordinate2D& c) const;
    [[nodiscard]] CLLocationCoordinate2D coordinateForPoint(const QPointF& point) const;

    // World pixels at this zoom (map point * scale) -> view points: what a painter needs to
    // draw world-pixel geometry. origin is subtracted from the world pixels first (it keeps
    // the numbers a painter sees small).
    [[nodiscard]] QTransform worldPixelTransform(const QPointF& origin = {}) const;
    // The part of the world the view shows, in world pixels at this zoom (the bounding box of
    // the turned view), grown by margin pixels on each side.
    [[nodiscard]] QRectF visibleWorldPixelRect(double margin = 0) const;

    // Moves the centre so that the view point `from` shows what `to` shows now
    // (a finger dragged from `from` to `to`).
    void panBy(const QPointF& delta);
    // Zooms by delta levels (clamped) keeping what the view point `anchor` shows in place.
    void zoomBy(double delta, const QPointF& anchor);
    // Turns by delta degrees about the view point `anchor`.
    void rotateBy(double delta, const QPointF& anchor);
    // Centre and zoom that show the map rect (in map points) inside the view less the
    // padding on every side; the zoom is kept within [kMinZoom, maxZoom].
    void fitMapRect(const QRectF& mapRect, double padding, double maxZoom = kMaxZoom);

    [[nodiscard]] static double clampZoom(double z);
};
