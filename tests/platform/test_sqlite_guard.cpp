// Bounds on SQLite files from outside: a statement stopped at its deadline or on request, values
// capped in length, and the layouts of map packages told apart before any tile is read.
#include "platform/MBTilesFile.h"
#include "platform/SqliteGuard.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
// A query that yields nothing and never ends, growing as it runs.
const QString kEndless = QStringLiteral(
    "WITH RECURSIVE r(n) AS (SELECT 1 UNION SELECT n + 1 FROM r) SELECT n FROM r WHERE n < 0");

class Connection {
public:
    explicit Connection(const QString& path = QStringLiteral(":memory:"))
        : m_name(QStringLiteral("guard-test-%1").arg(++s_serial)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Connection() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    [[nodiscard]] QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QString& sql) const {
        QSqlQuery q(db());
        return q.exec(sql);
    }

private:
    static inline int s_serial = 0;
    QString m_name;
};
}  // namespace

TEST(SqliteGuard, StopsAStatementAtItsDeadlineOrOnRequest) {
    Connection c;
    QElapsedTimer clock;
    clock.start();
    {
        SqliteGuard guard(c.db(), 200);
        ASSERT_TRUE(guard.isActive());
        EXPECT_FALSE(c.exec(kEndless));
        EXPECT_TRUE(guard.interrupted());
    }
    EXPECT_LT(clock.elapsed(), 5000);
    // The connection goes on, with nothing bounding it any more.
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                      "FROM r WHERE n < 200000) SELECT n FROM r)")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 200000);
    // A stop set from elsewhere ends it long before the deadline.
    std::atomic<bool> stop{true};
    clock.restart();
    {
        SqliteGuard guard(c.db(), 600000, &stop);
        EXPECT_FALSE(c.exec(kEndless));
        EXPECT_TRUE(guard.interrupted());
    }
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(SqliteGuard, CapsTheLengthOfValues) {
    Connection c;
    ASSERT_TRUE(SqliteGuard::limitValueBytes(c.db(), 1 << 20));
    EXPECT_TRUE(c.exec(QStringLiteral("SELECT zeroblob(1000000)")));
    EXPECT_FALSE(c.exec(QStringLiteral("SELECT zeroblob(1100000)")));
    EXPECT_FALSE(SqliteGuard::limitValueBytes(QSqlDatabase(), 1 << 20));
}

TEST(MBTilesFile, AcceptsPlainTilesAndTheStandardViewOnly) {
    QTemporaryDir dir;
    const QString plain = QStringLiteral(
        "CREATE TABLE metadata (name TEXT, value TEXT); "
        "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB); "
        "INSERT INTO tiles VALUES (1, 0, 0, x'00')");
    const QString shared = QStringLiteral(
        "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_id TEXT); "
        "CREATE TABLE images (tile_data BLOB, tile_id TEXT); "
        "INSERT INTO map VALUES (1, 0, 0, 'a'); INSERT INTO images VALUES (x'00', 'a'); ");
    const struct {
        QString schema;
        bool accepted;
        const char* what;
    } cases[] = {
        {plain, true, "plain tables"},
        {shared + QStringLiteral("CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS tile_column, "
                                 "map.tile_row AS tile_row, images.tile_data AS tile_data FROM map "
                                 "JOIN images ON images.tile_id = map.tile_id;"),
         true, "the standard view"},
        {shared + QStringLiteral("create view \"tiles\" as select map.zoom_level as zoom_level,map.tile_column as tile_column,"
                                 "map.tile_row as tile_row,images.tile_data as tile_data\n from map join images on "
                                 "map.tile_id=images.tile_id"),
         true, "the standard view, written otherwise"},
        {shared + QStringLiteral("CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS tile_column, "
                                 "map.tile_row AS tile_row, images.tile_data AS tile_data FROM map, images"),
         false, "a view of its own"},
        {QStringLiteral("CREATE VIEW tiles AS WITH RECURSIVE r(n) AS (SELECT 1 UNION SELECT n + 1 FROM r) SELECT n AS "
                        "zoom_level, n AS tile_column, n AS tile_row, x'00' AS tile_data FROM r WHERE n < 0"),
         false, "an endless view"},
        {QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB "
                        "AS (zeroblob(zoom_level))); INSERT INTO tiles (zoom_level, tile_column, tile_row) VALUES (1, 0, 0)"),
         false, "a computed column"},
        {plain + QStringLiteral("; CREATE VIEW metadata2 AS SELECT 1"), true, "another view beside"},
        {QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB); "
                        "INSERT INTO tiles VALUES (1, 0, 0, x'00'); CREATE VIEW metadata AS WITH RECURSIVE r(n) AS "
                        "(SELECT 1 UNION SELECT n + 1 FROM r) SELECT n AS name, n AS value FROM r WHERE n < 0"),
         false, "metadata a view"},
        {QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)"),
         false, "no tile"},
        {QStringLiteral("CREATE TABLE other (a)"), false, "no tiles"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.mbtiles").arg(++n));
        {
            Connection make(path);
            for (const QString& statement : c.schema.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                ASSERT_TRUE(make.exec(statement)) << c.what << ": " << statement.toStdString();
        }
        QString why;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(MBTilesFile::holdsTiles(path, 2000, &why), c.accepted) << c.what << " " << why.toStdString();
        EXPECT_LT(clock.elapsed(), 1500) << c.what;
    }
    EXPECT_FALSE(MBTilesFile::holdsTiles(dir.filePath(QStringLiteral("none.mbtiles")), 2000));
}
