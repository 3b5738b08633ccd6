// Main-thread time and memory under hostile offline-map packages, each found installed at a
// start (as an earlier version installed it) and checked as a download would be:
//  - a `tiles` table of TROVU_PACKAGE_ROWS rows (300000) without an index, with a map over it
//    drawn for a few frames with no tile server: the start (start_ms), the longest frame
//    (longest_frame_ms) and whether the package is still in use (package_open);
//  - TROVU_BOMB_VIEWS views (15) of TROVU_BOMB_VIEW_KIB KiB (2000, under the value cap) of SQL each: the download's
//    check (check_ms, on the store's side) and the start (start_ms);
//  - a good package whose metadata holds TROVU_METADATA_VALUES values (240) of
//    TROVU_METADATA_BYTES characters (2,000,000) before its keys: the download's check
//    (check_ms) and the start (start_ms, the main thread's time in opening the packages).
// peak_mib is the process's peak resident memory so far, rss_mib what it holds at the end: run
// one benchmark at a time (--benchmark_filter) for a peak of its own.
#include "BenchEnv.h"
#include "OffscreenBenchMain.h"
#include "platform/MBTilesFile.h"
#include "platform/OfflineMapStore.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/OfflineMapTiles.h"
#include "sim/lib/HostilePackages.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

void memoryCounters(benchmark::State& state) {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) state.counters["rss_mib"] = statm.readAll().split(' ').value(1).toDouble() * 4096 / (1 << 20);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_mib"] = usage.ru_maxrss / 1024.0;
}

// Puts the package where the store keeps Hangzhou's, as installed; the folder.
QString installed(const QTemporaryDir& home, const QByteArray& bytes) {
    const QString dir = home.filePath(QStringLiteral("offline-maps"));
    QDir().mkpath(dir);
    QFile package(dir + QStringLiteral("/330100.mbtiles"));
    package.open(QIODevice::WriteOnly);
    package.write(bytes);
    package.close();
    QFile list(dir + QStringLiteral("/installed.json"));
    list.open(QIODevice::WriteOnly);
    list.write(R"({"330100":"1"})");
    return dir;
}

// A start: the store reads its folder and the map's tile source opens the packages.
qint64 start(const QString& dir) {
    QElapsedTimer clock;
    clock.start();
    OfflineMapStore::shared().setDirectory(dir);
    OfflineMapStore::shared().resetForTest();
    OfflineMapTiles::install();
    return clock.elapsed();
}

void BM_UnindexedPackageFrames(benchmark::State& state) {
    const int rows = envInt("TROVU_PACKAGE_ROWS", 300000);
    QTemporaryDir home;
    const QString dir = installed(home, sim::unindexedPackage(rows));
    MapTileLayer::shared().setUrlTemplate({});
    qint64 startMs = 0, longest = 0;
    for (auto _ : state) {
        startMs = start(dir);
        MKMapView map(QRect(0, 0, 375, 600));
        map.setZoomLevel(12);
        for (int frame = 0; frame < 6; ++frame) {   // opened, then dragged a little each time
            map.setCenterCoordinate({30.2730 - 0.01 * frame, 120.1650 + 0.01 * frame});
            QElapsedTimer clock;
            clock.start();
            (void)map.takeSnapshot();
            longest = std::max(longest, clock.elapsed());
            QCoreApplication::processEvents();
        }
    }
    state.counters["rows"] = rows;
    state.counters["start_ms"] = double(startMs);
    state.counters["longest_frame_ms"] = double(longest);
    state.counters["package_open"] = OfflineMapTiles::shared().packageCount();
    memoryCounters(state);
    OfflineMapTiles::shared().close();
}
BENCHMARK(BM_UnindexedPackageFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// The package checked as a download would be (check_ms), then found installed at a start (start_ms).
void checkAndStart(benchmark::State& state, const QByteArray& package) {
    QTemporaryDir home;
    const QString dir = installed(home, package);
    qint64 checkMs = 0, startMs = 0;
    bool accepted = false;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        accepted = MBTilesFile::holdsTiles(dir + QStringLiteral("/330100.mbtiles"), 5000);
        checkMs = clock.elapsed();
        startMs = start(dir);
    }
    state.counters["check_ms"] = double(checkMs);
    state.counters["accepted"] = accepted ? 1 : 0;
    state.counters["start_ms"] = double(startMs);
    state.counters["package_open"] = OfflineMapTiles::shared().packageCount();
    memoryCounters(state);
    OfflineMapTiles::shared().close();
}

void BM_SchemaBombPackage(benchmark::State& state) {
    const int views = envInt("TROVU_BOMB_VIEWS", 15);
    const int kib = envInt("TROVU_BOMB_VIEW_KIB", 2000);
    checkAndStart(state, sim::schemaBombPackage(views, kib * 1024));
}
BENCHMARK(BM_SchemaBombPackage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MetadataPackage(benchmark::State& state) {
    checkAndStart(state, sim::metadataPackage(envInt("TROVU_METADATA_VALUES", 240), envInt("TROVU_METADATA_BYTES", 2000000)));
}
BENCHMARK(BM_MetadataPackage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
