// Loading and saving the local stop and line lists and the histories of a large city
// (15,000 stops, 1,500 line directions), as a city change does.
#include "LargeCity.h"
#include "platform/DocumentStore.h"
#include "shell/LocalFiles.h"
#include "shell/LocalLists.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// City code used by every save and load below, so the benchmarks read exactly the files the
// fixture wrote.
const QString kCode = QStringLiteral("0571");

using LargeCity::stopName;

// Built once: large-city stop and line lists plus 50 history entries, all saved under a temporary
// directory that lasts as long as the static instance.
struct Fixture {
    QTemporaryDir dir;
    LocalLists::Stations stations;
    LocalLists::Routes routes;
    QVariantList history;

    Fixture() {
        // The documents directory is set before anything is saved or loaded.
        DocumentStore::instance().setDocumentsDirectory(dir.path());
        stations = LargeCity::stations(kCode, QStringLiteral("20261201"));
        routes = LargeCity::routes(kCode, QStringLiteral("杭州"), QStringLiteral("20261201"));
        // History entries all have type "1", line names "0路" to "49路" and the stop name with the
        // same index.
        for (int i = 0; i < 50; ++i)
            history.append(QVariantMap{{QStringLiteral("type"), QStringLiteral("1")},
                                       {QStringLiteral("routenumber"), QStringLiteral("%1路").arg(i)},
                                       {QStringLiteral("stationname"), stopName(i)}});
        LocalLists::saveStations(kCode, stations);
        LocalLists::saveRoutes(kCode, routes);
        LocalFiles::saveList(LocalFiles::cityFileName(LocalFiles::kHistoryQuery, kCode), history);
    }
};

// Function-local static, so the first benchmark to run builds and saves everything before its
// timed loop starts.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LoadCityLists(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto s = LocalLists::loadStations(kCode);
        auto r = LocalLists::loadRoutes(kCode, QStringLiteral("杭州"));
        auto h = LocalFiles::loadList(LocalFiles::cityFileName(LocalFiles::kHistoryQuery, kCode));
        // DoNotOptimize on the sum keeps all three loads from being discarded as unused.
        benchmark::DoNotOptimize(s.stations.size() + r.routes.size() + h.size());
        // A station count that differs from what was saved marks the run as errored rather than
        // timing a partial load.
        if (s.stations.size() != f.stations.stations.size()) state.SkipWithError("stations lost");
    }
}
BENCHMARK(BM_LoadCityLists)->Unit(benchmark::kMillisecond);

// Each round overwrites the fixture's files with identical content, so a later load run still
// reads the same data.
void BM_SaveCityLists(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        LocalLists::saveStations(kCode, f.stations);
        LocalLists::saveRoutes(kCode, f.routes);
        LocalFiles::saveList(LocalFiles::cityFileName(LocalFiles::kHistoryQuery, kCode), f.history);
    }
}
BENCHMARK(BM_SaveCityLists)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
