#pragma once
// An MBTiles package from outside, opened for reading: a regular file (RegularFile: never a
// FIFO or a device, and nothing blocks on it), its schema read from the file's pages first
// (SqliteSchemaReader: bounded in size and count; tables, indexes and views only, no trigger,
// virtual table or planner statistics), then opened read-only as an immutable file (no lock,
// journal or -wal/-shm file beside it), no value over kMaxValueBytes, and its layout looked at
// before anything reads a tile. A package is accepted when `tiles` is a plain table (no view,
// no virtual table, no computed column) or the standard view `tiles` over the plain tables
// `map` and `images`, `metadata`, where there is one, is a plain table, and a tile is looked
// up through indexes on (zoom_level, tile_column, tile_row) (and tile_id), never by a scan.
// Of `metadata` only the keys used are read, each value bounded in length before it is
// fetched. Queries on it go under a SqliteGuard.
#include <QRectF>
#include <QString>

#include <atomic>

class QSqlDatabase;

class MBTilesFile {
public:
    static constexpr int kMaxValueBytes = 2 << 20;
    // The longest metadata value read (in characters); a longer one counts as absent.
    static constexpr int kMaxMetadataChars = 256;

    // The lookup of one tile by zoom_level, tile_column and tile_row (TMS rows), in that order.
    static const QString kLookupSql;

    // Why a package is not used; empty when it is. `fault` when the file itself is at fault (not
    // a regular file, not SQLite's, its schema, its layout, no index): it never reads. Otherwise
    // it could not be read this time (too slow, an I/O error, out of memory or descriptors).
    struct Problem {
        QString why;
        bool fault = false;
        [[nodiscard]] bool isEmpty() const { return why.isEmpty(); }
    };

    // What the package's metadata says; the defaults where it says nothing usable.
    struct Metadata {
        int minZoom = 0;
        int maxZoom = 22;
        QRectF bounds;   // west, south to east, north (degrees); invalid when none
    };

    // Opens `db` (a QSQLITE connection already added) on path, its schema checked, read-only
    // and with the limit, its layout checked and its metadata read, all of that within budgetMs
    // (and while stop, when given, is not set). false with the problem (db closed) otherwise.
    static bool open(QSqlDatabase& db, const QString& path, int budgetMs, Problem* problem = nullptr,
                     Metadata* metadata = nullptr, const std::atomic<bool>* stop = nullptr);
    // The check before a download is installed: it opens as above and a row of tiles reads,
    // all within budgetMs. Any thread; its own connection.
    [[nodiscard]] static bool holdsTiles(const QString& path, int budgetMs, Problem* problem = nullptr,
                                         const std::atomic<bool>* stop = nullptr);
};
