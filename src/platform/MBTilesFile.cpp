#include "platform/MBTilesFile.h"

#include "platform/SqliteGuard.h"
#include "platform/SqliteSchemaReader.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <optional>

namespace {
using Problem = MBTilesFile::Problem;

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

// A failed statement says something of the file (its schema or its contents), or only of this
// moment: interrupted, out of memory, an I/O error, no descriptor left.
bool isFileFault(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;   // the primary of an extended code
    if (!ok) return false;
    switch (code) {
    case SQLITE_ERROR:
    case SQLITE_CORRUPT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
    case SQLITE_NOTADB: return true;
    default: return false;
    }
}

// The queries of one look at a package. A query that fails for a reason of the moment leaves
// that reason (`trouble`): whatever the look concludes then says nothing of the file.
class Look {
public:
    explicit Look(const QSqlDatabase& db) : m_db(db) {}

    [[nodiscard]] QSqlQuery query() const {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);   // rows are not kept once read
        return q;
    }
    // false when the query failed; notes a failure that is not the file's.
    bool ok(const QSqlQuery& q) {
        const QSqlError error = q.lastError();
        if (error.type() == QSqlError::NoError) return true;
        if (m_trouble.isEmpty() && !isFileFault(error))
            m_trouble = (error.nativeErrorCode().toInt() & 0xff) == SQLITE_INTERRUPT
                            ? QStringLiteral("too slow to read")
                            : QStringLiteral("could not be read (%1)").arg(error.databaseText().left(80));
        return false;
    }
    // The problem a look found: its own conclusion unless a query failed for the moment.
    [[nodiscard]] Problem verdict(const QString& why) const {
        if (!m_trouble.isEmpty()) return {m_trouble, false};
        return {why, !why.isEmpty()};
    }

    // "table", "view" and so on for a name of the main schema, with its text; empty when none.
    std::pair<QString, QString> schemaEntry(const QString& name) {
        QSqlQuery q = query();
        q.prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"));
        q.addBindValue(name);
        if (!q.exec() || !q.next()) {
            ok(q);
            return {};
        }
        return {q.value(0).toString(), q.value(1).toString()};
    }

    // A table of stored columns only: not a view, not a virtual table, no computed column.
    bool isPlainTable(const QString& name) {
        const auto [type, sql] = schemaEntry(name);
        if (type != QLatin1String("table") || !normalised(sql).startsWith(QLatin1String("create table"))) return false;
        QSqlQuery q = query();
        if (!q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(name))) return ok(q);
        int columns = 0;
        while (q.next()) {
            ++columns;
            if (q.value(QStringLiteral("hidden")).toInt() != 0) return false;
        }
        return ok(q) && columns > 0;
    }

    // The plan of a lookup: every table searched through an index, the tiles' one on all three keys.
    QString lookupPlanProblem() {
        QSqlQuery q = query();
        q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + MBTilesFile::kLookupSql);
        for (int i = 0; i < 3; ++i) q.addBindValue(0);
        if (!q.exec()) {
            ok(q);
            return QStringLiteral("no tile lookup");
        }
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
        ok(q);
        return allKeys ? QString() : QStringLiteral("no index on zoom_level, tile_column, tile_row");
    }

    QString layoutProblem() {
        const auto [type, sql] = schemaEntry(QStringLiteral("tiles"));
        if (type.isEmpty()) return QStringLiteral("no tiles");
        if (type == QLatin1String("view")) {
            if (!isStandardTilesView(sql)) return QStringLiteral("tiles is a view of its own");
            if (!isPlainTable(QStringLiteral("map")) || !isPlainTable(QStringLiteral("images")))
                return QStringLiteral("map or images is not a plain table");
        } else if (!isPlainTable(QStringLiteral("tiles"))) {
            return QStringLiteral("tiles is not a plain table");
        }
        if (!schemaEntry(QStringLiteral("metadata")).first.isEmpty() && !isPlainTable(QStringLiteral("metadata")))
            return QStringLiteral("metadata is not a plain table");
        return lookupPlanProblem();
    }

    // The value of a metadata key, when there is one within kMaxMetadataChars. The length is
    // looked at in SQL, so that a longer value is never fetched; a key written twice counts once.
    std::optional<QString> metadataValue(const char* key) {
        QSqlQuery q = query();
        q.prepare(QStringLiteral("SELECT value FROM metadata WHERE name = ? AND length(value) <= ? LIMIT 1"));
        q.addBindValue(QLatin1String(key));
        q.addBindValue(MBTilesFile::kMaxMetadataChars);
        if (!q.exec() || !q.next()) {
            ok(q);   // a table without these columns says nothing: the defaults stand
            return std::nullopt;
        }
        return q.value(0).toString();
    }

    void readMetadata(MBTilesFile::Metadata* metadata) {
        if (schemaEntry(QStringLiteral("metadata")).first.isEmpty()) return;
        bool parsed = false;
        if (const auto v = metadataValue("minzoom")) {
            const int zoom = v->trimmed().toInt(&parsed);
            if (parsed) metadata->minZoom = zoom;
        }
        if (const auto v = metadataValue("maxzoom")) {
            const int zoom = v->trimmed().toInt(&parsed);
            if (parsed) metadata->maxZoom = zoom;
        }
        if (const auto v = metadataValue("bounds")) {
            const QStringList parts = v->split(QLatin1Char(','));
            if (parts.size() != 4) return;
            double b[4] = {};
            for (int i = 0; i < 4; ++i) {
                b[i] = parts.at(i).trimmed().toDouble(&parsed);
                if (!parsed) return;
            }
            metadata->bounds = QRectF(QPointF(b[0], b[1]), QPointF(b[2], b[3]));
        }
    }

private:
    QSqlDatabase m_db;
    QString m_trouble;
};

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

// The file at path as a regular file, its schema read from its pages and of accepted kinds.
Problem schemaProblem(const QString& path) {
    QString why;
    bool unreadable = false;
    const auto objects = SqliteSchemaReader::read(path, &why, &unreadable);
    if (!objects) return {why, !unreadable};
    const QString kind = kindProblem(*objects);
    return {kind, !kind.isEmpty()};
}
}  // namespace

const QString MBTilesFile::kLookupSql =
    QStringLiteral("SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?");

bool MBTilesFile::open(QSqlDatabase& db, const QString& path, int budgetMs, Problem* out, Metadata* metadata,
                       const std::atomic<bool>* stop) {
    // The file was a regular file when it was looked at just now; SQLite opens it by its path.
    Problem problem = schemaProblem(path);
    if (problem.isEmpty()) {
        // Immutable: SQLite takes no lock and makes no journal, -wal or -shm file beside it.
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(QStringLiteral("immutable=1"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (!db.open()) problem = {QStringLiteral("could not be opened"), false};
        else if (!SqliteGuard::limitValueBytes(db, kMaxValueBytes)) problem = {QStringLiteral("no bound on values"), false};
    }
    if (problem.isEmpty()) {
        SqliteGuard guard(db, budgetMs, stop);
        Look look(db);
        problem = look.verdict(look.layoutProblem());
        if (problem.isEmpty()) {
            Metadata read;
            look.readMetadata(&read);
            problem = look.verdict({});
            if (metadata) *metadata = read;
        }
        // A statement stopped at the deadline decides nothing, whatever error it ended with.
        if (guard.interrupted()) problem = {QStringLiteral("too slow to read"), false};
    }
    if (!problem.isEmpty()) db.close();
    if (out) *out = problem;
    return problem.isEmpty();
}

bool MBTilesFile::holdsTiles(const QString& path, int budgetMs, Problem* out, const std::atomic<bool>* stop) {
    static QAtomicInt serial;
    const QString connection = QStringLiteral("mbtiles-check-%1").arg(serial.fetchAndAddRelaxed(1));
    const QDeadlineTimer deadline(budgetMs);
    Problem problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (open(db, path, budgetMs, &problem, nullptr, stop)) {
            SqliteGuard guard(db, int(deadline.remainingTime()), stop);
            Look look(db);
            QSqlQuery q = look.query();
            const bool read = q.exec(QStringLiteral("SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles LIMIT 1")) && q.next();
            if (!read) look.ok(q);
            problem = look.verdict(read ? QString() : QStringLiteral("no tile reads"));
            q.finish();
            if (guard.interrupted()) problem = {QStringLiteral("too slow to read"), false};
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (out) *out = problem;
    return problem.isEmpty();
}
