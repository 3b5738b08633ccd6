// One refresh cycle of the favourites tab with 50 followed lines and one live tick of a plan
// list of 20 plans, on shown screens (offscreen), from the simulator's reply bytes:
//   FavouritesRefresh/Cycle   request bytes, decode, nearest and next bus of each line, rows
//   FavouritesRefresh/Decode  the decoding of its reply alone
//   PlanListTick/Cycle        the same for the 30 line directions of 20 plans (10 with a change)
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "query/ZhanZhanResultViewController.h"
#include "realtime/FavViewController.h"
#include "realtime/RouteFavourites.h"
#include "shell/AppDelegate.h"
#include "shell/JourneyRows.h"
#include "sim/lib/RealtimeHandlers.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// Builds a fixed simulated city of 50 lines of 30 stops, then shows either the favourites screen
// or the plan list in an offscreen window. The simulator answers, once and at the fixed time kAt,
// whatever lines the screen asks for, and each iteration encodes the request, decodes that same
// reply, applies it and delivers the events it posted. After the loop each benchmark checks that
// every line got its live row, and otherwise marks itself as failed. main chooses the offscreen
// platform and virtual time before any benchmark runs.
constexpr int kLines = 50;
constexpr int kStops = 30;
constexpr qint64 kAt = 1797120000000;   // 2026-12-13 08:00 +08:00

// kLines lines of kStops stops each, six vehicles on every line.
const sim::City& benchCity() {
    // Each line is its own column of stops 0.004 apart in latitude, and lines stand 0.004 apart in
    // longitude. Stop ids run from 0 to 1499 in order, and measure and reindex run once, after
    // every line has been added.
    static const sim::City city = [] {
        sim::City c;
        c.dir = QStringLiteral("Bench");
        c.cityName = QStringLiteral("大城");
        for (int l = 0; l < kLines; ++l) {
            sim::Line line;
            line.routeNumber = QStringLiteral("%1路").arg(l + 1);
            line.routeId = l + 1;
            line.speedMps = 6;
            line.fleet = sim::Fleet{QStringLiteral("浙A-"), 1000 * (l + 1), 6};
            sim::Direction d{QStringLiteral("0"), QStringLiteral("06:00"), QStringLiteral("22:00"), {}, {}};
            for (int k = 0; k < kStops; ++k) {
                // The index is read before the stop is appended, so the direction names the stop
                // about to be added, and that stop's id equals it.
                d.stops.append(static_cast<int>(c.stops.size()));
                c.stops.append(sim::Stop{QString::number(c.stops.size()), QStringLiteral("%1路站%2").arg(l + 1).arg(k),
                                         30.0 + k * 0.004, 120.0 + l * 0.004});
            }
            line.directions.append(d);
            c.lines.append(line);
        }
        sim::TransitNetwork::measure(c);
        c.reindex();
        return c;
    }();
    return city;
}

// Must give the same name as the city's stops, or the favourites and plans would name stops the
// simulator does not have.
QString stopOf(int line, int k) { return QStringLiteral("%1路站%2").arg(line + 1).arg(k); }

// Holds the app and window for one benchmark. show wraps the screen in a navigation controller,
// makes it visible and processes events so that the screen has made its first request before
// timing.
struct Shown {
    AppDelegate app;
    UIWindow window;
    Shown() { app.currentCity = QVariantMap{{QStringLiteral("citycode"), QStringLiteral("0571")}}; }
    void show(UIViewController* screen) {
        window.setRootViewController(new UINavigationController(screen));
        window.makeKeyAndVisible();
        QApplication::processEvents();
    }
};

void BM_Favourites(benchmark::State& state) {
    Shown shown;
    for (int l = 0; l < kLines; ++l)
        shown.app.routeFav.append(RouteFavourites::entry(QStringLiteral("%1路").arg(l + 1), QStringLiteral("0"),
                                                         stopOf(l, 20), stopOf(l, 0), stopOf(l, kStops - 1)));
    auto* fav = new FavViewController();
    shown.show(fav);
    // The favourites screen builds its request when shown; fewer than 50 directions means the loop
    // would time a smaller refresh.
    if (fav->busLineDirectionVector.busLineDirections.size() != kLines) state.SkipWithError("the lines are not asked for");
    // The reply is made once, outside the loop, so every iteration decodes the same bytes.
    const QByteArray reply = RealtimeHandlers::lineRealtime(benchCity(), fav->busLineDirectionVector, kAt).serialize();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fav->busLineDirectionVector.serialize());
        fav->applyRealtime(RouteRTimeInfoVector::deserialize(reply));
        // Delivers the events posted by applyRealtime within the iteration, so the work they do
        // counts toward its time.
        QApplication::sendPostedEvents();
    }
    if (fav->rtimeDictionary.size() != kLines) state.SkipWithError("not every line has its live row");
}

// Asks for the same lines and stop 20 as the favourites do, without a screen, so only the decoding
// is timed.
void BM_FavouritesDecode(benchmark::State& state) {
    BusLineDirectionVector asked;
    for (int l = 0; l < kLines; ++l) {
        BusLineDirectionObj d;
        d.routeNumber = QStringLiteral("%1路").arg(l + 1);
        d.upperOrDown = QStringLiteral("0");
        d.stationName = stopOf(l, 20);
        asked.busLineDirections.append(d);
    }
    const QByteArray reply = RealtimeHandlers::lineRealtime(benchCity(), asked, kAt).serialize();
    for (auto _ : state) benchmark::DoNotOptimize(RouteRTimeInfoVector::deserialize(reply));
}

// 20 plans: 10 on one line, 10 with a change between two lines.
QVariantList planRows() {
    // Plans 0 to 9 ride line i + 1. Plans 10 to 19 start on line i + 1 and change to line i + 21;
    // plan 10, for example, rides 11路 and then 31路. The lines asked for are therefore 1路 to 20路
    // and 31路 to 40路.
    QList<Transfer> transfers;
    QList<WalkStationParamObj> walks;
    for (int i = 0; i < 20; ++i) {
        Transfer t;
        const int a = i % kLines, b = (i + 20) % kLines;
        t.transferType = i < 10 ? 0 : 1;
        t.startRouteNumberNew = QStringLiteral("%1路").arg(a + 1);
        t.startUpperOrDown = QStringLiteral("0");
        t.startStationName = stopOf(a, 18);
        t.startStationOrder = 18;
        t.endStationOrder = 25;
        t.startBusDistance = QStringLiteral("3000");
        t.startPlanTime = QStringLiteral("12");
        if (t.transferType == 1) {
            t.endRouteNumberNew = QStringLiteral("%1路").arg(b + 1);
            t.endUpperOrDown = QStringLiteral("0");
            t.endChangeStationName = stopOf(b, 15);
            t.changeStationOrderInStartRouteNumber = 22;
            t.changeStationOrderInEndRouteNumber = 15;
            t.endBusDistance = QStringLiteral("2000");
        }
        transfers.append(t);
        WalkStationParamObj w;
        w.startWalk = QStringLiteral("200");
        w.endWalk = QStringLiteral("100");
        walks.append(w);
    }
    return JourneyRows::getTransfersInfo(transfers, walks, QTime(8, 0));
}

void BM_PlanList(benchmark::State& state) {
    Shown shown;
    auto* plans = new ZhanZhanResultViewController();
    shown.show(plans);
    plans->dataArray = planRows();
    const BusLineDirectionVector asked = JourneyRows::createBusLineDirectionVector(plans->dataArray);
    // The 30 are the 20 lines that plans start on and the 10 lines they change to, with none
    // shared.
    if (asked.busLineDirections.size() != 30) state.SkipWithError("not every line of the plans is asked for");
    const QByteArray reply = RealtimeHandlers::lineRealtime(benchCity(), asked, kAt).serialize();
    for (auto _ : state) {
        benchmark::DoNotOptimize(JourneyRows::createBusLineDirectionVector(plans->dataArray).serialize());
        plans->applyRealtime(RouteRTimeInfoVector::deserialize(reply));
        QApplication::sendPostedEvents();
    }
    if (plans->rtimeDictionary.size() != 30) state.SkipWithError("not every line has its live row");
}

}  // namespace

BENCHMARK(BM_Favourites)->Name("FavouritesRefresh/Cycle")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FavouritesDecode)->Name("FavouritesRefresh/Decode")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanList)->Name("PlanListTick/Cycle")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Offscreen is set only when no platform is named, so one chosen from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Virtual time: no refresh timer fires by itself; the screens' own requests have no server.
    RunLoop::setVirtualTime(true);
    Log::setCaptureHook([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    // benchmark::Initialize removes the flags it knows; anything left is reported, and the run
    // ends with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
