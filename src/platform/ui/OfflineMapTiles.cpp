#include "platform/ui/OfflineMapTiles.h"

#include "platform/Log.h"
#include "platform/MBTilesFile.h"
#include "platform/OfflineMapStore.h"
#include "platform/SqliteGuard.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cmath>

namespace {
// The bounds of a tile in degrees (west, north, east, south).
QRectF tileBounds(const MapTileKey& k) {
    const double n = std::exp2(k.z);
    auto lat = [n](double y) { return std::atan(std::sinh(M_PI * (1 - 2 * y / n))) * 180 / M_PI; };
    const double west = k.x / n * 360 - 180, east = (k.x + 1) / n * 360 - 180;
    return QRectF(QPointF(west, lat(k.y + 1)), QPointF(east, lat(k.y)));
}
}  // namespace

OfflineMapTiles& OfflineMapTiles::shared() {
    static OfflineMapTiles* tiles = new OfflineMapTiles();   // lives for the process
    return *tiles;
}

void OfflineMapTiles::install() {
    OfflineMapTiles& tiles = shared();
    static bool connected = false;
    if (!connected) {
        connected = true;
        connect(&OfflineMapStore::shared(), &OfflineMapStore::packagesClosing, &tiles, &OfflineMapTiles::close);
        connect(&OfflineMapStore::shared(), &OfflineMapStore::packagesChanged, &tiles, [&tiles] {
            tiles.reopen();
            MapTileLayer::shared().reload();
        });
    }
    tiles.reopen();
    MapTileLayer::shared().addStore(&tiles);
}

void OfflineMapTiles::close() {
    for (const Package& p : std::as_const(m_packages)) {
        QSqlDatabase::database(p.connection, false).close();
        QSqlDatabase::removeDatabase(p.connection);
    }
    m_packages.clear();
}

void OfflineMapTiles::reopen() {
    close();
    static int serial = 0;
    for (const QString& path : OfflineMapStore::shared().installedPackages()) {
        Package p;
        p.connection = QStringLiteral("offline-tiles-%1").arg(++serial);
        bool ok = false;
        QString problem;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), p.connection);
            if (MBTilesFile::open(db, path)) {
                SqliteGuard guard(db, kOpenBudgetMs);
                problem = MBTilesFile::layoutProblem(db);
                QSqlQuery q(db);
                if (problem.isEmpty() && q.exec(QStringLiteral("SELECT name, value FROM metadata"))) {
                    while (q.next()) {
                        const QString name = q.value(0).toString(), value = q.value(1).toString();
                        if (name == QLatin1String("minzoom")) p.minZoom = value.toInt();
                        else if (name == QLatin1String("maxzoom")) p.maxZoom = value.toInt();
                        else if (name == QLatin1String("bounds")) {
                            const QStringList b = value.split(QLatin1Char(','));
                            if (b.size() == 4)
                                p.bounds = QRectF(QPointF(b[0].toDouble(), b[1].toDouble()), QPointF(b[2].toDouble(), b[3].toDouble()));
                        }
                    }
                }
                q.finish();
                if (guard.interrupted()) problem = QStringLiteral("too slow to read");
                ok = problem.isEmpty();
                if (!ok) db.close();
            }
        }
        if (ok) {
            m_packages.append(p);
        } else {
            QSqlDatabase::removeDatabase(p.connection);
            Log::line(QStringLiteral("offline maps: %1 not readable%2")
                          .arg(QFileInfo(path).fileName(), problem.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(problem)));
        }
    }
}

std::optional<QByteArray> OfflineMapTiles::tileData(const MapTileKey& key) const {
    if (m_packages.isEmpty()) return std::nullopt;
    const QRectF tile = tileBounds(key).normalized();
    for (const Package& p : m_packages) {
        if (p.closed || key.z < p.minZoom || key.z > p.maxZoom) continue;
        if (p.bounds.isValid() && !p.bounds.normalized().intersects(tile)) continue;
        const QSqlDatabase db = QSqlDatabase::database(p.connection, false);
        SqliteGuard guard(db, kLookupBudgetMs);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?"));
        q.addBindValue(key.z);
        q.addBindValue(key.x);
        q.addBindValue((1 << key.z) - 1 - key.y);
        const bool found = q.exec() && q.next();
        if (guard.interrupted()) {   // a frame must not wait on it again
            p.closed = true;
            Log::line(QStringLiteral("offline maps: %1 too slow to read, closed").arg(QFileInfo(db.databaseName()).fileName()));
            continue;
        }
        if (found) return q.value(0).toByteArray();
    }
    return std::nullopt;
}
