// Tiles made to cost more than their bytes, served on loopback to the map's tile layer: a PNG
// of compressed text chunks, a PNG whose image data inflate far past its header, and a
// progressive JPEG of a great many empty scans (each at most the 1 MiB a tile may be), and
// an ordinary tile for comparison. Figures: the longest the main thread went without turning
// (a 5 ms heartbeat, stall_ms), the process's peak and resident memory in MiB (peak_mib,
// rss_mib; run one benchmark at a time with --benchmark_filter for a peak of its own), and
// the tiles kept. Sizes from the environment: TROVU_HOSTILE_TILES (8 tiles asked),
// TROVU_HOSTILE_INFLATE_MIB (what the image data or each text chunk inflate to: 256, the
// issue's files are 1024 for the image data), TROVU_HOSTILE_TEXT_CHUNKS (135).
#include "BenchEnv.h"
#include "OffscreenBenchMain.h"
#include "MainThreadBeat.h"
#include "ProcessMemory.h"
#include "platform/ui/MapTileLayer.h"
#include "sim/lib/HostileHttpServer.h"
#include "sim/lib/HostileTiles.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QHttpServer>
#include <QHttpServerResponder>


#include <functional>

namespace {

QByteArray ordinaryTile() { return sim::HostileHttpServer::plainTile(Qt::darkGreen); }

void hostileTiles(benchmark::State& state, const QByteArray& tile) {
    QHttpServer server;
    server.setMissingHandler([&tile](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write(tile, "image/png");
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    MapTileLayer& layer = MapTileLayer::shared();
    layer.setUrlTemplate(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port));
    const int count = envInt("TROVU_HOSTILE_TILES", 8);
    MainThreadBeat beat;
    qint64 longest = 0;
    int kept = 0;
    for (auto _ : state) {
        layer.reload();
        beat.start();
        for (int i = 0; i < count; ++i) (void)layer.tile({15, 27000 + i, 13490});
        QDeadlineTimer deadline(300000);
        while (!(layer.inFlight() == 0 && layer.queued() == 0) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        longest = beat.stop();
        kept = 0;
        for (int i = 0; i < count; ++i) kept += layer.cachedTile({15, 27000 + i, 13490}).isNull() ? 0 : 1;
    }
    state.counters["stall_ms"] = double(longest);
    state.counters["peak_mib"] = peakMiB();
    state.counters["rss_mib"] = rssMiB();
    state.counters["file_kib"] = tile.size() / 1024.0;
    state.counters["tiles_kept"] = kept;
    layer.setUrlTemplate({});
    layer.reload();
}

qint64 inflateBytes() { return qint64(envInt("TROVU_HOSTILE_INFLATE_MIB", 256)) << 20; }

void BM_OrdinaryTiles(benchmark::State& state) { hostileTiles(state, ordinaryTile()); }
BENCHMARK(BM_OrdinaryTiles)->Unit(benchmark::kMillisecond)->Iterations(1);

// Compressed text chunks before the image data, each inflating to at most 8 MB (libpng's limit).
void BM_TextChunkTiles(benchmark::State& state) {
    hostileTiles(state, sim::textChunkPng(envInt("TROVU_HOSTILE_TEXT_CHUNKS", 135), qMin<qint64>(inflateBytes(), 7900000)));
}
BENCHMARK(BM_TextChunkTiles)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 256 by 256 header over image data of far more rows.
void BM_LongImageDataTiles(benchmark::State& state) { hostileTiles(state, sim::pngOf(256, 256, inflateBytes())); }
BENCHMARK(BM_LongImageDataTiles)->Unit(benchmark::kMillisecond)->Iterations(1);

// As many empty scans as fit in a tile's megabyte.
void BM_ManyScanTiles(benchmark::State& state) {
    const qsizetype base = sim::manyScanJpeg(0).size();
    hostileTiles(state, sim::manyScanJpeg(int((MapTileLayer::kMaxTileBytes - base) / 10)));
}
BENCHMARK(BM_ManyScanTiles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
