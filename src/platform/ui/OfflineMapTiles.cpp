/*
 * Serves map tiles from the installed offline packages. reopen() gives each installed file its own
 * named SQLite connection and keeps the ones that open. It leaves out a file that failed for a
 * passing reason and uninstalls one with a fault. tileData() skips packages whose zooms or bounds
 * miss the tile and asks lookUp(), which shares one time budget across all lookups of a run-loop
 * turn and resets it with a posted task. shut() marks a package closed, and close() later removes
 * every connection. Keys no package had are kept in m_misses until close() clears them.
 */
#include "platform/ui/OfflineMapTiles.h"

#include "platform/Log.h"
#include "platform/MBTilesFile.h"
#include "platform/OfflineMapStore.h"
#include "platform/RunLoop.h"
#include "platform/SqliteGuard.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {
// The bounds of a tile in degrees (west, north, east, south).
QRectF tileBounds(const MapTileKey& k) {
    // n is the number of tiles along each side at zoom z; lat() is the inverse Web Mercator. For
    // z=1, x=1, y=0: west 0, east 180, lat(1) = 0 and lat(0) ≈ 85.05. Tile row y+1 is the southern
    // edge, so the rect's top is its south latitude.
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
    // A second install() reopens and registers the store again, but the store's signals are
    // connected only once.
    static bool connected = false;
    if (!connected) {
        connected = true;
        // The connections are closed before the store removes the files.
        connect(&OfflineMapStore::shared(), &OfflineMapStore::packagesClosing, &tiles, &OfflineMapTiles::close);
        connect(&OfflineMapStore::shared(), &OfflineMapStore::packagesChanged, &tiles, [&tiles] {
            tiles.reopen();
            // The layer reloads so tiles drawn from the old set of packages are fetched again.
            MapTileLayer::shared().reload();
        });
    }
    tiles.reopen();
    MapTileLayer::shared().addStore(&tiles);
}

void OfflineMapTiles::close() {
    for (const Package& p : std::as_const(m_packages)) {
        // The connection is looked up without opening it, closed, then its name removed. Misses
        // are cleared because a new set of packages may have those keys.
        QSqlDatabase::database(p.connection, false).close();
        QSqlDatabase::removeDatabase(p.connection);
    }
    m_packages.clear();
    m_misses.clear();
}

int OfflineMapTiles::packageCount() const {
    // Packages closed by shut() stay in the list, so close() still removes their connections, but
    // they are not counted here.
    return static_cast<int>(std::count_if(m_packages.cbegin(), m_packages.cend(), [](const Package& p) { return !p.closed; }));
}

void OfflineMapTiles::reopen() {
    close();
    // The counter never resets, so connection names stay unique across reopens.
    static int serial = 0;
    for (const QString& path : OfflineMapStore::shared().installedPackages()) {
        Package p;
        p.connection = QStringLiteral("offline-tiles-%1").arg(++serial);
        p.file = QFileInfo(path).fileName();
        MBTilesFile::Problem problem;
        {
            // The handle lives only in this block, so no copy of it is left when removeDatabase()
            // runs below.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), p.connection);
            (void)MBTilesFile::open(db, path, m_budgets.openMs, &problem, &p.metadata);
        }
        if (problem.isEmpty()) {
            m_packages.append(p);
            continue;
        }
        QSqlDatabase::removeDatabase(p.connection);
        if (!problem.fault) {   // slowness or a moment's trouble says nothing of the file: it stays
            Log::line(QStringLiteral("offline maps: %1 not opened this time (%2), kept").arg(p.file, problem.why));
            continue;
        }
        Log::line(QStringLiteral("offline maps: %1 not readable (%2), removed").arg(p.file, problem.why));
        // The package is named by the file name without its suffixes, e.g. "a.mbtiles" gives "a".
        OfflineMapStore::shared().uninstall(QFileInfo(path).completeBaseName());
    }
}

MapTileStore::Lookup OfflineMapTiles::tileData(const MapTileKey& key, QByteArray* data) const {
    // A remembered miss answers at once, with no query.
    if (m_packages.isEmpty() || m_misses.contains(key.packed())) return Lookup::None;
    // normalized() gives the tile rect a positive height before the intersection test.
    const QRectF tile = tileBounds(key).normalized();
    bool later = false;
    for (Package& p : m_packages) {
        const MBTilesFile::Metadata& covers = p.metadata;
        if (p.closed || key.z < covers.minZoom || key.z > covers.maxZoom) continue;
        // A package with no valid bounds is taken to cover every tile in its zooms.
        if (covers.bounds.isValid() && !covers.bounds.normalized().intersects(tile)) continue;
        const Found found = lookUp(p, key, data);
        // The first package in install order that has the tile wins.
        if (found == Found::Tile) return Lookup::Tile;
        later = later || found == Found::Later;
    }
    // A key put off for later is not remembered as a miss, so it is asked for again.
    if (later) return Lookup::Later;
    // Misses are dropped all at once at 65536 entries, which bounds the set's size.
    if (m_misses.size() >= kMaxRememberedMisses) m_misses.clear();
    m_misses.insert(key.packed());
    return Lookup::None;
}

OfflineMapTiles::Found OfflineMapTiles::lookUp(Package& p, const MapTileKey& key, QByteArray* data) const {
    // tileData() is const, so the mutable state is changed through self, and self is what the
    // posted tasks capture.
    auto* self = const_cast<OfflineMapTiles*>(this);
    if (!m_frameOpen) {   // the frame's budget is spent until the loop turns
        m_frameOpen = true;
        RunLoop::post(self, [self] {
            self->m_frameOpen = false;
            self->m_frameSpentMs = 0;
        });
    }
    const qint64 left = m_budgets.frameMs - m_frameSpentMs;
    // Only one redraw is posted per turn, however many lookups are put off. tileArrived makes the
    // layer ask for its tiles again.
    auto later = [this, self] {
        if (!m_redrawAsked) {   // the tiles left for later are asked for again on the next turn
            m_redrawAsked = true;
            RunLoop::post(self, [self] {
                self->m_redrawAsked = false;
                Q_EMIT MapTileLayer::shared().tileArrived();
            });
        }
        return Found::Later;
    };
    // With the turn's budget spent, no query runs.
    if (left <= 0) return later();
    const QSqlDatabase db = QSqlDatabase::database(p.connection, false);
    QElapsedTimer clock;
    clock.start();
    bool found = false, interrupted = false;
    {
        // The guard allows the smaller of the lookup budget and what is left of the turn. For
        // example, with a 100 ms frame budget and 90 ms spent, it allows 10 ms.
        SqliteGuard guard(db, static_cast<int>(qMin<qint64>(m_budgets.lookupMs, left)));
        QSqlQuery q(db);
        q.prepare(MBTilesFile::kLookupSql);
        q.addBindValue(key.z);
        q.addBindValue(key.x);
        // MBTiles stores rows bottom-up (TMS), so y is flipped: at z=2, y=0 becomes row 3.
        q.addBindValue((1 << key.z) - 1 - key.y);
        found = q.exec() && q.next();
        if (found) *data = q.value(0).toByteArray();
        interrupted = guard.interrupted();
    }
    ++m_queries;
    const qint64 spent = clock.elapsed();
    m_frameSpentMs += spent;
    // Only slow or interrupted lookups add to the package's slow time.
    if (spent >= m_budgets.slowLookupMs || interrupted) p.slowMs += spent;
    // An interruption with the whole lookup budget available is the package's own slowness. With
    // less left, it is the turn's budget, and the tile waits for a later turn.
    if (interrupted && left >= m_budgets.lookupMs) {
        shut(p, "too slow to read");
        return Found::None;
    }
    if (p.slowMs >= m_budgets.packageMs) {
        shut(p, "slow to read");
        // A tile found by the lookup that closes the package is still returned.
        return found ? Found::Tile : Found::None;
    }
    if (interrupted) return later();   // cut short by the frame's budget
    return found ? Found::Tile : Found::None;
}

void OfflineMapTiles::shut(Package& p, const char* why) const {
    p.closed = true;   // a frame must not wait on it again
    Log::line(QStringLiteral("offline maps: %1 %2, closed").arg(p.file, QLatin1String(why)));
}
