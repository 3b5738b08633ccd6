// Map frames with raster tiles (cached in memory, as after the first look): a still frame, a
// drag and a pinch across zoom levels; and a whole offline package of a city downloaded,
// checked and installed from the simulator.
#include "platform/Log.h"
#include "platform/OfflineMapStore.h"
#include "platform/RunLoop.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MapTileLayer.h"
#include "sim/lib/OfflineMapService.h"
#include "sim/lib/TileService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

// Pumps Qt events in slices of up to 20 ms until done() holds or ms (60 s by default) runs out.
// The result is done() checked once more, so a condition met right at the deadline still counts.
bool spinUntil(const std::function<bool()>& done, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A local tile server on a free port (listen(0)), the shared tile layer pointed at its URL
// template, and a 375×603 view whose tiles are fetched into memory before any timing.
struct TileMap {
    TileService service;
    std::unique_ptr<MKMapView> map;
    // Same size as the view, so each render fills the whole frame.
    QImage frame{375, 603, QImage::Format_ARGB32_Premultiplied};

    TileMap() {
        service.listen(0);
        MapTileLayer::shared().setUrlTemplate(service.urlTemplate());
        map = std::make_unique<MKMapView>(QRect(0, 0, 375, 603));
        map->setCenterCoordinate({30.2730, 120.1650});
        // Every tile the frames below show, once, into memory.
        for (double zoom : {15.2, 15.4, 15.6, 15.8}) {
            map->setZoomLevel(zoom);
            // At each zoom the view draws at its centre and again 120 px to the right, then pans
            // back, so both positions' tiles are requested and the view ends where it began.
            for (int i = 0; i < 2; ++i) {
                draw();
                map->panBy(QPointF(i ? -120 : 120, 0));
            }
            // Waits until nothing is in flight or queued, so every requested tile has arrived
            // before the next zoom.
            spinUntil([] { return MapTileLayer::shared().inFlight() == 0 && MapTileLayer::shared().queued() == 0; });
        }
        // Starting zoom for the frame benchmarks; the zoom benchmark also returns here when done.
        map->setZoomLevel(15.2);
    }
    void draw() {
        QPainter p(&frame);
        map->render(&p);
    }
};
// Set by main() once TileMap exists; the benchmarks dereference it without checking.
TileMap* g_map = nullptr;

void BM_TileFrame(benchmark::State& state) {
    // One untimed draw first, so the loop times steady-state frames.
    g_map->draw();
    for (auto _ : state) g_map->draw();
    state.counters["tiles"] = g_map->map->paintStats().tiles;
}
BENCHMARK(BM_TileFrame)->Unit(benchmark::kMillisecond);

void BM_TileFramePan(benchmark::State& state) {
    // The sign flips each frame: (40, 20) then (−40, −20). The view moves between two cached
    // positions instead of drifting onto uncached tiles.
    double step = 40;
    for (auto _ : state) {
        g_map->map->panBy(QPointF(step, step / 2));
        step = -step;
        g_map->draw();
    }
}
BENCHMARK(BM_TileFramePan)->Unit(benchmark::kMillisecond);

// Zoom levels 15.2 <-> 15.6: the tiles change from level 15 to level 16 and back.
void BM_TileFrameZoom(benchmark::State& state) {
    bool up = true;
    for (auto _ : state) {
        g_map->map->setZoomLevel(up ? 15.6 : 15.2);
        up = !up;
        g_map->draw();
    }
    g_map->map->setZoomLevel(15.2);
}
BENCHMARK(BM_TileFrameZoom)->Unit(benchmark::kMillisecond);

// Hangzhou's package (zooms 10-14 here) fetched, checked (size, SHA-256, tiles table) and put
// in place, then deleted for the next round.
void BM_PackageDownloadInstall(benchmark::State& state) {
    // Package built only up to zoom 14, and waitBuilt() ensures it exists before the store asks
    // for the list.
    OfflineMapService service;
    service.setMaxZoom(14);
    service.listen(0);
    service.waitBuilt();
    QTemporaryDir dir;
    OfflineMapStore& store = OfflineMapStore::shared();
    store.setServiceAddress(service.address());
    store.setDirectory(dir.path());
    // Store reset and pointed at the temporary directory, then the list requested; without item
    // 330100 within 60 s the run is skipped.
    store.resetForTest();
    store.checkNewestVersion({});
    spinUntil([&] { return store.item(QStringLiteral("330100")).has_value(); });
    const auto item = store.item(QStringLiteral("330100"));
    if (!item) {
        state.SkipWithError("no package list");
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> done{false};
        // Either Completed or Error ends the wait for this round.
        store.download(*item, true, [&done](const OfflineItem&, OfflineMapStage stage, qint64, qint64) {
            if (stage == OfflineMapStage::Completed || stage == OfflineMapStage::Error) done = true;
        });
        // Also waits until the store no longer reports the download as running.
        spinUntil([&] { return done.load() && !store.isDownloading(item->adcode); });
        // Removal is untimed and makes the next round download the package again.
        state.PauseTiming();
        store.remove(*item);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(item->size);
}
// A fixed 3 rounds, each a full download and install.
BENCHMARK(BM_PackageDownloadInstall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The offscreen platform is used unless one is set, and log output is discarded. TileMap is built
// after argument parsing and destroyed before QApplication.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Log::setCaptureHook([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    auto map = std::make_unique<TileMap>();
    g_map = map.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_map = nullptr;
    map.reset();
    return 0;
}
