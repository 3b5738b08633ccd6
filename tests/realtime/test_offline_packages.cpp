// Hostile offline-map packages and the store's housekeeping: packages that cannot be looked up
// cheaply or whose schema is a bomb are refused at download and removed when found installed,
// while one only slow to look at is kept; only the metadata keys used are read; lookups that
// find nothing are not repeated, slow packages are closed, the files SQLite leaves beside
// packages are swept, a part is written as a regular file only, a refused download leaves
// nothing, a check under way holds up neither other downloads nor clearing, a check stopped
// by a pause or by quitting keeps the whole download for a resume while deleting removes it,
// and progress comes at a bounded rate.
#include "offline_maps_fixture.h"

#include "platform/OfflineMapWorker.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/UIAlertView.h"
#include "sim/lib/HostilePackages.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {
// The tile store as the program sets it up at start, over what the folder holds now.
void restart() {
    OfflineMapStore::shared().resetForTest();
    OfflineMapTiles::install();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A map over Hangzhou at zoom 12 drawn once; the tiles it drew.
int draw(MKMapView& map) {
    (void)map.takeSnapshot();
    TestEnvironment::spinUntil([] { return MapTileLayer::shared().inFlight() == 0; });
    (void)map.takeSnapshot();
    return map.paintStats().tiles;
}
}  // namespace

class OfflinePackagesTest : public OfflineMapsTest {
protected:
    void SetUp() override {
        OfflineMapsTest::SetUp();
        MapTileLayer::shared().setUrlTemplate({});
        OfflineMapTiles::shared().setBudgets({});
    }
    // Hangzhou's package served as these bytes, listed with their size, and downloaded.
    OfflineMapStage downloadServed(const QByteArray& bytes) {
        service().setFault(kHangzhou, {.packageBytes = bytes});
        loadList(bytes.size());
        return download(kHangzhou);
    }
    void TearDown() override {
        OfflineMapTiles::shared().setBudgets({});
        OfflineMapWorker::setCheckBudgetMs(-1);
        OfflineMapsTest::TearDown();
    }
    // Downloads a package with the store as the manager screen does; its last stage.
    OfflineMapStage download(const QString& adcode) {
        auto last = std::make_shared<std::atomic<int>>(-1);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        const auto item = store().item(adcode);
        EXPECT_TRUE(item.has_value());
        if (!item) return OfflineMapStage::Error;
        EXPECT_TRUE(store().download(*item, true, [last, ended](const OfflineItem&, OfflineMapStage stage, qint64, qint64) {
            *last = int(stage);
            if (stage == OfflineMapStage::Completed || stage == OfflineMapStage::Error || stage == OfflineMapStage::Cancelled)
                *ended = true;
        }));
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return ended->load() && !store().isDownloading(adcode); }, 30000));
        return OfflineMapStage(last->load());
    }
    // The server's list, with Hangzhou's package of that size when given.
    void loadList(qint64 size = -1) {
        store().checkNewestVersion({});
        ASSERT_TRUE(TestEnvironment::spinUntil([size] {
            const auto item = OfflineMapStore::shared().item(kHangzhou);
            return item && (size < 0 || item->size == size);
        }));
    }
    void installAsAnEarlierVersionDid(const QString& adcode, const QByteArray& bytes) {
        QDir().mkpath(dir());
        write(dir() + u"/"_s + adcode + u".mbtiles"_s, bytes);
        write(dir() + u"/installed.json"_s, u"{\"%1\":\"20261201\"}"_s.arg(adcode).toUtf8());
    }
};

TEST_F(OfflinePackagesTest, PackagesThatCannotBeReadCheaplyAreRefusedAndRemoved) {
    const struct {
        QByteArray bytes;
        const char* what;
    } cases[] = {
        {sim::unindexedPackage(200000), "a tiles table of 200,000 rows without an index"},
        {sim::schemaBombPackage(4, 256 * 1024), "four views of 256 KiB of SQL"},
    };
    loadList();
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.what;
        // Downloaded: the check refuses it and nothing stays.
        EXPECT_EQ(downloadServed(c.bytes), OfflineMapStage::Error) << c.what;
        EXPECT_TRUE(files().isEmpty()) << c.what << ": " << files().join(u',').toStdString();
        // Installed by an earlier version: refused at start, and uninstalled.
        installAsAnEarlierVersionDid(kHangzhou, c.bytes);
        logLines.clear();
        restart();
        EXPECT_EQ(OfflineMapTiles::shared().packageCount(), 0) << c.what;
        EXPECT_TRUE(files().isEmpty()) << c.what << ": " << files().join(u',').toStdString();
        EXPECT_EQ(store().item(kHangzhou)->itemStatus, OfflineItemStatus::None) << c.what;
        EXPECT_FALSE(logLines.filter(u"330100.mbtiles not readable"_s).isEmpty()) << c.what;
        restart();
        EXPECT_TRUE(store().installedPackages().isEmpty()) << c.what;
    }
}

// Running out of time proves nothing against a file: a package too slow to open is kept and
// tried again at the next start, one too slow to check at download is installed; a fault of
// the file is a fault however little time there is.
TEST_F(OfflinePackagesTest, APackageOnlySlowToReadIsKeptAndAFaultyOneIsNot) {
    // A thousand metadata values before its keys: with no time to open it, their look runs out.
    const QByteArray slow = sim::metadataPackage(1000, 8);
    const struct {
        QByteArray bytes;
        const char* what;
    } faulty[] = {
        {sim::unindexedPackage(1000), "a tiles table without an index"},
        {sim::schemaBombPackage(4, 64 * 1024), "a schema too large"},
    };
    ASSERT_FALSE(slow.isEmpty());
    loadList();
    installAsAnEarlierVersionDid(kHangzhou, slow);
    OfflineMapTiles::shared().setBudgets({.openMs = 0});
    logLines.clear();
    restart();
    EXPECT_EQ(OfflineMapTiles::shared().packageCount(), 0);
    EXPECT_EQ(files(), QStringList{u"330100.mbtiles"_s});
    EXPECT_EQ(store().item(kHangzhou)->itemStatus, OfflineItemStatus::Installed);
    EXPECT_FALSE(logLines.filter(u"330100.mbtiles not opened this time (too slow to read), kept"_s).isEmpty())
        << logLines.join(u'\n').toStdString();
    OfflineMapTiles::shared().setBudgets({});
    restart();
    EXPECT_EQ(OfflineMapTiles::shared().packageCount(), 1);
    for (const auto& c : faulty) {
        installAsAnEarlierVersionDid(kHangzhou, c.bytes);
        OfflineMapTiles::shared().setBudgets({.openMs = 0});
        restart();
        EXPECT_TRUE(files().isEmpty()) << c.what << ": " << files().join(u',').toStdString();
        EXPECT_EQ(store().item(kHangzhou)->itemStatus, OfflineItemStatus::None) << c.what;
    }

    // Downloaded with no time for the check: faults refused, the slow one installed and drawn.
    OfflineMapTiles::shared().setBudgets({});
    OfflineMapWorker::setCheckBudgetMs(0);
    for (const auto& c : faulty) {
        EXPECT_EQ(downloadServed(c.bytes), OfflineMapStage::Error) << c.what;
        EXPECT_TRUE(files().isEmpty()) << c.what << ": " << files().join(u',').toStdString();
    }
    EXPECT_EQ(downloadServed(slow), OfflineMapStage::Completed);
    EXPECT_EQ(files(), QStringList{u"330100.mbtiles"_s});
    EXPECT_EQ(OfflineMapTiles::shared().packageCount(), 1);
}

TEST_F(OfflinePackagesTest, OnlyTheMetadataKeysUsedAreReadEachBounded) {
    // Before its keys (zooms 10 to 14) a value past the bound on any value read: a reader of
    // the whole table stops there and knows no zooms.
    const QByteArray package = sim::metadataPackage(1, 3 << 20);
    ASSERT_FALSE(package.isEmpty());
    ASSERT_EQ(downloadServed(package), OfflineMapStage::Completed);
    ASSERT_EQ(OfflineMapTiles::shared().packageCount(), 1);
    MKMapView map(QRect(0, 0, 375, 600));
    map.setCenterCoordinate({30.2730, 120.1650});
    map.setZoomLevel(9);
    const int asked = OfflineMapTiles::shared().queryCount();
    (void)draw(map);
    EXPECT_EQ(OfflineMapTiles::shared().queryCount(), asked) << "a zoom the package does not have";
    map.setZoomLevel(12);
    EXPECT_GT(draw(map), 0);
}

// A part is the store's own name: a FIFO there is removed instead of written into, and a link
// there is not followed to a file of someone else's.
TEST_F(OfflinePackagesTest, APartIsWrittenAsARegularFileOnly) {
    loadList();
    QDir().mkpath(dir());
    QTemporaryDir elsewhere;
    const QString theirs = elsewhere.filePath(u"theirs"_s);
    write(theirs, "keep");
    ASSERT_TRUE(QFile::link(theirs, dir() + u"/350200.part"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir() + u"/330100.part"_s).constData(), 0600), 0);
    restart();
    EXPECT_EQ(download(kXiamen), OfflineMapStage::Completed);
    EXPECT_EQ(download(kHangzhou), OfflineMapStage::Completed);
    EXPECT_EQ(files(), (QStringList{u"330100.mbtiles"_s, u"350200.mbtiles"_s}));
    QFile kept(theirs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
}

TEST_F(OfflinePackagesTest, LookupsThatFindNothingAreNotRepeated) {
    // Four tiles at zoom 12 in Hangzhou: every other lookup over the city finds nothing.
    const QByteArray sparse = sim::tilesPackage(4, true);
    ASSERT_EQ(downloadServed(sparse), OfflineMapStage::Completed);
    ASSERT_EQ(OfflineMapTiles::shared().packageCount(), 1);
    MKMapView map(QRect(0, 0, 375, 600));
    map.setZoomLevel(12);
    map.setCenterCoordinate({30.2730, 120.1650});
    (void)draw(map);
    const int asked = OfflineMapTiles::shared().queryCount();
    EXPECT_GT(asked, 4);
    // The same view again, and again: the packages are asked nothing more.
    (void)draw(map);
    (void)draw(map);
    EXPECT_EQ(OfflineMapTiles::shared().queryCount(), asked);
    // New packages: asked again.
    restart();
    (void)draw(map);
    EXPECT_GT(OfflineMapTiles::shared().queryCount(), asked);
}

TEST_F(OfflinePackagesTest, LookupsWaitForTheNextFrameAndASlowPackageIsClosed) {
    loadList();
    ASSERT_EQ(download(kHangzhou), OfflineMapStage::Completed);
    MKMapView map(QRect(0, 0, 375, 600));
    map.setZoomLevel(12);
    map.setCenterCoordinate({30.2730, 120.1650});
    // A frame whose time for lookups is spent asks nothing and asks to be drawn again.
    OfflineMapTiles::shared().setBudgets({.frameMs = 0});
    int redraws = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&MapTileLayer::shared(), &MapTileLayer::tileArrived, [&redraws] { ++redraws; });
    const int before = OfflineMapTiles::shared().queryCount();
    (void)map.takeSnapshot();
    EXPECT_EQ(OfflineMapTiles::shared().queryCount(), before);
    EXPECT_EQ(map.paintStats().tiles, 0);
    EXPECT_TRUE(TestEnvironment::spinUntil([&] { return redraws > 0; }));
    QObject::disconnect(counting);
    OfflineMapTiles::shared().setBudgets({});
    EXPECT_GT(draw(map), 4);

    // Every lookup slow, and a package may cost nothing: the first lookup closes it.
    restart();
    OfflineMapTiles::shared().setBudgets({.slowLookupMs = 0, .packageMs = 0});
    logLines.clear();
    const int reopened = OfflineMapTiles::shared().queryCount();
    EXPECT_LE(draw(map), 1);   // the tile that lookup found, if it found one
    EXPECT_EQ(OfflineMapTiles::shared().queryCount(), reopened + 1);
    EXPECT_EQ(OfflineMapTiles::shared().packageCount(), 0);
    EXPECT_FALSE(logLines.filter(u"330100.mbtiles slow to read, closed"_s).isEmpty()) << logLines.join(u'\n').toStdString();
    // Closed for the session, not removed.
    EXPECT_EQ(store().item(kHangzhou)->itemStatus, OfflineItemStatus::Installed);
}

// A tile whose package lookup waits for the next frame is not fetched from the network
// meanwhile: the package has it.
TEST_F(OfflinePackagesTest, ADeferredLookupFetchesNothing) {
    loadList();
    ASSERT_EQ(download(kHangzhou), OfflineMapStage::Completed);
    QTcpServer tiles;   // takes connections, never answers
    ASSERT_TRUE(tiles.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(MapTileLayer::shared().setUrlTemplate(u"http://127.0.0.1:%1/{z}/{x}/{y}.png"_s.arg(tiles.serverPort())));
    MKMapView map(QRect(0, 0, 375, 600));
    map.setZoomLevel(12);
    map.setCenterCoordinate({30.2730, 120.1650});
    OfflineMapTiles::shared().setBudgets({.frameMs = 0});
    const int fetched = MapTileLayer::shared().fetchesStarted();
    (void)map.takeSnapshot();
    (void)map.takeSnapshot();
    EXPECT_EQ(map.paintStats().tiles, 0);
    EXPECT_EQ(MapTileLayer::shared().fetchesStarted(), fetched);
    // With time for lookups again, the package's tiles are drawn, none of them fetched.
    OfflineMapTiles::shared().setBudgets({});
    EXPECT_GT(draw(map), 4);
    EXPECT_EQ(MapTileLayer::shared().fetchesStarted(), fetched);
    MapTileLayer::shared().setUrlTemplate({});
}

TEST_F(OfflinePackagesTest, FilesLeftBesidePackagesAreSweptAndNoneAreMade) {
    // A package in write-ahead-log mode, installed and drawn: SQLite makes nothing beside it.
    const QByteArray wal = sim::walPackage();
    ASSERT_EQ(downloadServed(wal), OfflineMapStage::Completed);
    MKMapView map(QRect(0, 0, 375, 600));
    map.setZoomLevel(12);
    map.setCenterCoordinate({30.2730, 120.1650});
    (void)draw(map);
    EXPECT_EQ(files(), QStringList{u"330100.mbtiles"_s});
    // What earlier versions left: swept at the next start, the package kept.
    for (const char* name : {"330100.mbtiles-wal", "330100.mbtiles-shm", "350200.checking-wal", "350200.checking-shm",
                             "350200.part"})
        write(dir() + u"/"_s + QLatin1String(name), QByteArray());
    restart();
    EXPECT_EQ(files(), QStringList{u"330100.mbtiles"_s});
    EXPECT_EQ(store().item(kXiamen)->itemStatus, OfflineItemStatus::None);
    // And by clearing.
    for (const char* name : {"330100.mbtiles-wal", "330100.mbtiles-shm", "350200.checking-journal"})
        write(dir() + u"/"_s + QLatin1String(name), QByteArray("x"));
    EXPECT_TRUE(store().clearDisk());
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

TEST_F(OfflinePackagesTest, ARefusedDownloadLeavesNothingAndSaysSo) {
    // More than the list announced: refused before anything is kept.
    service().setFault(kHangzhou, {.streamBytes = 100000, .extraBytes = 100000});
    auto* screen = open();
    tap(screen, kHangzhou, 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !screen->downloadingItems.contains(kHangzhou); }, 20000));
    EXPECT_EQ(detail(screen, kHangzhou), u"错误"_s);
    EXPECT_EQ(label(screen, kHangzhou), u"杭州市"_s);
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

// Holds the check of one package's downloaded file until the check is stopped: a check as slow
// as it gets, whatever the machine's load. Should nothing stop it, the end of the test lets it
// go, or, once the test expects the stop, a generous while after that (so that a check that
// is waited for instead of stopped fails the test rather than hanging it).
class HeldCheck {
public:
    static constexpr int kStopExpectedWithinMs = 30000;

    explicit HeldCheck(const QString& adcode) : m_state(std::make_shared<State>()) {
        OfflineMapWorker::setCheckHook([state = m_state, adcode](const QString& checked, const std::atomic<bool>& stop) {
            if (checked != adcode) return;
            std::unique_lock lock(state->mutex);
            state->entered = true;
            // The stop is a flag without a notification: looked at between short waits.
            while (!stop && !state->released && !state->giveUp.hasExpired())
                state->changed.wait_for(lock, std::chrono::milliseconds(5));
            state->stopped = stop.load();
        });
    }
    void expectStop() {
        const std::lock_guard lock(m_state->mutex);
        m_state->giveUp = QDeadlineTimer(kStopExpectedWithinMs);
    }
    ~HeldCheck() {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->released = true;
        }
        m_state->changed.notify_all();
        OfflineMapStore::shared().cancelAll();   // waits for the check to end
        OfflineMapWorker::setCheckHook({});
    }
    HeldCheck(const HeldCheck&) = delete;
    HeldCheck& operator=(const HeldCheck&) = delete;

    [[nodiscard]] bool entered() const { return read(&State::entered); }
    [[nodiscard]] bool stopped() const { return read(&State::stopped); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        bool stopped = false;
        QDeadlineTimer giveUp{QDeadlineTimer::Forever};
    };
    [[nodiscard]] bool read(bool State::*flag) const {
        const std::lock_guard lock(m_state->mutex);
        return (*m_state).*flag;
    }
    std::shared_ptr<State> m_state;
};

TEST_F(OfflinePackagesTest, ACheckHoldsUpNeitherOtherDownloadsNorClearing) {
    HeldCheck held(kXiamen);
    auto* screen = open();
    auto xiamen = std::make_shared<std::atomic<int>>(-1);
    ASSERT_TRUE(store().download(*store().item(kXiamen), true, [xiamen](const OfflineItem&, OfflineMapStage stage, qint64, qint64) {
        *xiamen = int(stage);
    }));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return held.entered(); }, 60000)) << "stage " << xiamen->load();
    EXPECT_EQ(xiamen->load(), int(OfflineMapStage::Unzip));
    // Hangzhou downloads and installs meanwhile.
    tap(screen, kHangzhou, 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !screen->downloadingItems.contains(kHangzhou); }, 60000));
    EXPECT_EQ(detail(screen, kHangzhou), u"下载完成"_s);
    EXPECT_EQ(xiamen->load(), int(OfflineMapStage::Unzip));
    EXPECT_TRUE(store().isDownloading(kXiamen));
    // Clearing stops the check instead of waiting for it.
    ASSERT_TRUE(driver().tap(u"清空"_s));
    driver().settle();
    held.expectStop();
    ASSERT_TRUE(driver().tapAlertButton(u"是"_s));
    EXPECT_TRUE(held.stopped()) << "clearing waited for the check to end by itself";
    EXPECT_FALSE(store().isDownloading(kXiamen));
    EXPECT_EQ(xiamen->load(), int(OfflineMapStage::Cancelled));
    TestEnvironment::spinUntil([] { return false; }, 300);   // anything still under way would write now
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

namespace {
// Quits as the program does when its window closes: the event loop ends and the application
// says it is about to quit.
void quitTheProgram() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::exec();
}
}  // namespace

// A whole download whose check is stopped by a pause or by quitting stays as the part: the row
// shows it paused with its full size, and the next download checks and installs it without a
// word to the server (a range from its end on would be refused).
TEST_F(OfflinePackagesTest, ACheckStoppedByAPauseOrQuittingKeepsTheDownloadForAResume) {
    const qint64 size = service().packageBytes(kHangzhou).size();
    for (const bool quit : {false, true}) {
        const char* what = quit ? "quit" : "paused";
        auto* screen = open();
        {
            HeldCheck held(kHangzhou);
            tap(screen, kHangzhou, 0);
            ASSERT_TRUE(TestEnvironment::spinUntil([&] { return held.entered(); }, 60000)) << what;
            held.expectStop();
            if (quit) {
                quitTheProgram();
            } else {
                tap(screen, kHangzhou, 1);
                ASSERT_TRUE(waitEnded(screen, kHangzhou)) << what;
            }
            EXPECT_TRUE(held.stopped()) << what;
        }
        EXPECT_EQ(files(), QStringList{u"330100.part"_s}) << what << ": " << files().join(u',').toStdString();
        EXPECT_EQ(QFileInfo(dir() + u"/330100.part"_s).size(), size) << what;
        if (quit) {
            restart();   // the next start
            screen = open();
        } else {
            EXPECT_EQ(detail(screen, kHangzhou), u"取消"_s) << what;
        }
        EXPECT_EQ(label(screen, kHangzhou), u"杭州市(缓存)"_s) << what;
        EXPECT_EQ(store().item(kHangzhou)->downloadedSize, size) << what;
        EXPECT_EQ(offered(screen, kHangzhou), (QStringList{u"download"_s, u"delete"_s}))
            << what << ": " << offered(screen, kHangzhou).join(u',').toStdString();

        const int requests = service().requestCount();
        tap(screen, kHangzhou, 0);
        ASSERT_TRUE(waitEnded(screen, kHangzhou)) << what;
        EXPECT_EQ(detail(screen, kHangzhou), u"下载完成"_s) << what;
        EXPECT_EQ(label(screen, kHangzhou), u"杭州市(已安装)"_s) << what;
        EXPECT_EQ(service().requestCount(), requests) << what;
        EXPECT_EQ(files(), QStringList{u"330100.mbtiles"_s}) << what << ": " << files().join(u',').toStdString();
        QFile installed(dir() + u"/330100.mbtiles"_s);
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        EXPECT_EQ(installed.readAll(), service().packageBytes(kHangzhou)) << what;
        store().remove(*store().item(kHangzhou));
    }
}

// Deleting a package whose check is under way leaves nothing of it (clearing: the test above
// that holds a check).
TEST_F(OfflinePackagesTest, DeletingDuringTheCheckRemovesEverything) {
    HeldCheck held(kHangzhou);
    auto* screen = open();
    tap(screen, kHangzhou, 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return held.entered(); }, 60000));
    held.expectStop();
    store().remove(*store().item(kHangzhou));
    EXPECT_TRUE(held.stopped());
    TestEnvironment::spinUntil([] { return false; }, 300);   // anything still under way would write now
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
    EXPECT_EQ(label(screen, kHangzhou), u"杭州市"_s);
    EXPECT_EQ(store().item(kHangzhou)->itemStatus, OfflineItemStatus::None);
}

TEST_F(OfflinePackagesTest, ProgressComesAtABoundedRate) {
    service().setFault(kHangzhou, {.bytesPerTick = 4096});
    loadList();
    auto reports = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(store().download(*store().item(kHangzhou), true, [reports, ended](const OfflineItem&, OfflineMapStage stage, qint64, qint64) {
        if (stage == OfflineMapStage::Progress) ++*reports;
        if (stage == OfflineMapStage::Completed || stage == OfflineMapStage::Error) *ended = true;
    }));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return ended->load(); }, 60000));
    const qint64 elapsed = clock.elapsed();
    // The server sent a piece every 20 ms; the store reports at most every 100 ms.
    EXPECT_GT(reports->load(), 0);
    EXPECT_LE(reports->load(), elapsed / OfflineMapWorker::kProgressEveryMs + 2) << elapsed << " ms";
}

TEST(OfflineMapList, OneItemPerCode) {
    const QByteArray digest(64, 'a');
    auto item = [&](const char* name, const char* adcode) {
        return u"{\"name\":\"%1\",\"adcode\":\"%2\",\"size\":100,\"sha256\":\"%3\"}"_s.arg(QString::fromUtf8(name), QLatin1String(adcode),
                                                                                   QString::fromLatin1(digest));
    };
    const QString json = u"{\"version\":\"1\",\"nationwide\":%1,\"municipalities\":[%2,%3],"
                         "\"provinces\":[{\"name\":\"浙江省\",\"adcode\":\"330000\",\"size\":100,\"sha256\":\"%4\","
                         "\"cities\":[%5,%6]}]}"_s.arg(item("全国", "100000"), item("杭州市", "330100"), item("北京市", "330100"),
                                                      QString::fromLatin1(digest), item("宁波市", "330200"), item("全国二", "100000"));
    const auto list = OfflineMapList::parse(json.toUtf8());
    ASSERT_TRUE(list);
    QStringList names;
    for (const OfflineItem* i : list->allItems()) names << i->name;
    EXPECT_EQ(names, (QStringList{u"全国"_s, u"杭州市"_s, u"浙江省"_s, u"宁波市"_s}));
}
