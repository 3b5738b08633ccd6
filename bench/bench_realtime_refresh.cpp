// One refresh cycle of the line screen for a 115-stop line with 30 vehicles on the direction
// shown, from the simulator's reply bytes: decoding, the reply applied to the screen's state
// (map coordinates, vehicle order), the tips panel, the table update, and all of it together
// on a shown screen (offscreen).
//   RealtimeRefresh/Decode         RouteRTimeInfoVector from the bytes
//   RealtimeRefresh/ApplyRefresh   a refresh without the stop list: vehicles converted and sorted
//   RealtimeRefresh/ApplyFirst     the first reply: 115 stops, the shape, the nearest stop
//   RealtimeRefresh/Tips           the two nearest vehicles and their texts
//   RealtimeRefresh/TableUpdate    reloading the 115-row table (rows in view get cells)
//   RealtimeRefresh/Cycle          decode + apply + "receviceRealtime" + rows + tips on the screen;
//                                  its median and minimum (cycle_ms, cycle_ms_min) beside the goal
//                                  (goal_ms, 0.4 ms), also printed as one line
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "realtime/RealtimeLineModel.h"
#include "realtime/RealtimeTips.h"
#include "realtime/RealtimeViewController.h"
#include "sim/lib/RealtimeHandlers.h"
#include "sim/lib/VehicleSimulator.h"

#include "platform/Log.h"
#include "platform/RunLoop.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kStops = 115;
constexpr int kVehicles = 30;
constexpr qint64 kAt = 1797120000000;   // 2026-12-13 08:00 +08:00
constexpr double kCycleGoalMs = 0.4;

sim::City benchCity() {
    sim::City c;
    c.dir = QStringLiteral("TrovuXM");
    c.cityName = QStringLiteral("厦门");
    for (int i = 0; i < kStops; ++i)
        c.stops.append(sim::Stop{QString::number(50000 + i), QStringLiteral("软件园二期站%1").arg(i),
                                 24.45 + i * 0.004, 118.07 + (i % 7) * 0.002});
    sim::Line l;
    l.routeNumber = QStringLiteral("17路");
    l.routeId = 17;
    l.speedMps = 6;
    l.dwellSeconds = 20;
    l.layoverSeconds = 0;
    sim::Direction up{QStringLiteral("0"), QStringLiteral("06:00"), QStringLiteral("22:30"), {}, {}};
    for (int i = 0; i < kStops; ++i) up.stops.append(i);
    l.directions.append(up);   // one direction: the whole fleet runs on it
    l.fleet = sim::Fleet{QStringLiteral("闽D-"), 10000, kVehicles};
    c.lines.append(l);
    sim::TransitNetwork::measure(c);
    return c;
}

QByteArray replyBytes(bool withStops) {
    BusLineDirectionVector asked;
    BusLineDirectionObj d;
    d.routeNumber = QStringLiteral("17路");
    d.upperOrDown = QStringLiteral("0");
    d.readAllStation = withStops;
    d.stationName = QStringLiteral("软件园二期站45");
    asked.busLineDirections.append(d);
    return RealtimeHandlers::lineRealtime(benchCity(), asked, kAt).serialize();
}

RealtimeLineModel::Context context() {
    RealtimeLineModel::Context c;
    c.routeNumber = QStringLiteral("17路");
    c.upperOrDown = QStringLiteral("0");
    c.wantedStation = QStringLiteral("软件园二期站45");
    return c;
}

RealtimeLineModel loadedModel() {
    RealtimeLineModel m;
    m.apply(RouteRTimeInfoVector::deserialize(replyBytes(true)), context());
    return m;
}

void BM_Decode(benchmark::State& state) {
    const QByteArray bytes = replyBytes(false);
    for (auto _ : state) benchmark::DoNotOptimize(RouteRTimeInfoVector::deserialize(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ApplyRefresh(benchmark::State& state) {
    const RouteRTimeInfoVector reply = RouteRTimeInfoVector::deserialize(replyBytes(false));
    RealtimeLineModel m = loadedModel();
    if (m.rTimeBus().size() != kVehicles) state.SkipWithError("not every vehicle is on the line");
    for (auto _ : state) benchmark::DoNotOptimize(m.apply(reply, context()));
}

void BM_ApplyFirst(benchmark::State& state) {
    const RouteRTimeInfoVector reply = RouteRTimeInfoVector::deserialize(replyBytes(true));
    auto c = context();
    c.wantedStation.clear();
    c.position = RealtimeLineModel::toMap(24.60, 118.08);
    for (auto _ : state) {
        RealtimeLineModel m;
        benchmark::DoNotOptimize(m.apply(reply, c));
    }
}

void BM_Tips(benchmark::State& state) {
    const RealtimeLineModel m = loadedModel();
    for (auto _ : state) {
        const auto near = RealtimeTips::getNearAndNextBus(m.rTimeBus(), m.selectedIndex(), 2, m.geometry(), m.lats(), m.lngs());
        for (const auto& bus : near) benchmark::DoNotOptimize(RealtimeTips::tipTexts(bus));
        benchmark::DoNotOptimize(RealtimeTips::findNearBus(m.rTimeBus(), m.selectedIndex()));
    }
}

struct ShownScreen {
    UIWindow window;
    QPointer<RealtimeViewController> screen = new RealtimeViewController();
    ShownScreen() {
        screen->busLineDirectionObj.routeNumber = QStringLiteral("17路");
        screen->busLineDirectionObj.upperOrDown = QStringLiteral("0");
        window.setRootViewController(new UINavigationController(screen));
        window.makeKeyAndVisible();
        QApplication::processEvents();
        screen->showReplyPayload(replyBytes(true));
        QApplication::processEvents();
    }
};

void BM_TableUpdate(benchmark::State& state) {
    ShownScreen shown;
    for (auto _ : state) {
        shown.screen->stationsTable->reloadData();
        QApplication::sendPostedEvents();
    }
}

// The last run's median and minimum cycle, printed once the benchmarks are done.
std::pair<double, double>& cycleFigures() {
    static std::pair<double, double> figures{-1, -1};
    return figures;
}

void BM_Cycle(benchmark::State& state) {
    ShownScreen shown;
    const QByteArray bytes = replyBytes(false);
    if (shown.screen->names().size() != kStops) state.SkipWithError("the stops did not load");
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        shown.screen->showReplyPayload(bytes);
        QApplication::sendPostedEvents();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["cycle_ms"] = median;
    state.counters["cycle_ms_min"] = ms.front();
    state.counters["goal_ms"] = kCycleGoalMs;
    cycleFigures() = {median, ms.front()};
}

}  // namespace

BENCHMARK(BM_Decode)->Name("RealtimeRefresh/Decode");
BENCHMARK(BM_ApplyRefresh)->Name("RealtimeRefresh/ApplyRefresh");
BENCHMARK(BM_ApplyFirst)->Name("RealtimeRefresh/ApplyFirst");
BENCHMARK(BM_Tips)->Name("RealtimeRefresh/Tips");
BENCHMARK(BM_TableUpdate)->Name("RealtimeRefresh/TableUpdate");
BENCHMARK(BM_Cycle)->Name("RealtimeRefresh/Cycle");

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Virtual time: no refresh timer fires by itself; the screen's own requests have no server
    // (and fail at once, quietly).
    RunLoop::setVirtualTime(true);
    Log::setCaptureHook([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (const auto [median, least] = cycleFigures(); median >= 0)
        std::printf("\nrefresh cycle of a %d-stop line with %d vehicles (median / min): %.3f / %.3f ms (goal %.1f ms)\n",
                    kStops, kVehicles, median, least, kCycleGoalMs);
    benchmark::Shutdown();
    return 0;
}
