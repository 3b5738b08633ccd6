// Whole-process cold start: the trovu program is started against the in-process simulator
// and runs until its launch screen settles (`--self-test`, without the launch picture's wait).
//   Startup/ReturningUser  a returning user: the chosen city and its stop and line lists are on
//                          file; straight to the main tab bar. Each iteration also starts an
//                          empty Qt Widgets window of the same size the same way (empty_window),
//                          and the counters give the medians of the two ratios:
//                          vs_empty_window (wall time) and rss_vs_empty_window (VmRSS).
//   Startup/FirstStart     an empty documents directory: to the city choice
// Time per iteration is the wall time from starting the process to its exit; the counters
// are what the program reports: settle_ms (from its wiring's start to the settled screen)
// and rss_kB (VmRSS there).
#include "platform/DocumentStore.h"
#include "protocol/ProtocolSettings.h"
#include "shell/CityList.h"
#include "shell/EditionTable.h"
#include "shell/LocalFiles.h"
#include "shell/LocalLists.h"
#include "protocol/BusLineVerObj.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/Operator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The simulated operator as trovu-sim assembles it, with the parts a launch talks to.
struct Simulator {
    std::unique_ptr<sim::Operator> simulated;
    BusServer* bus = nullptr;
    CityListService* cityList = nullptr;

    Simulator() {
        const auto settings = ProtocolSettings::load(ProtocolSettings::defaultPath());
        sim::Operator::Options options;
        options.signText = settings ? settings->signText : QString();
        options.parts = sim::Operator::Bus | sim::Operator::CityList;
        simulated = sim::Operator::create(options);
        if (!simulated || !simulated->listen()) return;
        bus = simulated->bus();
        cityList = simulated->cityList();
    }
    [[nodiscard]] bool ok() const { return bus && cityList && bus->port() != 0 && cityList->port() != 0; }
};

Simulator& simulator() {
    static Simulator s;
    return s;
}

// A documents directory whose "cities" file holds the published list with Hangzhou chosen, and
// Hangzhou's stop and line lists as the program saves them after the server sent them.
bool saveReturningUser(const QString& dir) {
    DocumentStore::instance().setDocumentsDirectory(dir);
    const auto parsed =
        CityList::parse(simulator().cityList->listFor(QString::fromLatin1(CityListService::kNewPath)), QStringLiteral("0571"));
    if (!parsed || !LocalFiles::saveList(QStringLiteral("cities"), parsed->cities)) return false;
    QFile file(CityListService::defaultDataDir() + QStringLiteral("/local-lists.json"));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QJsonObject city = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("TrovuHZ")).toObject();
    QList<QString> names;
    for (const QJsonValue& v : city.value(QStringLiteral("stations")).toArray()) names.append(v.toString());
    LocalLists::Stations stations = LocalLists::stationsFromNames(names, QStringLiteral("0571"));
    stations.version = city.value(QStringLiteral("stationVersion")).toString();
    QList<BusLineVerObj> lines;
    for (const QJsonValue& v : city.value(QStringLiteral("routes")).toArray()) {
        const QJsonObject r = v.toObject();
        BusLineVerObj l;
        l.busName = r.value(QStringLiteral("busName")).toString();
        l.upperOrDown = r.value(QStringLiteral("upperOrDown")).toString();
        l.from = r.value(QStringLiteral("from")).toString();
        l.to = r.value(QStringLiteral("to")).toString();
        l.beginTime = r.value(QStringLiteral("beginTime")).toString();
        l.endTime = r.value(QStringLiteral("endTime")).toString();
        lines.append(l);
    }
    LocalLists::Routes routes = LocalLists::routesFromLines(lines, QStringLiteral("0571"), QStringLiteral("杭州"));
    routes.version = city.value(QStringLiteral("routesVersion")).toString();
    return !stations.stations.isEmpty() && !routes.routes.isEmpty() && LocalLists::saveStations(QStringLiteral("0571"), stations) &&
           LocalLists::saveRoutes(QStringLiteral("0571"), routes);
}

struct RunResult {
    bool ok = false;
    QString where;
    double settleMs = 0;
    double rssKb = 0;
    double wallSeconds = 0;
};

// Runs the program while the simulator keeps answering (its event loop turns here).
RunResult runOnce(const QString& documents, const QString& program = QStringLiteral(TROVU_APP_PATH)) {
    QProcess process;
    process.setProgram(program);
    const Simulator& sim = simulator();
    QStringList arguments{QStringLiteral("--self-test"), QStringLiteral("--no-launch-wait"), QStringLiteral("--documents"),
                          documents, QStringLiteral("--city-list"), QStringLiteral("127.0.0.1:%1").arg(sim.cityList->port()),
                          QStringLiteral("--bus-server"), QStringLiteral("127.0.0.1:%1").arg(sim.bus->port())};
    // The shipped edition settings, wherever the benchmark is started from: the edition is known
    // and its services start, as for a user.
    const QString editions = EditionTable::settingsFile();
    if (!editions.isEmpty()) arguments << QStringLiteral("--editions") << editions;
    process.setArguments(arguments);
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

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void report(benchmark::State& state, const char* expected, bool returningUser) {
    if (!simulator().ok()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    double settle = 0, rss = 0;
    std::vector<double> timeRatios, rssRatios, emptyMs;
    for (auto _ : state) {
        QTemporaryDir documents;
        if (returningUser && !saveReturningUser(documents.path())) {
            state.SkipWithError("the lists could not be saved");
            return;
        }
        const RunResult r = runOnce(documents.path());
        if (!r.ok || r.where != QLatin1String(expected)) {
            state.SkipWithError("the program did not settle where expected");
            return;
        }
        state.SetIterationTime(r.wallSeconds);
        settle += r.settleMs;
        rss = std::max(rss, r.rssKb);
        if (returningUser) {
            const RunResult empty = runOnce(documents.path(), QStringLiteral(EMPTY_WINDOW_PATH));
            if (!empty.ok || empty.rssKb <= 0) {
                state.SkipWithError("the empty window did not start");
                return;
            }
            timeRatios.push_back(r.wallSeconds / empty.wallSeconds);
            rssRatios.push_back(r.rssKb / empty.rssKb);
            emptyMs.push_back(empty.wallSeconds * 1000);
        }
    }
    state.counters["settle_ms"] = benchmark::Counter(settle, benchmark::Counter::kAvgIterations);
    state.counters["rss_kB"] = rss;
    if (returningUser) {
        state.counters["empty_window_ms"] = median(emptyMs);
        state.counters["vs_empty_window"] = median(timeRatios);
        state.counters["rss_vs_empty_window"] = median(rssRatios);
    }
}

void BM_Startup_ReturningUser(benchmark::State& state) { report(state, "main", true); }
void BM_Startup_FirstStart(benchmark::State& state) { report(state, "cities", false); }

BENCHMARK(BM_Startup_ReturningUser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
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
