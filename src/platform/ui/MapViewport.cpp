/*
 * Maps between map points, view pixels and coordinates for a view with a centre, zoom, rotation
 * and size. scale() ties zoom to pixels per map unit, turned() applies the rotation, and
 * pointForMapPoint and mapPointForPoint are exact inverses that the pan, zoom and rotate steps use
 * to keep an anchor point in place.
 */
#include "platform/ui/MapViewport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kRad = std::numbers::pi / 180.0;

// Rotates v by degrees; with y pointing down, 90 turns (1, 0) into about (0, 1), clockwise on
// screen.
QPointF turned(const QPointF& v, double degrees) {
    const double c = std::cos(degrees * kRad), s = std::sin(degrees * kRad);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}
}  // namespace

// NaN or infinity becomes kMinZoom, so one bad input cannot poison the viewport.
double MapViewport::clampZoom(double z) { return std::isfinite(z) ? std::clamp(z, kMinZoom, kMaxZoom) : kMinZoom; }

// One pixel per map unit at zoom 20, halving per level: zoom 18 gives 0.25.
double MapViewport::scale() const { return std::exp2(zoom - 20.0); }

double MapViewport::metresPerPixel() const {
    double lat = 0, lng = 0;
    MapGeometry::coordinateForMapPoint(center, &lat, &lng);
    const double worldPixels = MapGeometry::kWorldSize * scale();
    // The circumference of the circle of latitude at the centre divided by the world's width in
    // pixels at this zoom.
    return 2 * std::numbers::pi * MapGeometry::kEarthRadius * std::cos(lat * kRad) / worldPixels;
}

QPointF MapViewport::pointForMapPoint(const MKMapPoint& p) const {
    const double s = scale();
    const QPointF v = turned(QPointF((p.x - center.x) * s, (p.y - center.y) * s), rotation);
    return v + QPointF(size.width() / 2, size.height() / 2);
}

MKMapPoint MapViewport::mapPointForPoint(const QPointF& point) const {
    const double s = scale();
    const QPointF v = turned(point - QPointF(size.width() / 2, size.height() / 2), -rotation);
    return {center.x + v.x() / s, center.y + v.y() / s};
}

std::optional<QPointF> MapViewport::pointForCoordinate(const CLLocationCoordinate2D& c) const {
    if (!CLLocationCoordinate2DIsValid(c)) return std::nullopt;
    return pointForMapPoint(MapGeometry::MKMapPointForCoordinate(c.latitude, c.longitude));
}

CLLocationCoordinate2D MapViewport::coordinateForPoint(const QPointF& point) const {
    MKMapPoint p = mapPointForPoint(point);
    // Wraps x into the world: −10 becomes kWorldSize − 10; y is clamped, not wrapped.
    p.x = std::fmod(std::fmod(p.x, MapGeometry::kWorldSize) + MapGeometry::kWorldSize, MapGeometry::kWorldSize);
    p.y = std::clamp(p.y, 0.0, MapGeometry::kWorldSize);
    CLLocationCoordinate2D c;
    MapGeometry::coordinateForMapPoint(p, &c.latitude, &c.longitude);
    return c;
}

QTransform MapViewport::worldPixelTransform(const QPointF& origin) const {
    const double s = scale();
    QTransform t;
    t.translate(size.width() / 2, size.height() / 2);
    t.rotate(rotation);
    // Applied to a world-pixel point in reverse order: shifted by origin minus the scaled centre,
    // rotated, then moved to the view's middle, matching pointForMapPoint.
    t.translate(origin.x() - center.x * s, origin.y() - center.y * s);
    return t;
}

QRectF MapViewport::visibleWorldPixelRect(double margin) const {
    const double s = scale();
    const double w = size.width() / 2 + margin, h = size.height() / 2 + margin;
    // The bounding box of the rotated view: at 45 degrees both halves become (w + h) × 0.707.
    const double c = std::fabs(std::cos(rotation * kRad)), sn = std::fabs(std::sin(rotation * kRad));
    const double halfW = w * c + h * sn, halfH = w * sn + h * c;
    return {center.x * s - halfW, center.y * s - halfH, 2 * halfW, 2 * halfH};
}

void MapViewport::panBy(const QPointF& delta) {
    const double s = scale();
    // The screen delta is turned back into map axes; dragging right moves the centre left.
    const QPointF v = turned(delta, -rotation);
    center.x = std::clamp(center.x - v.x() / s, 0.0, MapGeometry::kWorldSize);
    center.y = std::clamp(center.y - v.y() / s, 0.0, MapGeometry::kWorldSize);
}

void MapViewport::zoomBy(double delta, const QPointF& anchor) {
    if (!std::isfinite(delta)) return;
    // The map point under the anchor is panned back under it after the zoom changes.
    const MKMapPoint fixed = mapPointForPoint(anchor);
    zoom = clampZoom(zoom + delta);
    const QPointF now = pointForMapPoint(fixed);
    panBy(anchor - now);
}

void MapViewport::rotateBy(double delta, const QPointF& anchor) {
    if (!std::isfinite(delta)) return;
    const MKMapPoint fixed = mapPointForPoint(anchor);
    // fmod keeps rotation between −360 and 360, keeping its sign.
    rotation = std::fmod(rotation + delta, 360.0);
    const QPointF now = pointForMapPoint(fixed);
    panBy(anchor - now);
}

void MapViewport::fitMapRect(const QRectF& mapRect, double padding, double maxZoom) {
    if (!mapRect.isValid() && mapRect.size() != QSizeF(0, 0)) return;
    center = {mapRect.center().x(), mapRect.center().y()};
    const double w = std::max(1.0, size.width() - 2 * padding), h = std::max(1.0, size.height() - 2 * padding);
    double z = maxZoom;
    if (mapRect.width() > 0 || mapRect.height() > 0) {
        const double sx = mapRect.width() > 0 ? w / mapRect.width() : INFINITY;
        const double sy = mapRect.height() > 0 ? h / mapRect.height() : INFINITY;
        // The zoom where the tighter axis just fits; an empty axis is infinite so the other
        // decides, and the result is rounded down to quarter steps: 14.6 becomes 14.5.
        z = 20.0 + std::log2(std::min(sx, sy));
    }
    zoom = std::clamp(std::floor(z * 4) / 4, kMinZoom, std::min(maxZoom, kMaxZoom));
}
