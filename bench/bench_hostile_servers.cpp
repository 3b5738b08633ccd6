// Servers that never stop, against the city-list download and the map's tile layer: a chunked
// body announced as 0x1000000000000000 bytes and sent as fast as it is taken, and reply headers
// that never end (for one tile in eight; the other seven are ordinary). Each runs for
// TROVU_HOSTILE_SECONDS (3) of real time. Figures: the longest the main thread went without
// turning (a 5 ms heartbeat, stall_ms), the process's peak and resident memory in MiB
// (peak_mib, rss_mib; run one benchmark at a time with --benchmark_filter for a peak of its
// own), what the server got out (sent_mib), and for the tiles, the ordinary ones drawn.
#include "OffscreenBenchMain.h"
#include "BenchEnv.h"
#include "MainThreadBeat.h"
#include "ProcessMemory.h"
#include "platform/ui/MapTileLayer.h"
#include "shell/CityListRequest.h"
#include "sim/lib/HostileHttpServer.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QTimer>


#include <functional>

namespace {

using sim::HostileHttpServer;

// Runs the event loop for the benchmark's time with a heartbeat; the longest gap in ms.
qint64 runWatched(const std::function<void()>& each = {}) {
    MainThreadBeat beat(each);
    beat.start();
    QDeadlineTimer deadline(envInt("TROVU_HOSTILE_SECONDS", 3) * 1000);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return beat.stop();
}

// The city list asked again whenever the last ask ended, as the launch and the city choice do.
void BM_EndlessChunkCityList(benchmark::State& state) {
    HostileHttpServer server(HostileHttpServer::Reply::EndlessChunk, qint64(1) << 40);
    QObject owner;
    int failures = 0;
    qint64 stall = 0;
    for (auto _ : state) {
        std::function<void()> ask = [&] {
            auto* request = new CityListRequest(QUrl(server.base() + QStringLiteral("/city/list")), &owner, [](const QByteArray&) {},
                                                [&](const QString&) {
                                                    ++failures;
                                                    QTimer::singleShot(0, &owner, ask);
                                                });
            request->start();
        };
        ask();
        stall = runWatched();
    }
    state.counters["stall_ms"] = double(stall);
    state.counters["peak_mib"] = peakMiB();
    state.counters["rss_mib"] = rssMiB();
    state.counters["sent_mib"] = server.written() / double(1 << 20);
    state.counters["failures"] = failures;
}
BENCHMARK(BM_EndlessChunkCityList)->Unit(benchmark::kMillisecond)->Iterations(1);

QByteArray ordinaryTile() { return HostileHttpServer::plainTile(Qt::darkGreen); }

// Eight tiles asked, one of them (column 0) hostile; asked again as a map redraws.
void hostileTiles(benchmark::State& state, HostileHttpServer::Reply reply) {
    HostileHttpServer server(reply, qint64(1) << 40, QByteArrayLiteral("/15/0/"), ordinaryTile());
    MapTileLayer& layer = MapTileLayer::shared();
    layer.setUrlTemplate(server.base() + QStringLiteral("/{z}/{x}/{y}.png"));
    qint64 stall = 0;
    int drawn = 0;
    for (auto _ : state) {
        layer.reload();
        auto askAll = [&layer] {
            for (int x = 0; x < 8; ++x) (void)layer.tile({15, x, 13490});
        };
        askAll();
        stall = runWatched(askAll);
        drawn = 0;
        for (int x = 1; x < 8; ++x) drawn += layer.cachedTile({15, x, 13490}).isNull() ? 0 : 1;
    }
    state.counters["stall_ms"] = double(stall);
    state.counters["peak_mib"] = peakMiB();
    state.counters["rss_mib"] = rssMiB();
    state.counters["sent_mib"] = server.written() / double(1 << 20);
    state.counters["ordinary_drawn"] = drawn;
    layer.setUrlTemplate({});
    layer.reload();
}

void BM_EndlessChunkTile(benchmark::State& state) { hostileTiles(state, HostileHttpServer::Reply::EndlessChunk); }
BENCHMARK(BM_EndlessChunkTile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EndlessHeadersTile(benchmark::State& state) { hostileTiles(state, HostileHttpServer::Reply::EndlessHeaders); }
BENCHMARK(BM_EndlessHeadersTile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
