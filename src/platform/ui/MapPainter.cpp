/*
 * Paints a map view in layers: a background grid at a rounded metre spacing, map tiles, overlay
 * lines, markers, then notes (grid size, scale bar, compass). It reads the view's viewport, its
 * overlays with their per-overlay states, and its annotations, views and user location directly,
 * and it resets and sets the view's tile, overlay and annotation counts on each frame. Across
 * frames it keeps tiles prescaled to whole pixels while the zoom holds still, and it keeps in each
 * overlay's state a stroke brush composed from the texture and the colour. paint is the entry
 * point and fixes the layer order.
 */
#include "platform/ui/MapPainter.h"

#include "platform/ui/MKAnnotation.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKOverlay.h"
#include "platform/ui/MKOverlayRenderer.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MapTileLayer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Colours of the background, its grid lines and the note text.
const QColor kBackground(0xF3, 0xF1, 0xEC);
const QColor kGridLine(0xE2, 0xDE, 0xD5);
const QColor kNoteText(0x8A, 0x86, 0x7E);
constexpr double kCullMargin = 64;       // markers reaching into the view from outside still draw
// The smallest grid spacing on screen, in pixels; niceMetres rounds the matching length in metres
// up, so grid lines are never closer than this.
constexpr double kGridMinPixels = 90;

// The end `to` of the segment from `from`, moved back along it to where it leaves the rect
// (unchanged when it lies inside or the segment misses the rect).
QPointF clippedEnd(const QPointF& from, const QPointF& to, const QRectF& rect) {
    if (rect.contains(to)) return to;
    // t0 and t1 bound the part of the segment that lies inside rect, as fractions from `from` (0)
    // to `to` (1); each edge narrows them, and the end is finally put at t1.
    double t0 = 0, t1 = 1;
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    // p is the segment's rate toward an edge and q is from's distance inside that edge. When p is
    // zero the segment runs parallel to the edge and misses it only if q is negative. Otherwise r
    // is where the segment crosses the edge: it raises t0 on the way in and lowers t1 on the way
    // out, and a range that empties means a miss.
    const auto cut = [&t0, &t1](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!cut(-dx, from.x() - rect.left()) || !cut(dx, rect.right() - from.x()) || !cut(-dy, from.y() - rect.top()) ||
        !cut(dy, rect.bottom() - from.y()))
        return to;
    // Example: from (0,0), to (20,0) and a rect reaching to x 10 give t1 = 10/20 = 0.5 at the
    // right edge, so the end moves to (10,0).
    return {from.x() + t1 * dx, from.y() + t1 * dy};
}

QString metresText(double metres) {
    // From 1000 metres up the text is in kilometres with three significant digits (12345 gives
    // 12.3); below that the metres are cut to a whole number.
    if (metres >= 1000) return QStringLiteral("%1 公里").arg(metres / 1000, 0, 'g', 3);
    return QStringLiteral("%1 米").arg(static_cast<int>(metres));
}

// The first "nice" length of at least minimum metres.
double niceMetres(double minimum) {
    // Tries 1, 2, 5, 10, 20, 50 and so on up to 5e7; a minimum of 130 gives 200. A minimum above
    // 5e7 falls through to 1e7.
    static constexpr std::array<double, 3> kMantissas{1, 2, 5};
    for (double decade = 1; decade <= 1e7; decade *= 10)
        for (double m : kMantissas)
            if (m * decade >= minimum) return m * decade;
    return 1e7;
}
}  // namespace

// Each layer draws over the one before. Antialiasing goes on only after the tiles, so it applies
// to overlays, markers and notes but not to the grid or the tiles.
void MapPainter::paint(QPainter& p, const QRect& dirty) {
    paintBackground(p, dirty);
    paintTiles(p);
    p.setRenderHint(QPainter::Antialiasing);
    paintOverlays(p);
    paintAnnotations(p, dirty);
    paintNotes(p);
}

// The dirty part is filled first, and the grid is skipped unless the scale is a positive finite
// number. Example: at 1.5 metres per pixel the spacing is niceMetres(135) = 200 metres, which is
// 133.3 pixels.
void MapPainter::paintBackground(QPainter& p, const QRect& dirty) const {
    p.fillRect(dirty, kBackground);
    const double mpp = m_map.m_viewport.metresPerPixel();
    if (!std::isfinite(mpp) || mpp <= 0) return;
    const double spacing = niceMetres(kGridMinPixels * mpp) / mpp;   // pixels between grid lines
    const QRectF visible = m_map.m_viewport.visibleWorldPixelRect(spacing);
    // The first line snaps down to a whole multiple of the spacing in world pixels, so the lines
    // keep their places on the world as the map pans.
    const QPointF origin(std::floor(visible.left() / spacing) * spacing, std::floor(visible.top() / spacing) * spacing);
    p.save();
    p.setTransform(m_map.m_viewport.worldPixelTransform(origin));
    p.setPen(QPen(kGridLine, 1));
    // Lines run from the snapped origin across the visible rect in world pixels, and the transform
    // maps them to the view.
    const double w = visible.right() - origin.x(), h = visible.bottom() - origin.y();
    for (double x = 0; x <= w; x += spacing) p.drawLine(QPointF(x, 0), QPointF(x, h));
    for (double y = 0; y <= h; y += spacing) p.drawLine(QPointF(0, y), QPointF(w, y));
    p.restore();
}

void MapPainter::paintTiles(QPainter& p) {
    MapTileLayer& layer = MapTileLayer::shared();
    // The count restarts on each frame; with the tile layer inactive, the kept scaled tiles are
    // dropped too.
    m_map.m_stats.tiles = 0;
    if (!layer.isActive()) {
        m_scaledTiles.clear();
        return;
    }
    // Tiles come from the whole zoom nearest to the view's zoom and are stretched by the leftover
    // fraction: at zoom 12.4, tiles of zoom 12 draw about 1.32 tile sizes wide; at 12.6, tiles of
    // zoom 13 draw about 0.76.
    const int tz = std::clamp(static_cast<int>(std::lround(m_map.m_viewport.zoom)), 0, MapTileLayer::kMaxZoom);
    const double tileWorld = MapTileLayer::kTileSize * std::exp2(m_map.m_viewport.zoom - tz);   // world pixels a tile
    const QRectF visible = m_map.m_viewport.visibleWorldPixelRect();
    // n tiles span the world at zoom tz. The visible rect becomes a range of tile indices clamped
    // to 0..n-1, so a view past the world's edge asks for no tile outside it.
    const int n = 1 << tz;
    const int x0 = std::clamp(static_cast<int>(std::floor(visible.left() / tileWorld)), 0, n - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor(visible.right() / tileWorld)), 0, n - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(visible.top() / tileWorld)), 0, n - 1);
    const int y1 = std::clamp(static_cast<int>(std::floor(visible.bottom() / tileWorld)), 0, n - 1);
    p.save();
    // The transform's origin is the top-left of the first tile in the range, and each target rect
    // is placed relative to it.
    const QTransform toView = m_map.m_viewport.worldPixelTransform(QPointF(x0 * tileWorld, y0 * tileWorld));
    p.setTransform(toView);
    const bool turned = m_map.m_viewport.rotation != 0;
    // Smooth filtering is on only when tiles draw at a size other than their own, or when the map
    // is turned.
    const bool scaled = std::abs(tileWorld - MapTileLayer::kTileSize) > 0.01 || turned;
    p.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    // An unturned map at a fractional zoom that stays (a second frame at the same zoom: a
    // redraw, a drag) draws each tile scaled once to whole view pixels (neighbours meet without
    // a seam) and kept for the next frames at this zoom: scaling while drawing would filter
    // every pixel again each frame. While the zoom changes (a pinch) tiles scale as they draw.
    const bool prescale = scaled && !turned && m_lastTileZoom == m_map.m_viewport.zoom;
    // Kept so that the next frame can tell whether the zoom held still.
    m_lastTileZoom = m_map.m_viewport.zoom;
    QHash<quint64, ScaledTile> scaledNow;
    // The centre tiles first, so that they are fetched first.
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    QList<QPoint> order;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) order.append(QPoint(x, y));
    std::sort(order.begin(), order.end(), [cx, cy](const QPoint& a, const QPoint& b) {
        return std::hypot(a.x() - cx, a.y() - cy) > std::hypot(b.x() - cx, b.y() - cy);
    });
    for (const QPoint& t : std::as_const(order)) {
        // A hair larger than the tile, so that no seam shows between scaled tiles.
        const QRectF target((t.x() - x0) * tileWorld, (t.y() - y0) * tileWorld, tileWorld + 0.5, tileWorld + 0.5);
        // A null image means the tile's image is not there yet; prescaled and plain drawing both
        // need an image, so otherwise a coarser tile stands in.
        const QImage image = layer.tile({tz, t.x(), t.y()});
        if (!image.isNull() && prescale) {
            // The tile's exact view rect is rounded edge by edge, so a tile's right edge and its
            // neighbour's left edge round to the same pixel. QRect's bottom-right is inclusive,
            // hence the minus one. Example: an exact left of 10.4 and right of 138.6 give pixels
            // 10 to 138, 129 wide.
            const QRectF exact = toView.mapRect(QRectF(target.topLeft(), QSizeF(tileWorld, tileWorld)));
            const QRect drawn(QPoint(static_cast<int>(std::lround(exact.left())), static_cast<int>(std::lround(exact.top()))),
                              QPoint(static_cast<int>(std::lround(exact.right())) - 1,
                                     static_cast<int>(std::lround(exact.bottom())) - 1));
            // A tile that rounds to no pixels is neither drawn, counted nor kept.
            if (drawn.isEmpty()) continue;
            // tz, x and y packed into one key: tz from bit 58, x from bit 29, y in the low bits.
            const quint64 key =
                (static_cast<quint64>(tz) << 58) | (static_cast<quint64>(t.x()) << 29) | static_cast<quint64>(t.y());
            auto it = m_scaledTiles.constFind(key);
            ScaledTile tile;
            // The kept image is reused only if it was scaled from the same source image (same
            // cacheKey) to the same size; otherwise the tile is scaled anew.
            if (it != m_scaledTiles.constEnd() && it->sourceKey == image.cacheKey() && it->image.size() == drawn.size())
                tile = *it;
            else
                tile = {image.cacheKey(), image.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
            // Drawn in plain view pixels with no transform, so the image is not filtered again;
            // the tile transform is then put back for the next tile.
            p.resetTransform();
            p.drawImage(drawn.topLeft(), tile.image);
            p.setTransform(toView);
            scaledNow.insert(key, std::move(tile));
            ++m_map.m_stats.tiles;
            continue;
        }
        if (!image.isNull()) {
            // Without prescaling, the tile draws through the transform and is scaled while drawing
            // when needed.
            p.drawImage(target, image);
            ++m_map.m_stats.tiles;
            continue;
        }
        // Meanwhile a part of a coarser tile in memory, enlarged.
        for (int dz = 1; dz <= 4 && tz - dz >= 0; ++dz) {
            // Up to four coarser levels are tried, nearest first, and the first parent found is
            // used.
            const QImage parent = layer.cachedTile({tz - dz, t.x() >> dz, t.y() >> dz});
            if (parent.isNull()) continue;
            // A tile dz levels up covers 2^dz by 2^dz tiles, and part is the width of one of them
            // in the parent's pixels. x minus its rounded-down multiple picks the column. Example:
            // dz 1 and x 5 give parent x 2, and the source starts at part, the right half.
            const double part = static_cast<double>(parent.width()) / (1 << dz);
            const QRectF source((t.x() - ((t.x() >> dz) << dz)) * part, (t.y() - ((t.y() >> dz) << dz)) * part, part,
                                part);
            // That part of the parent is stretched over the whole target of the tile.
            p.drawImage(target, parent, source);
            break;
        }
    }
    m_scaledTiles = std::move(scaledNow);   // only this frame's tiles are kept
    p.restore();
}

void MapPainter::paintOverlays(QPainter& p) {
    m_map.m_stats.overlays = 0;
    const QRectF visible = m_map.m_viewport.visibleWorldPixelRect();
    // Overlays without a state entry are skipped; a state projected at another zoom is projected
    // again before drawing.
    for (const auto& overlay : m_map.m_overlays) {
        auto it = m_map.m_overlayStates.find(overlay.get());
        if (it == m_map.m_overlayStates.end()) continue;
        MKMapView::OverlayState& state = *it;
        if (state.zoom != m_map.m_viewport.zoom) m_map.project(overlay.get(), state);
        if (state.pixels.isEmpty()) continue;
        // With no renderer, or one that is not a polyline renderer, the line draws 4 pixels wide
        // in the default blue.
        const auto* renderer = dynamic_cast<const MKPolylineRenderer*>(state.renderer.get());
        const double width = renderer ? renderer->lineWidth : 4.0;
        // An overlay whose pixel bounds, grown by its width, miss the visible rect is neither
        // drawn nor counted.
        if (!state.pixelBounds.adjusted(-width, -width, width, width).intersects(visible)) continue;
        p.setTransform(m_map.m_viewport.worldPixelTransform(state.origin));
        const QColor color = renderer ? renderer->strokeColor : QColor(0x2E, 0x7C, 0xF6);
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // A texture replaces the colour as the pen's brush; a dashed pen takes the whole-polyline
        // path below.
        if (renderer && !renderer->strokeTexture().isNull()) pen.setBrush(strokeBrush(state, *renderer));
        if (renderer && renderer->lineDash) pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A single point draws as a dot as wide as the pen.
        if (state.pixels.size() == 1) {
            p.drawPoint(state.pixels.first());
        } else if (pen.style() != Qt::SolidLine) {
            p.drawPolyline(state.pixels);   // whole, so that the dashes keep their places
        } else {
            // Only the stretches that reach into the view are stroked (a long line at a close
            // zoom is mostly outside it), their ends cut back to the edge of the view grown by
            // the line's width, so a cap or a cut never shows.
            const QRectF near = visible.translated(-state.origin).adjusted(-width, -width, width, width);
            const QPointF* pts = state.pixels.constData();
            const qsizetype count = state.pixels.size();
            // stroke copies points first..last into the reused buffer and cuts each end back along
            // its neighbouring segment to near. Every stretch has at least two points, since it
            // starts at a segment that reaches in and ends at or after that segment's far point.
            const auto stroke = [&](qsizetype first, qsizetype last) {
                m_stretch.assign(pts + first, pts + last + 1);
                m_stretch.front() = clippedEnd(m_stretch[1], m_stretch.front(), near);
                m_stretch.back() = clippedEnd(m_stretch[m_stretch.size() - 2], m_stretch.back(), near);
                p.drawPolyline(m_stretch.data(), static_cast<int>(m_stretch.size()));
            };
            qsizetype start = -1;
            for (qsizetype i = 0; i + 1 < count; ++i) {
                const QPointF& a = pts[i];
                const QPointF& b = pts[i + 1];
                // A segment counts as in when its bounding box meets near. This test can let in a
                // segment that passes by a corner, and clippedEnd then leaves that end as it is.
                const bool in = std::max(a.x(), b.x()) >= near.left() && std::min(a.x(), b.x()) <= near.right() &&
                                std::max(a.y(), b.y()) >= near.top() && std::min(a.y(), b.y()) <= near.bottom();
                if (in && start < 0) start = i;
                // The first segment that is out ends the stretch at point i, the last point of the
                // run.
                if (!in && start >= 0) {
                    stroke(start, i);
                    start = -1;
                }
            }
            // A stretch that runs to the end of the line is stroked after the loop.
            if (start >= 0) stroke(start, count - 1);
        }
        ++m_map.m_stats.overlays;
    }
    // Overlays drew under their own transforms; the reset leaves the markers in view pixels.
    p.resetTransform();
}

// The texture over the line's colour in one picture: one stroke shows what the colour stroked
// under the texture showed.
const QBrush& MapPainter::strokeBrush(MKMapView::OverlayState& state, const MKPolylineRenderer& renderer) {
    const QPixmap& texture = renderer.strokeTexture();
    // The brush is built once per texture and colour, and rebuilt when the texture's cacheKey or
    // the colour's rgba differs from the ones stored with it.
    if (state.strokeBrush.style() == Qt::TexturePattern && state.strokeBrushKey == texture.cacheKey() &&
        state.strokeBrushColor == renderer.strokeColor.rgba())
        return state.strokeBrush;
    state.strokeBrushKey = texture.cacheKey();
    state.strokeBrushColor = renderer.strokeColor.rgba();
    // An opaque texture hides the colour wholly: it is the brush as it is.
    const QImage pixels = texture.toImage().convertToFormat(QImage::Format_ARGB32);
    bool opaque = true;
    // Every pixel is read until the first one that is not fully opaque.
    for (int y = 0; y < pixels.height() && opaque; ++y)
        for (int x = 0; x < pixels.width() && opaque; ++x) opaque = qAlpha(pixels.pixel(x, y)) == 255;
    if (opaque) {
        state.strokeBrush = QBrush(texture);
        return state.strokeBrush;
    }
    // Otherwise the colour fills a picture of the texture's size and pixel ratio and the texture
    // is drawn over it, so the see-through parts of the texture show the colour.
    QPixmap composed(texture.size());
    composed.setDevicePixelRatio(texture.devicePixelRatio());
    composed.fill(renderer.strokeColor);
    {
        // The painter ends with the inner scope, before the pixmap becomes the brush.
        QPainter painter(&composed);
        painter.drawPixmap(0, 0, texture);
    }
    state.strokeBrush = QBrush(composed);
    return state.strokeBrush;
}

void MapPainter::paintMarker(QPainter& p, const MKAnnotationView* view, const QPointF& point, bool userMark) const {
    // A view without an image draws a built-in mark: the user's position as a blue dot ringed in
    // white, any other annotation as a pin in its pinColor.
    const QRectF r = m_map.markerRect(view, point);
    if (view->image().isNull()) {
        if (userMark) {
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(QColor(0x2E, 0x7C, 0xF6));
            p.drawEllipse(r);
            // The heading wedge shows when the view is turned, or when a heading with a
            // trueHeading of zero or more is known. The view's rotation is in radians and is
            // turned into degrees for the painter.
            if (view->rotation() != 0 || (m_map.m_userLocation.heading && m_map.m_userLocation.heading->trueHeading >= 0)) {
                p.save();
                p.translate(r.center());
                p.rotate(view->rotation() * 180.0 / std::numbers::pi);
                QPainterPath wedge;
                // The wedge's tip sits a full marker height above the dot's centre, its base just
                // above the dot's top edge, and it turns with the painter.
                wedge.moveTo(0, -r.height());
                wedge.lineTo(-5, -r.height() / 2 - 1);
                wedge.lineTo(5, -r.height() / 2 - 1);
                wedge.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x2E, 0x7C, 0xF6));
                p.drawPath(wedge);
                p.restore();
            }
            return;
        }
        // The pin is a circle as wide as the marker at its top, plus a triangle down to the
        // marker's bottom, joined into one outline; a white dot a fifth of the width marks the
        // circle's centre.
        const double cx = r.center().x(), w = r.width();
        QPainterPath pin;
        pin.addEllipse(QPointF(cx, r.top() + w / 2), w / 2, w / 2);
        QPainterPath tip;
        tip.moveTo(cx - w / 2 + 2, r.top() + w / 2 + 3);
        tip.lineTo(cx, r.bottom());
        tip.lineTo(cx + w / 2 - 2, r.top() + w / 2 + 3);
        tip.closeSubpath();
        p.setPen(QPen(view->pinColor.darker(130), 1));
        p.setBrush(view->pinColor);
        p.drawPath(pin.united(tip));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(cx, r.top() + w / 2), w / 5, w / 5);
        return;
    }
    // An image turns about the marker's centre; view->rotation is in radians.
    if (view->rotation() != 0) {
        p.save();
        p.translate(r.center());
        p.rotate(view->rotation() * 180.0 / std::numbers::pi);
        p.drawPixmap(QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height()), view->image(),
                     QRectF(view->image().rect()));
        p.restore();
    } else {
        p.drawPixmap(r, view->image(), QRectF(view->image().rect()));
    }
}

void MapPainter::paintAnnotations(QPainter& p, const QRect& dirty) {
    m_map.m_stats.annotations = 0;
    // Markers are culled by their anchor point only, against the dirty rect grown by kCullMargin;
    // a marker with no view, or no point for its coordinate, is skipped.
    const QRectF area = QRectF(dirty).adjusted(-kCullMargin, -kCullMargin, kCullMargin, kCullMargin);
    const auto draw = [&](const std::shared_ptr<MKAnnotation>& a) {
        const MKAnnotationView* view = m_map.m_views.value(a.get());
        if (!view) return;
        const auto point = m_map.m_viewport.pointForCoordinate(a->coordinate);
        if (!point || !area.contains(*point)) return;
        paintMarker(p, view, *point, false);
        ++m_map.m_stats.annotations;
    };
    // The selected annotation draws after the others so that it lies over them, and the user's
    // mark draws after it, over all.
    for (const auto& a : m_map.m_annotations)
        if (a != m_map.m_selected) draw(a);
    if (m_map.m_selected) draw(m_map.m_selected);
    if (m_map.showsUserLocation && m_map.m_userLocation.location) {
        const auto point = m_map.m_viewport.pointForCoordinate(*m_map.m_userLocation.location);
        if (point && area.contains(*point)) paintMarker(p, m_map.m_userLocationView, *point, true);
    }
}

void MapPainter::paintNotes(QPainter& p) const {
    // Notes use 10-pixel text; the grid label and the scale bar need a positive, finite scale.
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    const double mpp = m_map.m_viewport.metresPerPixel();
    if (std::isfinite(mpp) && mpp > 0) {
        p.setPen(kNoteText);
        // The label gives the background grid's spacing, from the same niceMetres(kGridMinPixels *
        // mpp), right-aligned at the bottom.
        const QString grid = QStringLiteral("网格 %1").arg(metresText(niceMetres(kGridMinPixels * mpp)));
        p.drawText(QRectF(0, m_map.height() - 16, m_map.width() - 6, 14), Qt::AlignRight | Qt::AlignVCenter, grid);
        if (m_map.showsScale) {
            // The scale bar takes the nice length of at least 60 pixels: at 3 metres per pixel
            // niceMetres(180) is 200 metres, drawn 66.7 pixels long with a tick at each end.
            const double metres = niceMetres(60 * mpp);
            const double length = metres / mpp;
            const QPointF base(10, m_map.height() - 10);
            p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
            p.drawLine(base, base + QPointF(length, 0));
            p.drawLine(base, base - QPointF(0, 4));
            p.drawLine(base + QPointF(length, 0), base + QPointF(length, -4));
            p.drawText(QRectF(base.x(), base.y() - 18, length + 40, 12), Qt::AlignLeft, metresText(metres));
        }
    }
    // The compass shows only on a turned map; the viewport's rotation goes straight to the
    // painter, which takes degrees.
    if (m_map.showsCompass && m_map.m_viewport.rotation != 0) {
        // Below the traffic legend while it shows.
        const QPointF c(22, m_map.m_showTraffic ? m_map.m_trafficLegend->geometry().bottom() + 18 : 22);
        p.save();
        p.translate(c);
        p.rotate(m_map.m_viewport.rotation);
        p.setPen(QPen(QColor(0x66, 0x66, 0x66), 1));
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(QPointF(0, 0), 13, 13);
        QPainterPath needle;
        needle.moveTo(0, -10);
        needle.lineTo(-4, 0);
        needle.lineTo(4, 0);
        needle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0x2A, 0x2A));
        p.drawPath(needle);
        p.restore();
    }
}
