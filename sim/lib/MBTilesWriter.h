#pragma once
// Writes an offline map package: an MBTiles file (SQLite; tables metadata and tiles, rows
// counted from the south as the format has it) with the tiles of some areas between two
// zoom levels, drawn by TileRenderer. Any thread; one SQLite connection per call.
#include "sim/lib/TileRenderer.h"

#include <QList>
#include <QString>

#include <atomic>

namespace sim {

struct MapArea {
    double lat = 0;
    double lng = 0;
    double radiusKm = 0;
};

class MBTilesWriter {
public:
    // Tiles of the areas' bounding squares; false (and no file) on failure, or once *stop is set.
    static bool write(const QString& path, const TileRenderer& renderer, const QList<MapArea>& areas, int minZoom,
                      int maxZoom, const QString& name, const QString& version, QString* error = nullptr,
                      const std::atomic<bool>* stop = nullptr);
};

}  // namespace sim
