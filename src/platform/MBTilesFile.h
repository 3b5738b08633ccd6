#pragma once
// An MBTiles package from outside, opened for reading: read-only, no value over
// kMaxValueBytes, and its layout looked at before anything reads a tile. A package is
// accepted when `tiles` is a plain table (no view, no virtual table, no computed column) or
// the standard view `tiles` over the plain tables `map` and `images`, and `metadata`, where
// there is one, is a plain table. Queries on it go under a SqliteGuard.
#include <QString>

#include <atomic>

class QSqlDatabase;

class MBTilesFile {
public:
    static constexpr int kMaxValueBytes = 2 << 20;

    // Opens `db` (a QSQLITE connection already added) on path, read-only and with the limit.
    static bool open(QSqlDatabase& db, const QString& path);
    // Empty when the layout is one accepted above, otherwise what is wrong. Run it under a guard.
    [[nodiscard]] static QString layoutProblem(const QSqlDatabase& db);
    // The check before a download is installed: it opens, has an accepted layout and a row
    // of tiles reads, all within budgetMs (and while stop, when given, is not set). Any
    // thread; its own connection.
    [[nodiscard]] static bool holdsTiles(const QString& path, int budgetMs, QString* why = nullptr,
                                         const std::atomic<bool>* stop = nullptr);
};
