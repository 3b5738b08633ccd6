// Offline maps against the simulated offline-map server: the list and its states on the
// screen, downloads with progress, pause and resume, a wrong digest, a dropped transfer,
// clearing during a download, an installed city drawn with every server stopped, and hostile
// packages: tiles that never read, a stream past the announced size.
#include "offline_maps_fixture.h"

#include "platform/OfflineMapStore.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/OfflineMapTiles.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableViewCell.h"
#include "realtime/OfflineDetailViewController.h"
#include "sim/lib/HostileMapFiles.h"
#include "sim/lib/OfflineMapService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <condition_variable>
#include <mutex>

TEST_F(OfflineMapsTest, ListGroupsStatesAndHeaders) {
    auto* screen = open();
    EXPECT_EQ(screen->title(), u"20261201"_s);
    EXPECT_EQ(screen->sectionTitles, (QStringList{u"全国"_s, u"直辖市"_s, u"省份"_s}));
    ASSERT_TRUE(screen->nationwide);
    EXPECT_EQ(screen->numberOfSectionsInTableView(nullptr), 3 + screen->provinces.size());
    EXPECT_EQ(screen->heightForHeaderInSection(nullptr, 1), 22);
    EXPECT_EQ(screen->heightForHeaderInSection(nullptr, 3), 42);
    // A province opens and closes, and reloads its section each time.
    EXPECT_EQ(screen->numberOfRowsInSection(nullptr, 3), 0);
    auto* header = qobject_cast<MAHeaderView*>(screen->viewForHeaderInSection(screen->tableView, 3));
    ASSERT_NE(header, nullptr);
    header->toggle();
    EXPECT_EQ(screen->numberOfRowsInSection(nullptr, 3), 1 + screen->provinces.at(0).cities.size());
    header->toggle();
    EXPECT_EQ(screen->numberOfRowsInSection(nullptr, 3), 0);
    delete header;
    // Nothing downloaded: sizes, and the search over the cities by initials.
    EXPECT_EQ(detail(screen, kHangzhou), u"大小:%1"_s.arg(store().item(kHangzhou)->size));
    EXPECT_EQ(label(screen, kHangzhou), u"杭州市"_s);
    EXPECT_EQ(screen->citiesFilterWithKey(u"BJ"_s).size(), 1);
    EXPECT_TRUE(screen->citiesFilterWithKey(u"zz"_s).isEmpty());
    logLines.clear();
    screen->searchAction();
    EXPECT_EQ(logLines.value(0), u"key = bj, result count = 1"_s);
}

TEST_F(OfflineMapsTest, DownloadInstallsAndTheCityDrawsWithEveryServerStopped) {
    auto* screen = open();
    QStringList seen;
    const QString adcode = kHangzhou;
    tap(screen, adcode, 0);
    EXPECT_TRUE(screen->downloadingItems.contains(adcode));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] {
        seen.append(detail(screen, adcode));
        return !screen->downloadingItems.contains(adcode);
    }, 20000));
    EXPECT_EQ(detail(screen, adcode), u"下载完成"_s);
    EXPECT_EQ(label(screen, adcode), u"杭州市(已安装)"_s);
    EXPECT_TRUE(screen->needReloadWhenDisappear);
    const QString file = dir() + u"/330100.mbtiles"_s;
    QFile installed(file);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), service().packageBytes(adcode));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(files(), QStringList{u"330100.mbtiles"_s});

    // No tile server, and the map shows the city's streets from the package.
    MapTileLayer::shared().setUrlTemplate({});
    MKMapView map(QRect(0, 0, 375, 600));
    map.setZoomLevel(13);
    map.setCenterCoordinate({30.2730, 120.1650});
    (void)map.takeSnapshot();   // asks for the tiles, decoded meanwhile
    ASSERT_TRUE(TestEnvironment::spinUntil([] { return MapTileLayer::shared().inFlight() == 0; }, 30000));
    (void)map.takeSnapshot();
    EXPECT_GT(map.paintStats().tiles, 4);
    // Deleting it leaves nothing behind.
    tap(screen, adcode, 2);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(label(screen, adcode), u"杭州市"_s);
    (void)map.takeSnapshot();
    EXPECT_EQ(map.paintStats().tiles, 0);
}

TEST_F(OfflineMapsTest, PauseAndResumeGiveTheSameBytes) {
    auto* screen = open();
    const QString adcode = kHangzhou;
    service().setFault(adcode, {.bytesPerTick = 16384});
    tap(screen, adcode, 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return store().item(adcode)->downloadedSize > 40000; }, 20000));
    tap(screen, adcode, 1);
    ASSERT_TRUE(waitEnded(screen, adcode));
    EXPECT_EQ(detail(screen, adcode), u"取消"_s);
    EXPECT_EQ(label(screen, adcode), u"杭州市(缓存)"_s);
    const qint64 kept = QFileInfo(dir() + u"/330100.part"_s).size();
    EXPECT_GT(kept, 0);
    service().clearFaults();
    tap(screen, adcode, 0);
    ASSERT_TRUE(waitEnded(screen, adcode));
    EXPECT_EQ(detail(screen, adcode), u"下载完成"_s);
    EXPECT_TRUE(service().rangesAsked().contains(u"bytes=%1-"_s.arg(kept)));
    QFile installed(dir() + u"/330100.mbtiles"_s);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), service().packageBytes(adcode));
}

TEST_F(OfflineMapsTest, FaultsInstallNothingAndDroppedTransfersResume) {
    // A wrong digest: nothing is installed and no part is kept.
    service().setFault(kXiamen, {.wrongDigest = true});
    auto* screen = open();
    tap(screen, kXiamen, 0);
    ASSERT_TRUE(waitEnded(screen, kXiamen));
    EXPECT_EQ(detail(screen, kXiamen), u"错误"_s);
    EXPECT_TRUE(files().isEmpty());

    // A transfer dropped mid-way keeps what came; the next try goes on from there.
    service().clearFaults();
    service().setFault(kHangzhou, {.dropAfterBytes = 20000});
    tap(screen, kHangzhou, 0);
    ASSERT_TRUE(waitEnded(screen, kHangzhou));
    EXPECT_EQ(detail(screen, kHangzhou), u"错误"_s);
    EXPECT_EQ(label(screen, kHangzhou), u"杭州市(缓存)"_s);
    service().clearFaults();
    tap(screen, kHangzhou, 0);
    ASSERT_TRUE(waitEnded(screen, kHangzhou));
    EXPECT_EQ(detail(screen, kHangzhou), u"下载完成"_s);
    EXPECT_FALSE(service().rangesAsked().filter(u"bytes="_s).isEmpty());
}

TEST_F(OfflineMapsTest, ClearingDuringADownloadLeavesTheFolderEmptyAndTheRowAsBeforeTheDownload) {
    auto* screen = open();
    service().setFault(kHangzhou, {.bytesPerTick = 8192});
    tap(screen, kHangzhou, 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return store().item(kHangzhou)->downloadedSize > 0; }, 20000));
    ASSERT_TRUE(driver().tap(u"清空"_s));
    driver().settle();
    // "否" first: nothing changes.
    auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->message(), u"是否删除已下载的离线地图？"_s);
    driver().tapAlertButton(u"否"_s);
    EXPECT_TRUE(store().isDownloading(kHangzhou));
    ASSERT_TRUE(driver().tap(u"清空"_s));
    driver().settle();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1);
    ASSERT_TRUE(driver().tapAlertButton(u"是"_s));
    EXPECT_EQ(lastToast(), u"离线地图清空完成！"_s);
    EXPECT_FALSE(store().isDownloading(kHangzhou));
    TestEnvironment::spinUntil([] { return false; }, 300);   // anything still under way would write now
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
    // The row shows what a package never downloaded shows: its name and size, and the download
    // button alone (the stopped download's last reports came in meanwhile and changed nothing).
    driver().settle();
    UITableViewCell* cell = screen->tableView->cellForRowAtIndexPath(rowOf(screen, kHangzhou));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), u"杭州市"_s);
    EXPECT_EQ(cell->detailTextLabel()->text(), u"大小:%1"_s.arg(service().packageBytes(kHangzhou).size()));
    EXPECT_EQ(offered(screen, kHangzhou), QStringList{u"download"_s});
    EXPECT_EQ(store().item(kHangzhou)->itemStatus, OfflineItemStatus::None);
    // And it downloads again from the start.
    service().clearFaults();
    const QStringList rangesBefore = service().rangesAsked();
    tap(screen, kHangzhou, 0);
    ASSERT_TRUE(waitEnded(screen, kHangzhou));
    EXPECT_EQ(detail(screen, kHangzhou), u"下载完成"_s);
    EXPECT_EQ(service().rangesAsked(), rangesBefore);
}

TEST_F(OfflineMapsTest, NewerVersionMarksInstalledPackagesAndProgressWithoutTotal) {
    auto* screen = open();
    tap(screen, kXiamen, 0);
    ASSERT_TRUE(waitEnded(screen, kXiamen));
    service().setVersion(u"20270101"_s);
    screen->checkNewestVersionAction();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return screen->title() == u"20270101"_s; }));
    EXPECT_EQ(label(screen, kXiamen), u"厦门市(有更新)"_s);
    EXPECT_EQ(screen->_expandedSections.size(), 3 + screen->provinces.size());
    // A progress report with no total shows the bytes only.
    screen->downloadStages.insert(kHangzhou, {OfflineMapStage::Progress, 5, 0});
    EXPECT_EQ(detail(screen, kHangzhou), u"5/0"_s);
    screen->downloadStages.insert(kHangzhou, {OfflineMapStage::Progress, 1, 3});
    EXPECT_EQ(detail(screen, kHangzhou), u"1/3(33.3%)"_s);
}

TEST_F(OfflineMapsTest, PackageWhoseTilesNeverReadIsRefusedAndTheStoreGoesOn) {
    // A check that never ended in an earlier run left its file: it is not looked at again.
    QDir().mkpath(dir());
    QFile stale(dir() + u"/330100.checking"_s);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(sim::endlessPackage());
    stale.close();
    store().resetForTest();   // as at the next start
    OfflineMapTiles::install();
    // Its size and digest are the list's; its tiles are a query without end.
    service().setFault(kXiamen, {.endlessTiles = true});
    auto* screen = open();
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
    tap(screen, kXiamen, 0);
    ASSERT_TRUE(waitEnded(screen, kXiamen));
    EXPECT_EQ(detail(screen, kXiamen), u"错误"_s);
    EXPECT_EQ(label(screen, kXiamen), u"厦门市"_s);
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
    // The transfers are not held up by it.
    tap(screen, kHangzhou, 0);
    ASSERT_TRUE(waitEnded(screen, kHangzhou));
    EXPECT_EQ(detail(screen, kHangzhou), u"下载完成"_s);
}

TEST_F(OfflineMapsTest, InstalledPackageWhoseTilesNeverReadIsNotOpened) {
    // Installed by an earlier version, which only read one row of it.
    QDir().mkpath(dir());
    QFile package(dir() + u"/350200.mbtiles"_s);
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(sim::endlessPackage());
    package.close();
    QFile installed(dir() + u"/installed.json"_s);
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write(R"({"350200":"20261201"})");
    installed.close();
    store().resetForTest();
    OfflineMapTiles::install();
    EXPECT_EQ(OfflineMapTiles::shared().packageCount(), 0);
    EXPECT_FALSE(logLines.filter(u"350200.mbtiles not readable"_s).isEmpty()) << logLines.join(u'\n').toStdString();
    // Xiamen draws (no tile at hand) instead of waiting on the package.
    MapTileLayer::shared().setUrlTemplate({});
    MKMapView map(QRect(0, 0, 375, 600));
    map.setZoomLevel(12);
    map.setCenterCoordinate({24.4798, 118.0894});
    (void)map.takeSnapshot();
    EXPECT_EQ(map.paintStats().tiles, 0);
}

TEST_F(OfflineMapsTest, TransferIsHeldBackWhileTheStoreCannotTakeIt) {
    // A fast server sends what its list announced; the store's thread is busy meanwhile.
    const qint64 announced = qint64(256) << 20;
    service().setFault(kHangzhou, {.streamBytes = announced});
    store().checkNewestVersion({});
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return store().item(kHangzhou).has_value(); }));
    // The callback runs on the store's thread and holds it at the first progress until let go.
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        bool busy = true;
        std::atomic<bool> blocked{false}, ended{false};
        std::atomic<int> lastStage{-1};
        void release() {
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            released.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    struct ReleaseAtExit {
        std::shared_ptr<Gate> gate;
        ~ReleaseAtExit() { gate->release(); }
    } releaseAtExit{gate};
    const bool started = store().download(*store().item(kHangzhou), false,
                                          [gate](const OfflineItem&, OfflineMapStage stage, qint64, qint64) {
        gate->lastStage = int(stage);
        if (stage == OfflineMapStage::Progress && !gate->blocked.exchange(true)) {
            std::unique_lock lock(gate->mutex);
            gate->released.wait(lock, [&] { return !gate->busy; });
        }
        if (stage == OfflineMapStage::Error || stage == OfflineMapStage::Completed) gate->ended = true;
    });
    ASSERT_TRUE(started);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return gate->blocked.load(); }, 20000));
    // Whatever the server gets rid of now is held by the program: it must stall early.
    const qint64 atBlock = service().streamedBytes();
    TestEnvironment::spinUntil([&] { return service().streamedBytes() - atBlock >= 48 << 20; }, 1500);
    const qint64 streamed = service().streamedBytes() - atBlock;
    gate->release();
    EXPECT_LT(streamed, 48 << 20);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return gate->ended.load() && !store().isDownloading(kHangzhou); }, 60000));
    EXPECT_EQ(gate->lastStage.load(), int(OfflineMapStage::Error));
    EXPECT_NE(store().item(kHangzhou)->itemStatus, OfflineItemStatus::Installed);

    // Twice what the list announced, by the reply's own length: refused before any of it is taken.
    service().setFault(kHangzhou, {.streamBytes = announced, .extraBytes = announced});
    const qint64 before = service().streamedBytes();
    auto ended = std::make_shared<std::atomic<int>>(-1);
    ASSERT_TRUE(store().download(*store().item(kHangzhou), false, [ended](const OfflineItem&, OfflineMapStage stage, qint64, qint64) {
        if (stage == OfflineMapStage::Error || stage == OfflineMapStage::Completed) *ended = int(stage);
    }));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return ended->load() >= 0 && !store().isDownloading(kHangzhou); }, 60000));
    EXPECT_EQ(ended->load(), int(OfflineMapStage::Error));
    EXPECT_LT(service().streamedBytes() - before, 48 << 20);
}

TEST(OfflineMapList, RefusesWhatCouldNameAFileOrLie) {
    const QByteArray digest(64, 'a');
    auto item = [&](const char* adcode, double size, const QByteArray& sha) {
        return u"{\"name\":\"X\",\"adcode\":\"%1\",\"size\":%2,\"sha256\":\"%3\"}"_s.arg(QLatin1String(adcode))
            .arg(size)
            .arg(QString::fromLatin1(sha));
    };
    const struct {
        QString entry;
        bool kept;
    } cases[] = {
        {item("330100", 100, digest), true},
        {item("../../x", 100, digest), false},
        {item("3301000", 100, digest), false},
        {item("330100", -1, digest), false},
        {item("330100", 0, digest), false},
        {item("330100", 0.5, digest), false},
        {item("330100", 1e18, digest), false},
        {item("330100", 100, QByteArray(63, 'a')), false},
        {item("330100", 100, QByteArray(64, 'G')), false},
    };
    for (const auto& c : cases) {
        const QByteArray json = (u"{\"version\":\"1\",\"municipalities\":["_s + c.entry + u"]}"_s).toUtf8();
        const auto list = OfflineMapList::parse(json);
        EXPECT_EQ(list.has_value(), c.kept) << c.entry.toStdString();
    }
    EXPECT_FALSE(OfflineMapList::parse("[]"));
    EXPECT_FALSE(OfflineMapList::parse("{\"municipalities\":[]}"));
}
