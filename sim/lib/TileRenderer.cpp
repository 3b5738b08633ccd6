/*
 * Paints the simulator's map tiles. Each tile is drawn on a canvas with a margin, in this order:
 * city discs, the street grid clipped to each disc, water, street names, then bus stops. The
 * canvas is then cut to the tile. Positions go through MapGeometry map points, scaled from zoom 20
 * down to the tile's zoom, so world pixels grow right and down.
 */
#include "sim/lib/TileRenderer.h"

#include "platform/MapGeometry.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace sim {
namespace {
constexpr int kMargin = 128;   // pixels drawn around the tile, so labels cross tile borders whole
const QColor kLand(0xF5, 0xF3, 0xEE);
const QColor kCityLand(0xEF, 0xEC, 0xE5);
const QColor kRoad(0xFF, 0xFF, 0xFF);
const QColor kRoadEdge(0xD8, 0xD3, 0xC8);
const QColor kMajorRoad(0xFC, 0xE3, 0xA8);
const QColor kMajorEdge(0xE2, 0xBE, 0x76);
const QColor kWater(0xAA, 0xD3, 0xF0);
const QColor kWaterEdge(0x8C, 0xBE, 0xE3);
const QColor kLabel(0x55, 0x52, 0x4C);
const QColor kStop(0x2E, 0x7C, 0xF6);

// World pixels at zoom z of a position.
QPointF worldPixel(double lat, double lng, int z) {
    const MKMapPoint p = MapGeometry::MKMapPointForCoordinate(lat, lng);
    // Each zoom step halves the scale; z = 18 gives s = 0.25.
    const double s = std::exp2(z - 20);
    return {p.x * s, p.y * s};
}

// The position at world pixels of zoom z.
std::pair<double, double> coordinateAt(const QPointF& px, int z) {
    const double s = std::exp2(20 - z);
    double lat = 0, lng = 0;
    MapGeometry::coordinateForMapPoint(MKMapPoint{px.x() * s, px.y() * s}, &lat, &lng);
    return {lat, lng};
}

QString nameAt(const QStringList& names, long index) {
    if (names.isEmpty()) return {};
    const long n = names.size();
    // The double modulo makes negative indices wrap too; -1 with 5 names gives ((-1 % 5) + 5) % 5
    // = 4.
    return names.at(static_cast<int>(((index % n) + n) % n));
}

double kmBetween(double lat1, double lng1, double lat2, double lng2) {
    return MapPlaces::metresBetween(lat1, lng1, lat2, lng2) / 1000.0;
}
}  // namespace

bool TileRenderer::isValid(int z, int x, int y) {
    if (z < kMinZoom || z > kMaxZoom) return false;
    // Zoom z has 2^z tiles along each axis.
    const int n = 1 << z;
    return x >= 0 && x < n && y >= 0 && y < n;
}

std::pair<int, int> TileRenderer::tileFor(double lat, double lng, int z) {
    const QPointF p = worldPixel(lat, lng, z);
    // floor, unlike a plain cast, sends negative pixels to negative tiles instead of tile 0.
    return {static_cast<int>(std::floor(p.x() / kTileSize)), static_cast<int>(std::floor(p.y() / kTileSize))};
}

bool TileRenderer::touchesCity(int z, int x, int y) const {
    // Y grows southward, so the top-left corner gives north and west and the bottom-right gives
    // south and east.
    const auto [north, west] = coordinateAt(QPointF(x * kTileSize, y * kTileSize), z);
    const auto [south, east] = coordinateAt(QPointF((x + 1) * kTileSize, (y + 1) * kTileSize), z);
    for (const MapPlaces::City& city : m_places.cities()) {
        // Clamping the city centre into the tile's box gives the tile's nearest point to it; if
        // that point is within the radius, the tile touches the city.
        const double lat = std::clamp(city.lat, south, north), lng = std::clamp(city.lng, west, east);
        if (kmBetween(lat, lng, city.lat, city.lng) <= city.radiusKm) return true;
    }
    return false;
}

QImage TileRenderer::render(int z, int x, int y) const {
    QImage canvas(kTileSize + 2 * kMargin, kTileSize + 2 * kMargin, QImage::Format_RGB32);
    canvas.fill(kLand);
    // An invalid tile is plain land.
    if (!isValid(z, x, y)) return canvas.copy(kMargin, kMargin, kTileSize, kTileSize);
    const QPointF origin(x * kTileSize - kMargin, y * kTileSize - kMargin);   // world pixel at the canvas corner
    const auto [north, west] = coordinateAt(origin, z);
    const auto [south, east] = coordinateAt(origin + QPointF(canvas.width(), canvas.height()), z);
    auto toCanvas = [&](double lat, double lng) { return worldPixel(lat, lng, z) - origin; };

    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);

    for (const MapPlaces::City& city : m_places.cities()) {
        // The city's reach, as a disc of built-up land.
        const double reachLat = city.radiusKm / 111.32;
        const double reachLng = reachLat / std::max(0.1, std::cos(city.lat * M_PI / 180));
        // Cities whose bounding box misses the canvas, margin included, are skipped.
        if (city.lat - reachLat > north || city.lat + reachLat < south || city.lng - reachLng > east ||
            city.lng + reachLng < west)
            continue;
        const QPointF c = toCanvas(city.lat, city.lng);
        const double rx = (toCanvas(city.lat, city.lng + reachLng) - c).x();
        // The radii come from projecting points one reach east and one reach south, so the disc
        // follows the projection.
        const double ry = (toCanvas(city.lat - reachLat, city.lng) - c).y();
        QPainterPath reach;
        reach.addEllipse(c, rx, ry);
        p.fillPath(reach, kCityLand);
        p.save();
        // The clip keeps streets, water and names inside the disc until the matching restore
        // below.
        p.setClipPath(reach);

        // Streets every `spacing` degrees; every fourth one a main road. At low zoom only as
        // many as stay apart.
        const double s = city.grid.spacing;
        const double pixelsApart = std::abs((toCanvas(city.lat + s, city.lng) - c).y());
        // The grid is drawn only when main roads, every fourth street, fall at least 10 px apart.
        // Minor streets join at 24 px. For example, 5 px gives 20 ≥ 10 with step 4, so only main
        // roads are drawn.
        if (pixelsApart * 4 >= 10) {
            const int step = pixelsApart >= 24 ? 1 : 4;
            const double minorWidth = std::clamp(pixelsApart / 12, 1.0, 9.0);
            // All edges, 1.5 px wider, go down before any fill, so the fill leaves thin outlines
            // and crossings show no edge lines.
            for (int pass = 0; pass < 2; ++pass) {   // edges first, then the road colour
                for (int major = 0; major < 2; ++major) {
                    const bool isMajor = major == 1;
                    const double width = isMajor ? minorWidth * 1.6 + 1 : minorWidth;
                    if (!isMajor && step > 1) continue;
                    p.setPen(QPen(pass == 0 ? (isMajor ? kMajorEdge : kRoadEdge) : (isMajor ? kMajorRoad : kRoad),
                                  pass == 0 ? width + 1.5 : width, Qt::SolidLine, Qt::FlatCap));
                    // i * s walks the grid lines inside the canvas, starting from the first
                    // multiple of s north of south; a multiple of 4 makes a main road.
                    for (long i = std::lround(std::ceil(south / s)); i * s <= north; ++i) {
                        if ((i % 4 == 0) != isMajor) continue;
                        const double py = toCanvas(i * s, west).y();
                        p.drawLine(QPointF(0, py), QPointF(canvas.width(), py));
                    }
                    for (long i = std::lround(std::ceil(west / s)); i * s <= east; ++i) {
                        if ((i % 4 == 0) != isMajor) continue;
                        const double px = toCanvas(north, i * s).x();
                        p.drawLine(QPointF(px, 0), QPointF(px, canvas.height()));
                    }
                }
            }
        }

        for (const auto& outline : city.water) {
            QPolygonF polygon;
            for (const auto& [lat, lng] : outline) polygon << toCanvas(lat, lng);
            p.setPen(QPen(kWaterEdge, 1));
            p.setBrush(kWater);
            p.drawPolygon(polygon);
        }

        // Street names along the streets, once per block, from zoom 16.
        if (z >= 16 && pixelsApart >= 60) {
            p.setPen(kLabel);
            for (long i = std::lround(std::ceil(south / s)); i * s <= north; ++i) {
                const QString name = nameAt(city.grid.eastWest, i);
                const double py = toCanvas(i * s, west).y();
                // The start is floored, so a block that crosses the west edge also gets its name;
                // blocks narrower than the text plus 16 px get none.
                for (long j = std::lround(std::floor(west / s)); j * s <= east; ++j) {
                    const double px0 = toCanvas(north, j * s).x(), px1 = toCanvas(north, (j + 1) * s).x();
                    const double w = metrics.horizontalAdvance(name);
                    if (px1 - px0 < w + 16) continue;
                    p.drawText(QPointF((px0 + px1 - w) / 2, py + metrics.ascent() / 2 - 1), name);
                }
            }
            for (long j = std::lround(std::ceil(west / s)); j * s <= east; ++j) {
                const QString name = nameAt(city.grid.northSouth, j);
                const double px = toCanvas(north, j * s).x();
                for (long i = std::lround(std::floor(south / s)); i * s <= north; ++i) {
                    const double py0 = toCanvas((i + 1) * s, west).y(), py1 = toCanvas(i * s, west).y();
                    const double w = metrics.horizontalAdvance(name);
                    if (py1 - py0 < w + 16) continue;
                    p.save();
                    p.translate(px, (py0 + py1) / 2);
                    // North-south names are turned a quarter turn and centred on their block.
                    p.rotate(90);
                    p.drawText(QPointF(-w / 2, metrics.ascent() / 2 - 1), name);
                    p.restore();
                }
            }
        }
        p.restore();
    }

    // Bus stops: a dot from zoom 14, the name from zoom 16.
    if (z >= 14) {
        // Stops are the places whose name ends in this suffix; the label drops the suffix.
        const QString suffix = QStringLiteral("(公交站)");
        for (const Place& place : m_places.places()) {
            if (!place.name.endsWith(suffix)) continue;
            // Only stops inside the canvas, margin included, are drawn.
            if (place.lat > north || place.lat < south || place.lng < west || place.lng > east) continue;
            const QPointF at = toCanvas(place.lat, place.lng);
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(kStop);
            p.drawEllipse(at, 3.5, 3.5);
            if (z >= 16) {
                p.setPen(kStop);
                p.drawText(at + QPointF(6, 4), place.name.chopped(suffix.size()));
            }
        }
    }
    p.end();
    // Dropping the margin lets a label that crosses a tile border appear whole on both
    // neighbouring tiles.
    return canvas.copy(kMargin, kMargin, kTileSize, kTileSize);
}

QByteArray TileRenderer::renderPng(int z, int x, int y) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // If the PNG encoding fails, the returned bytes stay empty.
    render(z, x, y).save(&buffer, "PNG");
    return bytes;
}

}  // namespace sim
