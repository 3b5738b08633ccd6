#pragma once
// The installed offline packages as a tile source of the map (MapTileStore): each
// "<adcode>.mbtiles" of the offline store is opened as an MBTilesFile (read-only, its layout
// checked) with its bounds and zooms, and a tile is looked up in the packages that cover it.
// Opening a package (its layout and metadata) is bounded by kOpenBudgetMs. A package refused
// for a fault of the file (not a regular file, not SQLite's, its schema, layout or index) is
// uninstalled; one that could not be read in time (or for a reason of the moment: an I/O
// error, no memory or descriptor) is only left closed until the packages change or the next start.
// Lookups are bounded: each by kLookupBudgetMs (SqliteGuard), all of one turn of the main loop
// (a frame) together by kFrameBudgetMs (the rest wait for a later turn, and the map is asked to
// draw again), and a package whose slow lookups add up to kPackageBudgetMs, or whose lookup
// runs out of time, is closed for the session. Keys no package has are remembered until the
// packages change. Follows the store's changes (closes the files before they are removed).
// Main thread only; one shared instance, registered with MapTileLayer by install().
#include "platform/MBTilesFile.h"
#include "platform/ui/MapTileLayer.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class OfflineMapTiles : public QObject, public MapTileStore {
    Q_OBJECT
public:
    static constexpr int kOpenBudgetMs = 1000;
    static constexpr int kLookupBudgetMs = 250;
    static constexpr int kFrameBudgetMs = 100;
    static constexpr int kSlowLookupMs = 20;
    static constexpr int kPackageBudgetMs = 1000;
    static constexpr int kMaxRememberedMisses = 1 << 16;

    struct Budgets {
        int openMs = kOpenBudgetMs;
        int lookupMs = kLookupBudgetMs;
        int frameMs = kFrameBudgetMs;
        int slowLookupMs = kSlowLookupMs;
        int packageMs = kPackageBudgetMs;
    };

    static OfflineMapTiles& shared();
    // Adds the installed packages to the map's tiles and follows the store.
    static void install();

    [[nodiscard]] Lookup tileData(const MapTileKey& key, QByteArray* data) const override;
    void reopen();
    void close();
    // Packages open for lookups.
    [[nodiscard]] int packageCount() const;
    // Queries run on the packages so far (tests and benchmarks).
    [[nodiscard]] int queryCount() const { return m_queries; }
    // Tests: other bounds than the constants above.
    void setBudgets(const Budgets& budgets) { m_budgets = budgets; }

private:
    OfflineMapTiles() = default;
    struct Package {
        QString connection;
        QString file;
        MBTilesFile::Metadata metadata;   // zooms and bounds it covers
        bool closed = false;
        qint64 slowMs = 0;  // spent in slow lookups
    };
    // A lookup in one package: its tile, none, or nothing known yet (it waits for a later turn).
    enum class Found { Tile, None, Later };
    Found lookUp(Package& p, const MapTileKey& key, QByteArray* data) const;
    void shut(Package& p, const char* why) const;

    Budgets m_budgets;
    mutable QList<Package> m_packages;
    mutable QSet<quint64> m_misses;
    mutable qint64 m_frameSpentMs = 0;
    mutable bool m_frameOpen = false;
    mutable bool m_redrawAsked = false;
    mutable int m_queries = 0;
};
