/*
 * Renders every tile that covers the areas' bounding squares into a fresh SQLite file, all inside
 * one transaction. Each call opens its own named connection, writes the metadata rows and then the
 * tiles zoom by zoom, flipping each row to the format's south-up count. Any failure or a stop
 * request closes the connection and deletes the file.
 */
#include "sim/lib/MBTilesWriter.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <set>

namespace sim {

bool MBTilesWriter::write(const QString& path, const TileRenderer& renderer, const QList<MapArea>& areas, int minZoom,
                          int maxZoom, const QString& name, const QString& version, QString* error,
                          const std::atomic<bool>* stop) {
    // The counter gives each call its own connection name, so calls running at once on different
    // threads never share a named QSqlDatabase connection.
    static QAtomicInt serial;
    const QString connection = QStringLiteral("mbtiles-writer-%1").arg(serial.fetchAndAddRelaxed(1));
    // Starting from no file lets the CREATE TABLE statements below succeed; an existing package at
    // this path is replaced.
    QFile::remove(path);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        auto fail = [&](const QString& why) {
            if (error) *error = why;
            return false;
        };
        ok = [&] {
            if (!db.open()) return fail(db.lastError().text());
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("CREATE TABLE metadata (name TEXT, value TEXT)")) ||
                !q.exec(QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
                                       "tile_data BLOB)")) ||
                !q.exec(QStringLiteral("CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)")))
                return fail(q.lastError().text());
            double west = 180, east = -180, south = 90, north = -90;
            for (const MapArea& a : areas) {
                // 111.32 km per degree of latitude; a degree of longitude shrinks with cos(lat),
                // floored at 0.05 so the divisor never reaches zero. E.g. radiusKm 11.132 gives
                // dLat 0.1, and at lat 60 it gives dLng 0.2.
                const double dLat = a.radiusKm / 111.32;
                const double dLng = dLat / std::max(0.05, std::cos(a.lat * M_PI / 180));
                west = std::min(west, a.lng - dLng), east = std::max(east, a.lng + dLng);
                south = std::min(south, a.lat - dLat), north = std::max(north, a.lat + dLat);
            }
            // Clamped to ±85° latitude and ±179.9° longitude, the same limits the tile loops apply
            // below.
            west = std::max(west, -179.9), east = std::min(east, 179.9);
            south = std::max(south, -85.0), north = std::min(north, 85.0);
            db.transaction();
            QSqlQuery meta(db);
            meta.prepare(QStringLiteral("INSERT INTO metadata (name, value) VALUES (?, ?)"));
            const std::pair<QString, QString> rows[] = {
                {QStringLiteral("name"), name},
                {QStringLiteral("format"), QStringLiteral("png")},
                {QStringLiteral("version"), version},
                {QStringLiteral("minzoom"), QString::number(minZoom)},
                {QStringLiteral("maxzoom"), QString::number(maxZoom)},
                {QStringLiteral("bounds"), QStringLiteral("%1,%2,%3,%4").arg(west, 0, 'f', 6).arg(south, 0, 'f', 6)
                                               .arg(east, 0, 'f', 6).arg(north, 0, 'f', 6)},
            };
            for (const auto& [key, value] : rows) {
                meta.addBindValue(key);
                meta.addBindValue(value);
                if (!meta.exec()) return fail(meta.lastError().text());
            }
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT OR IGNORE INTO tiles (zoom_level, tile_column, tile_row, tile_data) "
                                          "VALUES (?, ?, ?, ?)"));
            for (int z = minZoom; z <= maxZoom; ++z) {
                // Tiles already written at this zoom, so overlapping areas render each shared tile
                // once.
                std::set<std::pair<int, int>> done;
                for (const MapArea& a : areas) {
                    const double dLat = a.radiusKm / 111.32;
                    const double dLng = dLat / std::max(0.05, std::cos(a.lat * M_PI / 180));
                    // The north-west corner gives the smallest x and y and the south-east corner
                    // the largest, since tile y grows southward.
                    const auto [x0, y0] = TileRenderer::tileFor(std::min(85.0, a.lat + dLat), std::max(-179.9, a.lng - dLng), z);
                    const auto [x1, y1] = TileRenderer::tileFor(std::max(-85.0, a.lat - dLat), std::min(179.9, a.lng + dLng), z);
                    for (int x = x0; x <= x1; ++x)
                        for (int y = y0; y <= y1; ++y) {
                            if (!TileRenderer::isValid(z, x, y) || !done.insert({x, y}).second) continue;
                            // Checked before each render, so a stop takes effect within one tile
                            // and still leaves no file behind.
                            if (stop && *stop) return fail(QStringLiteral("stopped"));
                            insert.addBindValue(z);
                            insert.addBindValue(x);
                            // Rows count from the south: at zoom 2, tile y 0 is stored as row 3.
                            insert.addBindValue((1 << z) - 1 - y);
                            insert.addBindValue(renderer.renderPng(z, x, y));
                            if (!insert.exec()) return fail(insert.lastError().text());
                        }
                }
            }
            if (!db.commit()) return fail(db.lastError().text());
            return true;
        }();
        db.close();
    }
    // The database handle lives only in the block above, so it is destroyed before this call;
    // otherwise the connection would still be in use here.
    QSqlDatabase::removeDatabase(connection);
    if (!ok) QFile::remove(path);
    return ok;
}

}  // namespace sim
