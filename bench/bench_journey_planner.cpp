// The simulator's journey planner and network loading on a big made-up city: 15,000 stops on a
// 300 m grid and 750 lines of 40-60 stops (1,500 line directions), with street walks.
//   JourneyPlanner/QueryByName       one query between two named stops (wire bytes in and out)
//   JourneyPlanner/QueryByPosition   one query from a position (the stops within 1 km) to a stop
//   JourneyPlanner/Build             the planner's spatial index of the city
//   TransitNetwork/Load13000         reading a 13,000-stop city from its JSON object (indexed)
#include "sim/lib/JourneyPlanner.h"
#include "sim/lib/MapPlaces.h"
#include "sim/lib/TransitNetwork.h"

#include "platform/Log.h"
#include "protocol/JourneyConventions.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

#include <random>

namespace {

// Builds a made-up city as JSON, with stops on a 125-column grid and lines that wander across it
// from fixed seeds, so every run sees the same city. The 15,000-stop city is parsed once into a
// shared TransitNetwork and paired with the street places. Sixty-four stop pairs at least 4 km
// apart are turned into request bytes up front. Each query iteration decodes one request, plans it
// and encodes the result. Build times only the planner's construction over the shared network, and
// Load13000 times only the JSON parse.
constexpr double kCell = 0.0027;   // about 300 m

// Stop i sits at row i / 125 and column i % 125, one kCell apart each way; stop 250, for example,
// lands at row 2, column 0, which is lat 30.0054, lng 120.0.
QJsonObject cityJson(int stops, int lines) {
    const int columns = 125;
    QJsonArray stations, linesJson;
    for (int i = 0; i < stops; ++i)
        stations.append(QJsonObject{{"id", QString::number(i)}, {"name", QStringLiteral("站%1").arg(i)},
                                    {"lat", 30.0 + (i / columns) * kCell}, {"lng", 120.0 + (i % columns) * kCell}});
    // Rounds up so that a partly filled last row still counts; 13,000 stops fill 104 rows exactly,
    // while 15,001 would need 121.
    const int rows = (stops + columns - 1) / columns;
    std::mt19937 random(7);
    for (int l = 0; l < lines; ++l) {
        // A walk across the grid: a start, a heading, steps of one or two cells, turning now and then.
        int r = static_cast<int>(random() % rows), c = static_cast<int>(random() % columns);
        int dr = static_cast<int>(random() % 3) - 1, dc = static_cast<int>(random() % 3) - 1;
        // A zero heading would leave the walk in one place, so it is sent one column on.
        if (dr == 0 && dc == 0) dc = 1;
        QJsonArray order;
        QSet<int> used;
        const int length = 40 + static_cast<int>(random() % 21);
        // The walk takes at most three times its length in steps. Cells already used, and cells
        // past the last stop in a part row, add nothing, so a line can end with fewer than 40
        // stops.
        for (int k = 0; k < length * 3 && order.size() < length; ++k) {
            const int stop = r * columns + c;
            if (stop < stops && !used.contains(stop)) {
                used.insert(stop);
                order.append(QString::number(stop));
            }
            if (random() % 8 == 0) {
                dr = static_cast<int>(random() % 3) - 1;
                dc = static_cast<int>(random() % 3) - 1;
                if (dr == 0 && dc == 0) dr = 1;
            }
            const int step = 1 + static_cast<int>(random() % 2);
            // A step that would leave the grid reverses that heading. The clamp still holds the
            // position inside when the reversed step leaves it too, as on a grid of a single row.
            if (r + dr * step < 0 || r + dr * step >= rows) dr = -dr;
            if (c + dc * step < 0 || c + dc * step >= columns) dc = -dc;
            r = std::clamp(r + dr * step, 0, rows - 1);
            c = std::clamp(c + dc * step, 0, columns - 1);
        }
        // Each line gets two directions; the second gives "reverse" in place of a stop list.
        linesJson.append(QJsonObject{
            {"routeNumber", QStringLiteral("%1路").arg(l + 1)},
            {"speedKmh", 18},
            {"directions", QJsonArray{QJsonObject{{"upperOrDown", "0"}, {"beginTime", "06:00"}, {"endTime", "22:00"}, {"stops", order}},
                                      QJsonObject{{"upperOrDown", "1"}, {"beginTime", "06:00"}, {"endTime", "22:00"}, {"stops", "reverse"}}}}});
    }
    return QJsonObject{{"Big", QJsonObject{{"cityName", "大城"}, {"stations", stations}, {"lines", linesJson}}}};
}

// Built on the first call and reused by every later call, so the planner benchmarks share one
// network.
const std::shared_ptr<const sim::TransitNetwork>& bigNetwork() {
    static const auto network = std::make_shared<const sim::TransitNetwork>(sim::TransitNetwork::fromJson(cityJson(15000, 750)));
    return network;
}

const sim::MapPlaces& streets() {
    static const sim::MapPlaces places = [] {
        sim::MapPlaces p;
        p.addCity(QStringLiteral("0999"), QStringLiteral("大城"), 30.17, 120.17, 60);
        return p;
    }();
    return places;
}

// Seed 11 fixes the pairs. A position start is moved 0.0011 in latitude and 0.0007 in longitude
// off stop a, so it does not sit exactly on a stop.
QList<ZhanZhanSearchParamObj> queries(bool byPosition) {
    const sim::City& city = *bigNetwork()->city(QStringLiteral("Big"));
    std::mt19937 random(11);
    QList<ZhanZhanSearchParamObj> list;
    while (list.size() < 64) {
        const sim::Stop& a = city.stops[static_cast<int>(random() % city.stops.size())];
        const sim::Stop& b = city.stops[static_cast<int>(random() % city.stops.size())];
        // Pairs under 4 km apart are drawn again, so every query spans several grid cells.
        if (sim::metresBetween(a.lat, a.lng, b.lat, b.lng) < 4000) continue;
        ZhanZhanSearchParamObj p;
        p.StartPointName = byPosition ? QStringLiteral("我的位置") : a.name;
        if (byPosition) {
            p.StartPointLat = QString::number(a.lat + 0.0011, 'f', 6);
            p.StartPointLng = QString::number(a.lng + 0.0007, 'f', 6);
        }
        p.EndPointName = b.name;
        p.version = JourneyConventions::kRequestVersion;
        list.append(p);
    }
    return list;
}

// Requests are encoded before the loop. Each iteration then times decode, plan and encode, cycling
// through the 64 queries with i % size.
void query(benchmark::State& state, bool byPosition) {
    Log::setCaptureHook([](const QString&) {});
    const sim::JourneyPlanner planner(bigNetwork(), &streets());
    QList<QByteArray> asked;
    for (const auto& q : queries(byPosition)) asked.append(q.serialize());
    qsizetype i = 0;
    int plans = 0;
    for (auto _ : state) {
        const auto request = ZhanZhanSearchParamObj::deserialize(asked[i++ % asked.size()]);
        const auto result = planner.plan(QStringLiteral("Big"), request);
        plans += static_cast<int>(result.busProposal.transferArr.size());
        benchmark::DoNotOptimize(result.serialize());
    }
    // kAvgIterations divides the plans found by the number of iterations, which gives plans per
    // query.
    state.counters["plans/query"] = benchmark::Counter(plans, benchmark::Counter::kAvgIterations);
}

void BM_QueryByName(benchmark::State& state) { query(state, false); }
void BM_QueryByPosition(benchmark::State& state) { query(state, true); }

void BM_Build(benchmark::State& state) {
    // A fresh planner each iteration; the network is shared, so only the planner's own index is
    // built again.
    for (auto _ : state) benchmark::DoNotOptimize(sim::JourneyPlanner(bigNetwork(), &streets()));
}

void BM_Load13000(benchmark::State& state) {
    // The JSON is built outside the loop, so only fromJson is timed.
    const QJsonObject json = cityJson(13000, 650);
    for (auto _ : state) benchmark::DoNotOptimize(sim::TransitNetwork::fromJson(json));
}

}  // namespace

BENCHMARK(BM_QueryByName)->Name("JourneyPlanner/QueryByName")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryByPosition)->Name("JourneyPlanner/QueryByPosition")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)->Name("JourneyPlanner/Build")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load13000)->Name("TransitNetwork/Load13000")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
