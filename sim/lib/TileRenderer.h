#pragma once
// Draws the simulated map's raster tiles: 256-pixel Web Mercator tiles (XYZ) in map
// coordinates, from the cities' street grids and water (MapPlaces), with street names from
// zoom 16 and the bus stops' names from zoom 16. Needs a Qt GUI application (fonts).
// A tile is drawn with a margin and cut out, so labels run on across tile borders.
#include "sim/lib/MapPlaces.h"

#include <QByteArray>
#include <QImage>

namespace sim {

class TileRenderer {
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMinZoom = 3;
    static constexpr int kMaxZoom = 19;

    explicit TileRenderer(const MapPlaces& places) : m_places(places) {}

    // Whether (z, x, y) names a tile of the world at a zoom this renderer draws.
    [[nodiscard]] static bool isValid(int z, int x, int y);
    [[nodiscard]] QImage render(int z, int x, int y) const;
    [[nodiscard]] QByteArray renderPng(int z, int x, int y) const;
    // Whether the tile shows any street or water of a city (else it is the plain background).
    [[nodiscard]] bool touchesCity(int z, int x, int y) const;

    // The tile that holds a position at a zoom.
    [[nodiscard]] static std::pair<int, int> tileFor(double lat, double lng, int z);

private:
    const MapPlaces& m_places;
};

}  // namespace sim
