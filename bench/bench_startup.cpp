// Whole-process cold start: the trovu program is started against the in-process simulator
// and runs until its launch screen settles (`--self-test`, without the launch picture's wait).
//   Startup/FirstStart     an empty documents directory: to the city choice
//   Startup/ReturningUser  a returning user: the chosen city (the demo city) and its stop and
//                          line lists are on file; straight to the main tab bar
//   Startup/LargeCity      the same with the lists of the benchmarks' 15,000-stop city on file
//   Startup/MapMetadata    a returning user with an offline map installed whose metadata holds
//                          TROVU_METADATA_VALUES (240) values of TROVU_METADATA_BYTES (2,000,000)
//   Startup/MapFifo        a returning user whose installed offline map is a FIFO
// Each iteration also starts an empty Qt Widgets window of the same size the same way
// (empty_window), right after the program, so that both meet the same load of a shared
// machine; the figures are ratios to it within the iteration, given as the median and the
// minimum over the iterations: vs_empty_window (wall time from starting the process to its
// exit) and rss_vs_empty_window (VmRSS when settled), each beside its goal (goal_time,
// goal_rss; 0: none); peak_kB is the program's largest VmHWM over the iterations;
// and cpu_vs_empty_window (processor time when settled, all threads: less
// moved by other work on the machine than wall time). A table of all of them is printed at the end.
// Time per iteration is the program's wall time; settle_ms is what the program reports (from
// its wiring's start to the settled screen). $TROVU_BENCH_APP runs another build of the
// program against the same files (for before-and-after figures).
#include "platform/DocumentStore.h"
#include "sim/lib/HostilePackages.h"
#include "shell/CityList.h"
#include "shell/EditionTable.h"
#include "shell/LocalFiles.h"
#include "shell/LocalLists.h"
#include "protocol/BusLineVerObj.h"
#include "BenchEnv.h"
#include "LargeCity.h"
#include "LaunchSimulator.h"
#include "ProcessMemory.h"
#include "sim/lib/CityListService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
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
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Simulator = LaunchSimulator;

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
    double cpuMs = 0;   // processor time of the process when settled (all threads)
    double peakKb = 0;  // its VmHWM, last seen before it ended
};

QString appPath() {
    const QString other = qEnvironmentVariable("TROVU_BENCH_APP");
    return other.isEmpty() ? QStringLiteral(TROVU_APP_PATH) : other;
}

// Runs the program while the simulator keeps answering (its event loop turns here).
RunResult runOnce(const QString& documents, const QString& program) {
    QProcess process;
    process.setProgram(program);
    const Simulator& sim = simulator();
    QStringList arguments{QStringLiteral("--self-test"), QStringLiteral("--self-test-start-only"), QStringLiteral("--no-launch-wait"), QStringLiteral("--documents"),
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
    RunResult result;
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        result.peakKb = std::max(result.peakKb, statusKb(QString::number(process.processId()), "VmHWM"));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForFinished(1);
    }
    result.wallSeconds = wall.nsecsElapsed() / 1e9;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    static const QRegularExpression line(
        QStringLiteral("settled on (\\w+) after (\\d+) ms, VmRSS (-?\\d+) kB(?:, CPU (\\d+) ms)?"));
    const auto match = line.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (process.exitCode() != 0 || !match.hasMatch()) return result;
    result.ok = true;
    result.where = match.captured(1);
    result.settleMs = match.captured(2).toDouble();
    result.rssKb = match.captured(3).toDouble();
    result.cpuMs = match.captured(4).toDouble();
    return result;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

enum class Files { None, DemoCity, LargeCity };
// What is installed in the documents' offline-maps folder besides.
enum class Map { None, Metadata, Fifo };

struct Goal {
    const char* measure;
    double time;   // 0: none
    double rss;
};

struct Row {
    std::string measure;
    double timeMedian, timeMin, timeGoal, rssMedian, rssMin, rssGoal, cpuMedian, cpuMin;
};
std::vector<Row>& rows() {
    static std::vector<Row> r;
    return r;
}

// The package with the large metadata, made once (it takes a while) and linked into each
// documents directory.
QString metadataPackagePath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("metadata.mbtiles"));
        QFile out(file);
        const QByteArray bytes = sim::metadataPackage(envInt("TROVU_METADATA_VALUES", 240), envInt("TROVU_METADATA_BYTES", 2000000));
        return !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? file : QString();
    }();
    return path;
}

bool installMap(const QString& dir, Map map) {
    if (map == Map::None) return true;
    const QString folder = dir + QStringLiteral("/offline-maps");
    const QByteArray package = QFile::encodeName(folder + QStringLiteral("/330100.mbtiles"));
    QFile installed(folder + QStringLiteral("/installed.json"));
    if (!QDir().mkpath(folder) || !installed.open(QIODevice::WriteOnly) || installed.write(R"({"330100":"1"})") <= 0) return false;
    if (map == Map::Fifo) return ::mkfifo(package.constData(), 0600) == 0;
    const QString made = metadataPackagePath();
    return !made.isEmpty() && ::link(QFile::encodeName(made).constData(), package.constData()) == 0;
}

bool saveFiles(const QString& dir, Files files) {
    if (files == Files::None) return true;
    if (!saveReturningUser(dir)) return false;
    if (files == Files::DemoCity) return true;
    // The same city with the large lists, at the version the server has: nothing replaces them.
    const auto hz = LocalLists::loadStations(QStringLiteral("0571"));
    return LargeCity::save(QStringLiteral("0571"), QStringLiteral("杭州"), hz.version);
}

void report(benchmark::State& state, const char* expected, Files files, const Goal& goal, Map map = Map::None) {
    if (!simulator().ok()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    double settle = 0, rss = 0, peak = 0;
    std::vector<double> timeRatios, rssRatios, cpuRatios, emptyMs;
    for (auto _ : state) {
        QTemporaryDir documents;
        if (!saveFiles(documents.path(), files) || !installMap(documents.path(), map)) {
            state.SkipWithError("the lists could not be saved");
            return;
        }
        const RunResult r = runOnce(documents.path(), appPath());
        if (!r.ok || r.where != QLatin1String(expected)) {
            state.SkipWithError("the program did not settle where expected");
            return;
        }
        state.SetIterationTime(r.wallSeconds);
        settle += r.settleMs;
        rss = std::max(rss, r.rssKb);
        peak = std::max(peak, r.peakKb);
        QTemporaryDir emptyDocuments;
        const RunResult empty = runOnce(emptyDocuments.path(), QStringLiteral(EMPTY_WINDOW_PATH));
        if (!empty.ok || empty.rssKb <= 0) {
            state.SkipWithError("the empty window did not start");
            return;
        }
        timeRatios.push_back(r.wallSeconds / empty.wallSeconds);
        rssRatios.push_back(r.rssKb / empty.rssKb);
        if (r.cpuMs > 0 && empty.cpuMs > 0) cpuRatios.push_back(r.cpuMs / empty.cpuMs);
        emptyMs.push_back(empty.wallSeconds * 1000);
    }
    state.counters["settle_ms"] = benchmark::Counter(settle, benchmark::Counter::kAvgIterations);
    state.counters["rss_kB"] = rss;
    state.counters["peak_kB"] = peak;
    state.counters["empty_window_ms"] = median(emptyMs);
    state.counters["vs_empty_window"] = median(timeRatios);
    state.counters["vs_empty_window_min"] = minimum(timeRatios);
    state.counters["goal_time"] = goal.time;
    state.counters["rss_vs_empty_window"] = median(rssRatios);
    state.counters["rss_vs_empty_window_min"] = minimum(rssRatios);
    state.counters["goal_rss"] = goal.rss;
    state.counters["cpu_vs_empty_window"] = median(cpuRatios);
    rows().push_back(Row{goal.measure, median(timeRatios), minimum(timeRatios), goal.time, median(rssRatios),
                         minimum(rssRatios), goal.rss, median(cpuRatios), minimum(cpuRatios)});
}

void BM_Startup_FirstStart(benchmark::State& state) {
    report(state, "cities", Files::None, {"first start (city choice)", 0, 1.4});
}
void BM_Startup_ReturningUser(benchmark::State& state) {
    report(state, "main", Files::DemoCity, {"returning user, demo city", 1.5, 1.4});
}
void BM_Startup_LargeCity(benchmark::State& state) {
    report(state, "main", Files::LargeCity, {"returning user, 15,000-stop city", 1.8, 1.4});
}

void BM_Startup_MapMetadata(benchmark::State& state) {
    report(state, "main", Files::DemoCity, {"returning user, map of large metadata", 1.5, 1.4}, Map::Metadata);
}
void BM_Startup_MapFifo(benchmark::State& state) {
    report(state, "main", Files::DemoCity, {"returning user, map that is a FIFO", 1.5, 1.4}, Map::Fifo);
}

BENCHMARK(BM_Startup_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Startup_ReturningUser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_Startup_LargeCity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_Startup_MapMetadata)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Startup_MapFifo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void printTable() {
    if (rows().empty()) return;
    std::printf("\nRatios to the empty window started the same way in the same iteration (median / min):\n");
    std::printf("%-36s %18s %6s %18s %6s %18s\n", "start-up", "wall time", "goal", "VmRSS at settle", "goal",
                "processor time");
    const auto goal = [](double g) { return g > 0 ? std::to_string(g).substr(0, 4) : std::string("-"); };
    for (const Row& r : rows())
        std::printf("%-36s %8.2f / %7.2f %6s %8.2f / %7.2f %6s %8.2f / %7.2f\n", r.measure.c_str(), r.timeMedian,
                    r.timeMin, goal(r.timeGoal).c_str(), r.rssMedian, r.rssMin, goal(r.rssGoal).c_str(), r.cpuMedian,
                    r.cpuMin);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    printTable();
    benchmark::Shutdown();
    return 0;
}
