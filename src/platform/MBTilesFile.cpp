#include "platform/MBTilesFile.h"

#include "platform/SqliteGuard.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The schema text without case, quotes, spacing that means nothing, or a closing semicolon.
QString normalised(QString sql) {
    sql = sql.toLower().simplified();
    sql.remove(QRegularExpression(QStringLiteral("[\"`\\[\\]]")));
    sql.replace(QRegularExpression(QStringLiteral(" ?([(),.=;]) ?")), QStringLiteral("\\1"));
    while (sql.endsWith(QLatin1Char(';'))) sql.chop(1);
    return sql;
}

// The standard view of MBTiles files that store each picture once.
bool isStandardTilesView(const QString& sql) {
    static const QString kHead = QStringLiteral(
        "create view tiles as select map.zoom_level as zoom_level,map.tile_column as tile_column,"
        "map.tile_row as tile_row,images.tile_data as tile_data from map join images on ");
    const QString s = normalised(sql);
    return s == kHead + QStringLiteral("images.tile_id=map.tile_id") || s == kHead + QStringLiteral("map.tile_id=images.tile_id");
}

// "table", "view" and so on for a name of the main schema, with its text; empty when none.
std::pair<QString, QString> schemaEntry(const QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"));
    q.addBindValue(name);
    if (!q.exec() || !q.next()) return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

// A table of stored columns only: not a view, not a virtual table, no computed column.
bool isPlainTable(const QSqlDatabase& db, const QString& name) {
    const auto [type, sql] = schemaEntry(db, name);
    if (type != QLatin1String("table") || !normalised(sql).startsWith(QLatin1String("create table"))) return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(name))) return false;
    int columns = 0;
    while (q.next()) {
        ++columns;
        if (q.value(QStringLiteral("hidden")).toInt() != 0) return false;
    }
    return columns > 0 && q.lastError().type() == QSqlError::NoError;
}
}  // namespace

bool MBTilesFile::open(QSqlDatabase& db, const QString& path) {
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) return false;
    if (!SqliteGuard::limitValueBytes(db, kMaxValueBytes)) {
        db.close();
        return false;
    }
    return true;
}

QString MBTilesFile::layoutProblem(const QSqlDatabase& db) {
    const auto [type, sql] = schemaEntry(db, QStringLiteral("tiles"));
    if (type.isEmpty()) return QStringLiteral("no tiles");
    if (type == QLatin1String("view")) {
        if (!isStandardTilesView(sql)) return QStringLiteral("tiles is a view of its own");
        if (!isPlainTable(db, QStringLiteral("map")) || !isPlainTable(db, QStringLiteral("images")))
            return QStringLiteral("map or images is not a plain table");
    } else if (!isPlainTable(db, QStringLiteral("tiles"))) {
        return QStringLiteral("tiles is not a plain table");
    }
    if (!schemaEntry(db, QStringLiteral("metadata")).first.isEmpty() && !isPlainTable(db, QStringLiteral("metadata")))
        return QStringLiteral("metadata is not a plain table");
    return {};
}

bool MBTilesFile::holdsTiles(const QString& path, int budgetMs, QString* why, const std::atomic<bool>* stop) {
    static QAtomicInt serial;
    const QString connection = QStringLiteral("mbtiles-check-%1").arg(serial.fetchAndAddRelaxed(1));
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!open(db, path)) {
            problem = QStringLiteral("not an SQLite file");
        } else {
            SqliteGuard guard(db, budgetMs, stop);
            problem = layoutProblem(db);
            if (problem.isEmpty()) {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles LIMIT 1")) || !q.next())
                    problem = QStringLiteral("no tile reads");
                q.finish();
            }
            if (guard.interrupted()) problem = QStringLiteral("too slow to read");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (why) *why = problem;
    return problem.isEmpty();
}
