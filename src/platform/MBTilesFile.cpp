#include "platform/MBTilesFile.h"

#include "platform/SqliteGuard.h"
#include "platform/SqliteSchemaReader.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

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
// What SQLite would do beyond parsing statements when it reads the schema: run triggers,
// call a virtual table's module, load planner statistics (read whole at every open).
QString kindProblem(const QList<SqliteSchemaReader::Object>& objects) {
    for (const SqliteSchemaReader::Object& o : objects) {
        if (o.type != QLatin1String("table") && o.type != QLatin1String("index") && o.type != QLatin1String("view"))
            return QStringLiteral("a %1 in the schema").arg(o.type.left(16));
        if (o.name.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive))
            return QStringLiteral("planner statistics in the schema");
        if (o.type == QLatin1String("table") && normalised(o.sql).startsWith(QLatin1String("create virtual")))
            return QStringLiteral("a virtual table in the schema");
    }
    return {};
}

// The plan of a lookup: every table searched through an index, the tiles' one on all three keys.
QString lookupPlanProblem(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + MBTilesFile::kLookupSql);
    for (int i = 0; i < 3; ++i) q.addBindValue(0);
    if (!q.exec()) return QStringLiteral("no tile lookup");
    bool allKeys = false;
    int steps = 0;
    while (q.next()) {
        const QString step = q.value(3).toString();
        if (++steps > 8 || !step.startsWith(QLatin1String("SEARCH")) || step.contains(QLatin1String("AUTOMATIC")))
            return QStringLiteral("a tile lookup reads more than an index");
        const qsizetype open = step.indexOf(QLatin1Char('('));
        const QString keys = open < 0 ? QString() : step.mid(open);
        if (keys.contains(QLatin1String("zoom_level=?")) && keys.contains(QLatin1String("tile_column=?")) &&
            keys.contains(QLatin1String("tile_row=?")))
            allKeys = true;
    }
    return allKeys ? QString() : QStringLiteral("no index on zoom_level, tile_column, tile_row");
}
}  // namespace

const QString MBTilesFile::kLookupSql =
    QStringLiteral("SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?");

bool MBTilesFile::open(QSqlDatabase& db, const QString& path, QString* why) {
    QString problem;
    const auto objects = SqliteSchemaReader::read(path, &problem);
    if (objects) problem = kindProblem(*objects);
    if (problem.isEmpty()) {
        // Immutable: SQLite takes no lock and makes no journal, -wal or -shm file beside it.
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(QStringLiteral("immutable=1"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (!db.open()) problem = QStringLiteral("not an SQLite file");
        else if (!SqliteGuard::limitValueBytes(db, kMaxValueBytes)) problem = QStringLiteral("no bound on values");
        if (!problem.isEmpty()) db.close();
    }
    if (why) *why = problem;
    return problem.isEmpty();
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
    return lookupPlanProblem(db);
}

bool MBTilesFile::holdsTiles(const QString& path, int budgetMs, QString* why, const std::atomic<bool>* stop) {
    static QAtomicInt serial;
    const QString connection = QStringLiteral("mbtiles-check-%1").arg(serial.fetchAndAddRelaxed(1));
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (open(db, path, &problem)) {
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
