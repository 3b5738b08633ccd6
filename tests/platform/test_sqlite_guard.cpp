// Bounds on SQLite files from outside: a statement stopped at its deadline or on request, values
// capped in length, the layouts of map packages told apart before any tile is read, and their
// schema read from the file before SQLite parses it.
#include "platform/MBTilesFile.h"
#include "platform/SqliteGuard.h"
#include "platform/SqliteSchemaReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
// A query that yields nothing and never ends, growing as it runs.
const QString kEndless = QStringLiteral(
    "WITH RECURSIVE r(n) AS (SELECT 1 UNION SELECT n + 1 FROM r) SELECT n FROM r WHERE n < 0");

// Opens a named QSQLITE connection, in memory by default, and removes it when the object goes. The
// static counter gives every connection its own name, so several can be open at once, and db()
// looks the connection up by name without reopening it.
class Connection {
public:
    explicit Connection(const QString& path = QStringLiteral(":memory:"))
        : m_name(QStringLiteral("guard-test-%1").arg(++s_serial)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // The result of open is not checked here; a failed open shows up as failed statements
        // later.
        db.open();
    }
    ~Connection() {
        // The connection is closed first, then its name is removed from Qt's list of connections.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    [[nodiscard]] QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Runs one statement and reports only whether it succeeded; any rows are discarded.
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
        // A 200 ms deadline on this connection for the guard's lifetime. kEndless never yields a
        // row and never ends, so only the guard can stop it, and interrupted() tells that stop
        // from an ordinary failure.
        SqliteGuard guard(c.db(), 200);
        ASSERT_TRUE(guard.isActive());
        EXPECT_FALSE(c.exec(kEndless));
        EXPECT_TRUE(guard.interrupted());
    }
    // A loose 5-second bound: the statement must end near its 200 ms deadline, not run on.
    EXPECT_LT(clock.elapsed(), 5000);
    // The connection goes on, with nothing bounding it any more.
    QSqlQuery q(c.db());
    // Counting 200,000 recursive rows after the guard is gone succeeds, so the interruption does
    // not stay installed on the connection.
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
    // 1 << 20 is 1,048,576 bytes: a 1,000,000-byte blob fits under it, and 1,100,000 bytes exceeds
    // it and fails.
    ASSERT_TRUE(SqliteGuard::limitValueBytes(c.db(), 1 << 20));
    EXPECT_TRUE(c.exec(QStringLiteral("SELECT zeroblob(1000000)")));
    EXPECT_FALSE(c.exec(QStringLiteral("SELECT zeroblob(1100000)")));
    // A default-constructed QSqlDatabase holds no connection, so no limit can be set and false
    // comes back.
    EXPECT_FALSE(SqliteGuard::limitValueBytes(QSqlDatabase(), 1 << 20));
}

// Each schema below is written by SQLite into its own file, then judged by holdsTiles. Tiles are
// accepted from a plain indexed table, or from the map/images pair behind the standard join view.
// Anything SQLite would run, load or loop on while reading the schema is refused as the file's own
// fault.
TEST(MBTilesFile, AcceptsPlainTilesAndTheStandardViewOnly) {
    QTemporaryDir dir;
    const QString unindexed = QStringLiteral(
        "CREATE TABLE metadata (name TEXT, value TEXT); "
        "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB); "
        "INSERT INTO tiles VALUES (1, 0, 0, x'00')");
    // plain adds the unique index over the three tile keys that unindexed lacks.
    const QString plain = unindexed + QStringLiteral("; CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)");
    // The shared layout: map gives each tile position a tile_id, and images holds the data for
    // each tile_id, so identical tiles are stored once.
    const QString sharedTables = QStringLiteral(
        "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_id TEXT); "
        "CREATE TABLE images (tile_data BLOB, tile_id TEXT); "
        "INSERT INTO map VALUES (1, 0, 0, 'a'); INSERT INTO images VALUES (x'00', 'a'); ");
    const QString shared = sharedTables + QStringLiteral(
        "CREATE UNIQUE INDEX map_index ON map (zoom_level, tile_column, tile_row); "
        "CREATE UNIQUE INDEX images_id ON images (tile_id); ");
    // The join view through which the shared layout is read as a tiles table.
    const QString standardView = QStringLiteral(
        "CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS tile_column, "
        "map.tile_row AS tile_row, images.tile_data AS tile_data FROM map JOIN images ON images.tile_id = map.tile_id;");
    const struct {
        QString schema;
        bool accepted;
        const char* what;
    } cases[] = {
        {plain, true, "plain tables"},
        {shared + standardView, true, "the standard view"},
        // A lookup must go through an index on the three keys: a scan grows with the file.
        {unindexed, false, "plain tables without an index"},
        {unindexed + QStringLiteral("; CREATE INDEX z ON tiles (zoom_level)"), false, "an index on the zoom only"},
        {unindexed + QStringLiteral("; CREATE INDEX z ON tiles (tile_row, tile_column, zoom_level)"), true,
         "an index on the keys in another order"},
        {sharedTables + standardView, false, "the standard view without indexes"},
        {sharedTables + QStringLiteral("CREATE UNIQUE INDEX map_index ON map (zoom_level, tile_column, tile_row); ") +
             standardView,
         false, "the standard view without an index on images"},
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
        // What SQLite runs or loads when it reads the schema.
        {plain + QStringLiteral("; CREATE TRIGGER t AFTER INSERT ON metadata BEGIN SELECT 1;END"), false, "a trigger"},
        {plain + QStringLiteral("; ANALYZE"), false, "planner statistics"},
        {plain + QStringLiteral("; CREATE VIRTUAL TABLE v USING rtree(id, a, b)"), false, "a virtual table"},
        {QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB); "
                        "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row); "
                        "INSERT INTO tiles VALUES (1, 0, 0, x'00'); CREATE VIEW metadata AS WITH RECURSIVE r(n) AS "
                        "(SELECT 1 UNION SELECT n + 1 FROM r) SELECT n AS name, n AS value FROM r WHERE n < 0"),
         false, "metadata a view"},
        {QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB); "
                        "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)"),
         false, "no tile"},
        {QStringLiteral("CREATE TABLE other (a)"), false, "no tiles"},
    };
    // Numbers the files p1.mbtiles, p2.mbtiles and so on, one fresh file per case.
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.mbtiles").arg(++n));
        {
            // The making connection closes at the end of this block, before holdsTiles opens the
            // file.
            Connection make(path);
            // Statements are split on "; " exactly. The trigger's inner "SELECT 1;END" has no
            // space after the semicolon, so it stays one statement.
            for (const QString& statement : c.schema.split(QStringLiteral("; "), Qt::SkipEmptyParts))
                ASSERT_TRUE(make.exec(statement)) << c.what << ": " << statement.toStdString();
        }
        MBTilesFile::Problem why;
        QElapsedTimer clock;
        clock.start();
        // The budget is 2000 ms, but each verdict must come within 1500 ms, so no case may rely on
        // running out the budget.
        EXPECT_EQ(MBTilesFile::holdsTiles(path, 2000, &why), c.accepted) << c.what << " " << why.why.toStdString();
        // Every refusal in this list comes from the file itself, so fault must be set exactly when
        // the case is refused.
        EXPECT_EQ(why.fault, !c.accepted) << c.what << ": a fault of the file, " << why.why.toStdString();
        EXPECT_LT(clock.elapsed(), 1500) << c.what;
    }
    // A path with no file behind it is refused; no Problem is asked for.
    EXPECT_FALSE(MBTilesFile::holdsTiles(dir.filePath(QStringLiteral("none.mbtiles")), 2000));
}

namespace {
// A package made by SQLite from the statements (separated by "; "); its path.
QString made(const QTemporaryDir& dir, const QString& name, const QString& schema) {
    const QString path = dir.filePath(name);
    Connection make(path);
    make.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    for (const QString& statement : schema.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        if (!make.exec(statement)) return {};
    return path;
}

// The smallest package accepted here: metadata, tiles, the unique key index and one tile, which
// are three schema objects in that order.
const QString kGoodTiles = QStringLiteral(
    "CREATE TABLE metadata (name TEXT, value TEXT); "
    "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB); "
    "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row); "
    "INSERT INTO tiles VALUES (1, 0, 0, x'00')");
}  // namespace

TEST(MBTilesFile, ReadsTheSchemaFromThePagesBeforeSqliteParsesIt) {
    QTemporaryDir dir;
    QString columns;
    // Twenty long column names per wide table. Forty such tables on 512-byte pages spread the
    // schema over a tree of pages, and each table's record runs past one page, giving 3 + 40 = 43
    // objects.
    for (int i = 0; i < 20; ++i) columns += QStringLiteral(", a_rather_long_column_name_number_%1 TEXT").arg(i);
    QString many, wide;
    for (int i = 0; i < 100; ++i) many += QStringLiteral("; CREATE TABLE t%1 (a)").arg(i);
    for (int i = 0; i < 40; ++i) wide += QStringLiteral("; CREATE TABLE wide%1 (id INTEGER%2)").arg(i).arg(columns);
    // 65,536 copies of the two characters "1," make about 128 KiB of SQL per view, as the case
    // label says.
    const QString inList = QStringLiteral("1,").repeated(64 * 1024);
    QString bomb;
    for (int i = 0; i < 3; ++i) bomb += QStringLiteral("; CREATE VIEW bomb%1 AS SELECT 1 WHERE 1 IN (%2 1)").arg(i).arg(inList);
    const struct {
        QString schema;
        bool accepted;
        int objects;   // what the reader finds (0: refused)
        const char* what;
    } cases[] = {
        {kGoodTiles, true, 3, "a package"},
        // Small pages: the schema spans a tree of pages, its records run onto overflow pages.
        {QStringLiteral("PRAGMA page_size = 512; ") + kGoodTiles + wide, true, 43, "a schema over many small pages"},
        {QStringLiteral("PRAGMA encoding = 'UTF-16le'; ") + kGoodTiles, true, 3, "texts in UTF-16"},
        {kGoodTiles + bomb, false, 0, "three views of 128 KiB of SQL each"},
        {kGoodTiles + many, false, 0, "a hundred tables"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = made(dir, QStringLiteral("s%1.mbtiles").arg(++n), c.schema);
        ASSERT_FALSE(path.isEmpty()) << c.what;
        QString why;
        const auto objects = SqliteSchemaReader::read(path, &why);
        // A refused read, an empty optional, counts as 0, the value the refused cases expect.
        EXPECT_EQ(objects ? int(objects->size()) : 0, c.objects) << c.what << " " << why.toStdString();
        if (objects && !objects->isEmpty()) {
            // Objects come back in creation order: metadata, then tiles, then the index.
            EXPECT_EQ(objects->at(1).name, QStringLiteral("tiles")) << c.what;
            EXPECT_EQ(objects->at(1).type, QStringLiteral("table")) << c.what;
            EXPECT_TRUE(objects->at(2).sql.startsWith(QStringLiteral("CREATE UNIQUE INDEX tile_index"))) << c.what;
            if (c.objects == 43) {
                // The last wide table's SQL ends with its twentieth column, so its record was read
                // whole across overflow pages.
                EXPECT_TRUE(objects->last().sql.endsWith(QStringLiteral("number_19 TEXT)"))) << c.what;
            }
        }
        MBTilesFile::Problem problem;
        EXPECT_EQ(MBTilesFile::holdsTiles(path, 2000, &problem), c.accepted) << c.what << " " << problem.why.toStdString();
        // Every refusal here is again the file's own fault.
        EXPECT_EQ(problem.fault, !c.accepted) << c.what;
    }

    // Damaged trees: a page that leads to itself, a file cut after its header.
    QFile good(made(dir, QStringLiteral("good.mbtiles"), kGoodTiles));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // Page 1 is rewritten in place as an interior page with no cells, whose only child pointer
    // leads back to page 1. The reader must refuse it rather than descend into it again.
    QByteArray loop = bytes;
    loop[100] = 5;                              // an interior page
    loop[103] = 0, loop[104] = 0;               // with no cells
    loop.replace(108, 4, QByteArray("\0\0\0\1", 4));   // whose right-hand child is page 1
    // bytes.left(100) keeps only the 100-byte file header, with no schema page after it.
    for (const auto& [damaged, what] : {std::pair{loop, "a loop"}, std::pair{bytes.left(100), "cut short"}}) {
        const QString path = dir.filePath(QStringLiteral("damaged.mbtiles"));
        // Both damaged cases reuse one path, so the earlier file is removed before writing.
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
        f.close();
        EXPECT_FALSE(SqliteSchemaReader::read(path)) << what;
        EXPECT_FALSE(MBTilesFile::holdsTiles(path, 2000)) << what;
    }
}

TEST(MBTilesFile, AWriteAheadLogPackageIsReadWithoutFilesBesideIt) {
    QTemporaryDir dir;
    // The WAL journal mode is recorded in the file. The assertion that follows shows that no -wal
    // or -shm file is left beside it once the making connection has closed.
    const QString path = made(dir, QStringLiteral("wal.mbtiles"), QStringLiteral("PRAGMA journal_mode = WAL; ") + kGoodTiles);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("wal.mbtiles")});
    MBTilesFile::Problem why;
    EXPECT_TRUE(MBTilesFile::holdsTiles(path, 2000, &why)) << why.why.toStdString();
    // Checking the package leaves the folder as it was, with no side file created next to it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("wal.mbtiles")});
}

// Only what is wrong with the file itself is a fault; a look that ran out of time, or a file
// that is not there right now, says nothing of it. Nothing waits on a FIFO.
TEST(MBTilesFile, AFaultIsTheFilesOwnNeverATimeout) {
    QTemporaryDir dir;
    const QString good = made(dir, QStringLiteral("good.mbtiles"), kGoodTiles);
    // A thousand metadata rows: looking a key up reads past any deadline already spent.
    const QString manyKeys = made(dir, QStringLiteral("keys.mbtiles"), kGoodTiles + QStringLiteral(
        "; WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < 999) "
        "INSERT INTO metadata SELECT 'key' || n, 'value' FROM r"));
    const QString unindexed = made(dir, QStringLiteral("unindexed.mbtiles"), QStringLiteral(
        "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB); "
        "INSERT INTO tiles VALUES (1, 0, 0, x'00')"));
    ASSERT_FALSE(good.isEmpty() || manyKeys.isEmpty() || unindexed.isEmpty());
    const QString fifo = dir.filePath(QStringLiteral("fifo.mbtiles"));
    // A named pipe: opening it to read would wait for a writer, and holdsTiles must return without
    // waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(good, dir.filePath(QStringLiteral("link.mbtiles"))));
    ASSERT_TRUE(QFile::link(fifo, dir.filePath(QStringLiteral("fifo-link.mbtiles"))));
    // A link to /dev/zero, a device that yields zeros without end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.mbtiles"))));
    // A budget of 0 leaves no time at all. A file that would pass is then refused without a fault,
    // while the file with no index is still reported as a fault. A missing file is refused but
    // says nothing against the file.
    const struct {
        QString path;
        int budgetMs;
        bool accepted, fault;
        const char* what;
    } cases[] = {
        {manyKeys, 2000, true, false, "a thousand metadata rows"},
        {manyKeys, 0, false, false, "the same out of time"},
        {unindexed, 0, false, true, "no index, out of time as well"},
        {dir.filePath(QStringLiteral("link.mbtiles")), 2000, true, false, "a link to a package"},
        {fifo, 2000, false, true, "a FIFO"},
        {dir.filePath(QStringLiteral("fifo-link.mbtiles")), 2000, false, true, "a link to a FIFO"},
        {dir.filePath(QStringLiteral("zero.mbtiles")), 2000, false, true, "a link to a device"},
        {dir.path(), 2000, false, true, "a folder"},
        {dir.filePath(QStringLiteral("none.mbtiles")), 2000, false, false, "no file"},
    };
    for (const auto& c : cases) {
        MBTilesFile::Problem problem;
        EXPECT_EQ(MBTilesFile::holdsTiles(c.path, c.budgetMs, &problem), c.accepted) << c.what << " " << problem.why.toStdString();
        EXPECT_EQ(problem.fault, c.fault) << c.what << " " << problem.why.toStdString();
    }
}

namespace {
// An SQLite file of one 512-byte page whose schema leaf holds the cells given.
QByteArray onePage(const QList<QByteArray>& cells) {
    // Builds page 1 by hand. The page size at offset 16 is a two-byte big-endian field, so bytes 2
    // and 0 read as 2 × 256 = 512. The leaf's 8-byte header begins after the 100-byte file header,
    // so the cell pointers start at offset 108. Only the low byte of the cell count is set, which
    // allows up to 255 cells.
    QByteArray page(512, '\0');
    page.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    page[16] = 2;     // 512-byte pages
    page[59] = 1;     // UTF-8
    page[100] = 13;   // a leaf of a table tree
    page[104] = char(cells.size());
    qsizetype at = page.size();
    for (int i = 0; i < int(cells.size()); ++i) {
        // Cells are packed from the page's end downward: an 8-byte cell as the first lands at 504,
        // and the next one ends where that one begins.
        at -= cells[i].size();
        page.replace(at, cells[i].size(), cells[i]);
        // Each pointer is big-endian: 504 is 0x01F8, stored as 1 then 0xF8.
        page[108 + 2 * i] = char(at >> 8);
        page[109 + 2 * i] = char(at & 0xff);
    }
    return page;
}
}  // namespace

// Sizes a file states, up to nine-byte varints, are compared with what is left before anything
// adds them up (a sanitizer build aborts on a signed overflow).
TEST(SqliteSchemaReader, SizesPastWhatIsLeftAreRefusedBeforeTheyAreAdded) {
    // payload 6, rowid 1, a record of five NULLs.
    const QByteArray empty = QByteArray::fromHex("0601060000000000");
    // payload 2^63 - 1 (nine bytes), rowid 2.
    const QByteArray hugePayload = QByteArray::fromHex("bfffffffffffffffff020000");
    // payload 14, rowid 3, a record whose first column is text of 2^63 - 7 bytes.
    const QByteArray hugeText = QByteArray::fromHex("0e030effffffffffffffffff00000000");
    const struct {
        QList<QByteArray> cells;
        int objects;   // -1: refused
        const char* why;
    } cases[] = {
        {{empty}, 1, ""},
        {{empty, hugePayload}, -1, "schema too large"},
        {{hugeText}, -1, "bad schema record"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = onePage(c.cells);
        // A QBuffer over the bytes feeds the overload that reads from a device, so no file is
        // written.
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString why;
        const auto objects = SqliteSchemaReader::read(file, &why);
        EXPECT_EQ(objects ? int(objects->size()) : -1, c.objects) << c.why;
        // The exact message is compared; it stays empty when the page is accepted.
        EXPECT_EQ(why.toStdString(), std::string(c.why));
    }
}
