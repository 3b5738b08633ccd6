// Memory under hostile map input, all on loopback: a tile server answering every tile with a
// decompression bomb (a PNG of some kilobytes that declares SIDE by SIDE pixels), a package
// server streaming past the size its list announced, and a package whose tiles query never
// ends. The figures are the process's resident memory in MiB once the input has been dealt
// with (rss_mib) and its peak so far (peak_mib): run one benchmark at a time
// (--benchmark_filter) for a peak of its own. Sizes from the environment:
// TROVU_BOMB_TILES (8), TROVU_BOMB_SIDE (4096), TROVU_STREAM_MIB (64, announced; as much again
// is sent past it).
#include "BenchEnv.h"
#include "OffscreenBenchMain.h"
#include "ProcessMemory.h"
#include "platform/OfflineMapStore.h"
#include "platform/ui/MapTileLayer.h"
#include "sim/lib/HostileMapFiles.h"
#include "sim/lib/OfflineMapService.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QTemporaryDir>


#include <atomic>
#include <functional>

namespace {

bool spinUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void memoryCounters(benchmark::State& state) {
    state.counters["rss_mib"] = rssMiB();
    state.counters["peak_mib"] = peakMiB();
}

// Every tile asked is a bomb; the map asks for TROVU_BOMB_TILES different ones.
void BM_BombTiles(benchmark::State& state) {
    const int count = envInt("TROVU_BOMB_TILES", 8);
    const int side = envInt("TROVU_BOMB_SIDE", 4096);
    const QByteArray bomb = sim::bombPng(side, side);
    QHttpServer server;
    server.setMissingHandler([&bomb](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write(bomb, "image/png");
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    MapTileLayer& layer = MapTileLayer::shared();
    layer.setUrlTemplate(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port));
    int kept = 0;
    for (auto _ : state) {
        layer.reload();
        for (int i = 0; i < count; ++i) (void)layer.tile({15, 27000 + i, 13490});
        spinUntil([&] { return layer.inFlight() == 0 && layer.queued() == 0; }, 120000);
        kept = 0;
        for (int i = 0; i < count; ++i) kept += layer.cachedTile({15, 27000 + i, 13490}).isNull() ? 0 : 1;
    }
    memoryCounters(state);
    state.counters["file_kib"] = bomb.size() / 1024.0;
    state.counters["tiles_kept"] = kept;
    layer.setUrlTemplate({});
    layer.reload();
}
BENCHMARK(BM_BombTiles)->Unit(benchmark::kMillisecond)->Iterations(1);

// A download of one hostile package; the figures once it ended or after 30 s.
void hostilePackage(benchmark::State& state, const OfflineMapService::Fault& fault) {
    OfflineMapService service;
    service.setMaxZoom(10);
    service.listen(0);
    service.waitBuilt();
    const QString adcode = QStringLiteral("330100");
    service.setFault(adcode, fault);
    QTemporaryDir dir;
    OfflineMapStore& store = OfflineMapStore::shared();
    store.setServiceAddress(service.address());
    store.setDirectory(dir.path());
    store.resetForTest();
    store.checkNewestVersion({});
    spinUntil([&] { return store.item(adcode).has_value(); }, 30000);
    const auto item = store.item(adcode);
    if (!item) {
        state.SkipWithError("no package list");
        return;
    }
    bool ended = false;
    double seconds = 0;
    for (auto _ : state) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        QElapsedTimer clock;
        clock.start();
        store.download(*item, true, [done](const OfflineItem&, OfflineMapStage stage, qint64, qint64) {
            if (stage == OfflineMapStage::Completed || stage == OfflineMapStage::Error) *done = true;
        });
        ended = spinUntil([&] { return done->load() && !store.isDownloading(adcode); }, 30000);
        seconds = clock.elapsed() / 1000.0;
    }
    // Whatever the transfer let go of is given back by now.
    spinUntil([] { return false; }, 500);
    memoryCounters(state);
    state.counters["ended"] = ended ? 1 : 0;
    state.counters["seconds"] = seconds;
    state.counters["streamed_mib"] = double(service.streamedBytes()) / (1 << 20);
    if (ended) store.resetForTest();
}

void BM_OverlongPackage(benchmark::State& state) {
    const qint64 announced = qint64(envInt("TROVU_STREAM_MIB", 64)) << 20;
    hostilePackage(state, {.streamBytes = announced, .extraBytes = announced});
}
BENCHMARK(BM_OverlongPackage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EndlessPackage(benchmark::State& state) { hostilePackage(state, {.endlessTiles = true}); }
BENCHMARK(BM_EndlessPackage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
