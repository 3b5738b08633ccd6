#pragma once
// The installed offline packages as a tile source of the map (MapTileStore): each
// "<adcode>.mbtiles" of the offline store is opened read-only with its bounds and zooms, and
// a tile is looked up in the packages that cover it. Follows the store's changes (closes the
// files before they are removed). Main thread only; one shared instance, registered with
// MapTileLayer by install().
#include "platform/ui/MapTileLayer.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

class OfflineMapTiles : public QObject, public MapTileStore {
    Q_OBJECT
public:
    static OfflineMapTiles& shared();
    // Adds the installed packages to the map's tiles and follows the store.
    static void install();

    [[nodiscard]] std::optional<QByteArray> tileData(const MapTileKey& key) const override;
    void reopen();
    void close();
    [[nodiscard]] int packageCount() const { return static_cast<int>(m_packages.size()); }

private:
    OfflineMapTiles() = default;
    struct Package {
        QString connection;
        int minZoom = 0;
        int maxZoom = 22;
        QRectF bounds;   // west, south to east, north (degrees)
    };
    QList<Package> m_packages;
};
