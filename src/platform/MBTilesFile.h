#pragma once
// An MBTiles package from outside, opened for reading: its schema read from the file's pages
// first (SqliteSchemaReader: bounded in size and count; tables, indexes and views only, no
// trigger, virtual table or planner statistics), then opened read-only as an immutable file
// (no lock, journal or -wal/-shm file beside it), no value over kMaxValueBytes, and its layout
// looked at before anything reads a tile. A package is accepted when `tiles` is a plain table
// (no view, no virtual table, no computed column) or the standard view `tiles` over the plain
// tables `map` and `images`, `metadata`, where there is one, is a plain table, and a tile is
// looked up through indexes on (zoom_level, tile_column, tile_row) (and tile_id), never by a
// scan. Queries on it go under a SqliteGuard.
#include <QString>

#include <atomic>

class QSqlDatabase;

class MBTilesFile {
public:
    static constexpr int kMaxValueBytes = 2 << 20;

    // The lookup of one tile by zoom_level, tile_column and tile_row (TMS rows), in that order.
    static const QString kLookupSql;

    // Opens `db` (a QSQLITE connection already added) on path, its schema checked, read-only
    // and with the limit; false with the reason in why.
    static bool open(QSqlDatabase& db, const QString& path, QString* why = nullptr);
    // Empty when the layout is one accepted above, otherwise what is wrong. Run it under a guard.
    [[nodiscard]] static QString layoutProblem(const QSqlDatabase& db);
    // The check before a download is installed: it opens, has an accepted layout and a row
    // of tiles reads, all within budgetMs (and while stop, when given, is not set). Any
    // thread; its own connection.
    [[nodiscard]] static bool holdsTiles(const QString& path, int budgetMs, QString* why = nullptr,
                                         const std::atomic<bool>* stop = nullptr);
};
