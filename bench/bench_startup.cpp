// Whole-process cold start: the trovu program is started against the in-process simulator
// and runs until its launch screen settles (`--self-test`, without the launch picture's wait).
//   Startup/SavedCity   a second start: straight to the main tab bar on the saved city
//   Startup/FirstStart  an empty documents directory: to the city choice
// Time per iteration is the wall time from starting the process to its exit; the counters
// are what the program reports: settle_ms (from its wiring's start to the settled screen)
// and rss_kB (VmRSS there).
#include "platform/DocumentStore.h"
#include "protocol/ProtocolSettings.h"
#include "shell/CityList.h"
#include "shell/LocalFiles.h"
#include "sim/lib/BusHandlers.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/VersionHandlers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Simulator {
    std::unique_ptr<BusServer> bus;
    std::unique_ptr<CityListService> cityList;

    Simulator() {
        const auto settings = ProtocolSettings::load(ProtocolSettings::defaultPath());
        bus = std::make_unique<BusServer>(settings ? settings->signText : QString());
        BusHandlers::registerBasicHandlers(*bus);
        VersionHandlers::registerVersionHandlers(*bus);
        bus->listen(0);
        cityList = std::make_unique<CityListService>(QStringLiteral("127.0.0.1"), bus->port());
        cityList->listen(0);
    }
    [[nodiscard]] bool ok() const { return bus->port() != 0 && cityList->port() != 0; }
};

Simulator& simulator() {
    static Simulator s;
    return s;
}

// A documents directory whose "cities" file holds the published list with Hangzhou chosen.
void saveChosenCity(const QString& dir) {
    DocumentStore::instance().setDocumentsDirectory(dir);
    const auto parsed =
        CityList::parse(simulator().cityList->listFor(QString::fromLatin1(CityListService::kNewPath)), QStringLiteral("0571"));
    if (parsed) LocalFiles::saveList(QStringLiteral("cities"), parsed->cities);
}

struct RunResult {
    bool ok = false;
    QString where;
    double settleMs = 0;
    double rssKb = 0;
    double wallSeconds = 0;
};

// Runs the program while the simulator keeps answering (its event loop turns here).
RunResult runOnce(const QString& documents) {
    QProcess process;
    process.setProgram(QStringLiteral(TROVU_APP_PATH));
    const Simulator& sim = simulator();
    process.setArguments({QStringLiteral("--self-test"), QStringLiteral("--no-launch-wait"), QStringLiteral("--documents"),
                          documents, QStringLiteral("--city-list"), QStringLiteral("127.0.0.1:%1").arg(sim.cityList->port()),
                          QStringLiteral("--bus-server"), QStringLiteral("127.0.0.1:%1").arg(sim.bus->port())});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QElapsedTimer wall;
    wall.start();
    process.start();
    QDeadlineTimer deadline(30000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForFinished(1);
    }
    RunResult result;
    result.wallSeconds = wall.nsecsElapsed() / 1e9;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    static const QRegularExpression line(QStringLiteral("settled on (\\w+) after (\\d+) ms, VmRSS (-?\\d+) kB"));
    const auto match = line.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (process.exitCode() != 0 || !match.hasMatch()) return result;
    result.ok = true;
    result.where = match.captured(1);
    result.settleMs = match.captured(2).toDouble();
    result.rssKb = match.captured(3).toDouble();
    return result;
}

void report(benchmark::State& state, const char* expected, bool savedCity) {
    if (!simulator().ok()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    double settle = 0, rss = 0;
    for (auto _ : state) {
        QTemporaryDir documents;
        if (savedCity) saveChosenCity(documents.path());
        const RunResult r = runOnce(documents.path());
        if (!r.ok || r.where != QLatin1String(expected)) {
            state.SkipWithError("the program did not settle where expected");
            return;
        }
        state.SetIterationTime(r.wallSeconds);
        settle += r.settleMs;
        rss = std::max(rss, r.rssKb);
    }
    state.counters["settle_ms"] = benchmark::Counter(settle, benchmark::Counter::kAvgIterations);
    state.counters["rss_kB"] = rss;
}

void BM_Startup_SavedCity(benchmark::State& state) { report(state, "main", true); }
void BM_Startup_FirstStart(benchmark::State& state) { report(state, "cities", false); }

BENCHMARK(BM_Startup_SavedCity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Startup_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
