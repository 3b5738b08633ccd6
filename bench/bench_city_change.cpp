// A city change in the running program, from posting "changeCity" until the new main tab bar
// is on the window (with the layout it asked for), with the real tab screens, against the
// in-process simulator; and until the rest of that turn has run too (the city's lists are read
// on the turn after the tab bar opens). Two cities have their stop and line lists on file: the demo city
// Hangzhou (the simulator's lists) and Xiamen with the lists of the benchmarks' 15,000-stop
// city. Each iteration changes to Xiamen (timed, the iteration's time) and back to Hangzhou
// (the anchor, measured the same way); between changes the version checks are answered.
// Counters: to_large_ms and to_demo_ms (median; _min the minimum), their ratio, the goal for
// the change to the large city (goal_ms), and to_large_turn_ms and to_demo_turn_ms (median).
#include "app/AppScreens.h"
#include "platform/DocumentStore.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "protocol/ProtocolSettings.h"
#include "shell/AppDelegate.h"
#include "shell/AppWiring.h"
#include "shell/CityList.h"
#include "shell/EditionTable.h"
#include "shell/LocalFiles.h"
#include "shell/SplashViewController.h"
#include "sim/lib/BusHandlers.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/VersionHandlers.h"
#include "LargeCity.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kGoalMs = 15;
const QString kDemo = QStringLiteral("0571");
const QString kLarge = QStringLiteral("0592");

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool waitFor(const std::function<bool()>& predicate, int realTimeoutMs = 10000) {
    QDeadlineTimer deadline(realTimeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired()) return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        RunLoop::advance(0);
    }
    return true;
}

struct Program {
    std::unique_ptr<BusServer> bus;
    std::unique_ptr<CityListService> cityList;
    QTemporaryDir documents;
    std::unique_ptr<AppWiring> wiring;

    // The demo city chosen and its lists saved; Xiamen's lists are the large city's.
    bool start() {
        const auto settings = ProtocolSettings::load(ProtocolSettings::defaultPath());
        bus = std::make_unique<BusServer>(settings ? settings->signText : QString());
        BusHandlers::registerBasicHandlers(*bus);
        VersionHandlers::registerVersionHandlers(*bus);
        if (!bus->listen(0)) return false;
        cityList = std::make_unique<CityListService>(QStringLiteral("127.0.0.1"), bus->port());
        if (!cityList->listen(0)) return false;
        DocumentStore::instance().setDocumentsDirectory(documents.path());
        const auto parsed = CityList::parse(cityList->listFor(QString::fromLatin1(CityListService::kNewPath)), kDemo);
        if (!parsed || !LocalFiles::saveList(QStringLiteral("cities"), parsed->cities)) return false;
        if (!LargeCity::save(kLarge, QStringLiteral("厦门"), QStringLiteral("20261213"))) return false;
        RunLoop::setVirtualTime(true);   // no timer of the program fires by itself meanwhile
        AppOptions o;
        o.documentsDir = documents.path();
        o.cityListHost = QStringLiteral("127.0.0.1:%1").arg(cityList->port());
        o.busServer = QStringLiteral("127.0.0.1:%1").arg(bus->port());
        o.editionsFile = EditionTable::settingsFile();
        o.mapTiles.clear();
        o.noLaunchWait = true;
        registerAppScreens();
        wiring = std::make_unique<AppWiring>(o);
        if (!wiring->start()) return false;
        // The demo city opens; its lists arrive from the server and are saved.
        return waitFor([this] { return showing(kDemo) && !wiring->app()->localStations.isEmpty(); }) && settle();
    }

    [[nodiscard]] bool showing(const QString& code) const {
        const SplashViewController* splash = wiring->splash();
        return splash && splash->isShowingMain() &&
               wiring->app()->currentCity.value(QStringLiteral("citycode")).toString() == code;
    }

    // The replies of the last change answered, the old tab bar gone.
    bool settle() {
        const bool done = waitFor([this] { return !wiring->app()->isCheckingLocalData(); });
        RunLoop::processEvents();   // with the deferred deletions
        return done;
    }

    struct Times {
        double tabBar = -1;   // until the new tab bar is up with its layout; < 0 when it did not open
        double turn = -1;     // until what the change posted for the next turn ran too (the lists)
    };
    Times change(const QString& code) {
        QVariantMap city;
        for (const QVariant& v : wiring->app()->cities)
            if (v.toMap().value(QStringLiteral("citycode")).toString() == code) city = v.toMap();
        Times t;
        QElapsedTimer clock;
        clock.start();
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("changeCity"), city);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (showing(code)) t.tabBar = clock.nsecsElapsed() / 1e6;
        QCoreApplication::sendPostedEvents();
        if (!wiring->app()->localStations.isEmpty()) t.turn = clock.nsecsElapsed() / 1e6;
        return t;
    }
};

void BM_CityChange(benchmark::State& state) {
    Program program;
    if (!program.start()) {
        state.SkipWithError("the program did not open the demo city");
        return;
    }
    std::vector<double> large, demo, largeTurn, demoTurn;
    for (auto _ : state) {
        const Program::Times toLarge = program.change(kLarge);
        const bool largeSettled = program.settle();
        const Program::Times toDemo = program.change(kDemo);
        const bool demoSettled = program.settle();
        if (toLarge.tabBar < 0 || toDemo.tabBar < 0 || toLarge.turn < 0 || toDemo.turn < 0 || !largeSettled ||
            !demoSettled || program.wiring->app()->localStations.size() < 20) {
            state.SkipWithError("a city change did not open its tab bar with its lists");
            return;
        }
        state.SetIterationTime(toLarge.tabBar / 1000);
        large.push_back(toLarge.tabBar);
        demo.push_back(toDemo.tabBar);
        largeTurn.push_back(toLarge.turn);
        demoTurn.push_back(toDemo.turn);
    }
    const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    state.counters["to_large_ms"] = median(large);
    state.counters["to_large_ms_min"] = least(large);
    state.counters["to_demo_ms"] = median(demo);
    state.counters["to_demo_ms_min"] = least(demo);
    state.counters["large_vs_demo"] = median(large) / median(demo);
    state.counters["goal_ms"] = kGoalMs;
    state.counters["to_large_turn_ms"] = median(largeTurn);
    state.counters["to_demo_turn_ms"] = median(demoTurn);
    std::printf("\ncity change until the new tab bar is up (median / min): to the 15,000-stop city %.1f / %.1f ms "
                "(goal %.0f ms), to the demo city %.1f / %.1f ms, ratio %.2f\n"
                "with the rest of that turn (the lists read): %.1f / %.1f ms and %.1f / %.1f ms\n",
                median(large), least(large), kGoalMs, median(demo), least(demo), median(large) / median(demo),
                median(largeTurn), least(largeTurn), median(demoTurn), least(demoTurn));
    program.wiring.reset();
    RunLoop::setVirtualTime(false);
}
BENCHMARK(BM_CityChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
