#pragma once
// The installed offline packages as a tile source of the map (MapTileStore): each
// "<adcode>.mbtiles" of the offline store is opened as an MBTilesFile (read-only, its layout
// checked) with its bounds and zooms, and a tile is looked up in the packages that cover it.
// Every query is bounded in time (SqliteGuard); a package whose lookup runs out of time is
// closed for the session. Follows the store's changes (closes the files before they are
// removed). Main thread only; one shared instance, registered with MapTileLayer by install().
#include "platform/ui/MapTileLayer.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

class OfflineMapTiles : public QObject, public MapTileStore {
    Q_OBJECT
public:
    static constexpr int kOpenBudgetMs = 1000;
    static constexpr int kLookupBudgetMs = 250;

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
        mutable bool closed = false;   // a lookup ran out of time
    };
    QList<Package> m_packages;
};
