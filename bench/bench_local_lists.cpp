// Loading and saving the local stop and line lists and the histories of a large city
// (15,000 stops, 1,500 line directions), as a city change does.
#include "platform/DocumentStore.h"
#include "protocol/BusLineVerObj.h"
#include "shell/LocalFiles.h"
#include "shell/LocalLists.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kCode = QStringLiteral("0571");

QString stopName(int i) {
    static const char16_t* parts[] = {u"火车东站", u"武林广场", u"西湖文化广场", u"黄龙体育中心", u"城站", u"龙翔桥"};
    return QString::fromUtf16(parts[i % 6]) + QString::number(i);
}

struct Fixture {
    QTemporaryDir dir;
    LocalLists::Stations stations;
    LocalLists::Routes routes;
    QVariantList history;

    Fixture() {
        DocumentStore::instance().setDocumentsDirectory(dir.path());
        QList<QString> names;
        for (int i = 0; i < 15000; ++i) names.append(stopName(i));
        stations = LocalLists::stationsFromNames(names, kCode);
        stations.version = QStringLiteral("20261201");
        QList<BusLineVerObj> lines;
        for (int i = 0; i < 1500; ++i) {
            BusLineVerObj l;
            l.busName = QStringLiteral("%1路").arg(i / 2);
            l.upperOrDown = QString::number(i % 2);
            l.from = stopName(i);
            l.to = stopName(i + 7);
            l.beginTime = QStringLiteral("06:00");
            l.endTime = QStringLiteral("22:00");
            lines.append(l);
        }
        routes = LocalLists::routesFromLines(lines, kCode, QStringLiteral("杭州"));
        routes.version = QStringLiteral("20261201");
        for (int i = 0; i < 50; ++i)
            history.append(QVariantMap{{QStringLiteral("type"), QStringLiteral("1")},
                                       {QStringLiteral("routenumber"), QStringLiteral("%1路").arg(i)},
                                       {QStringLiteral("stationname"), stopName(i)}});
        LocalLists::saveStations(kCode, stations);
        LocalLists::saveRoutes(kCode, routes);
        LocalFiles::saveList(LocalFiles::cityFileName(LocalFiles::kHistoryQuery, kCode), history);
    }
};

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
        benchmark::DoNotOptimize(s.stations.size() + r.routes.size() + h.size());
        if (s.stations.size() != f.stations.stations.size()) state.SkipWithError("stations lost");
    }
}
BENCHMARK(BM_LoadCityLists)->Unit(benchmark::kMillisecond);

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
