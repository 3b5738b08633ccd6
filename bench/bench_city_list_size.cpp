// A city list far longer than any operator's, served by the city-list host within its byte
// limit: TROVU_BIG_CITY_COUNT (28,000) valid cities. Each start is a returning user (Hangzhou
// chosen, the demo city's list on file), run twice on the same documents: the start on which the
// long list is downloaded ("download"), then the next one ("next"); and once more from documents
// holding such a list as an earlier version stored it ("stored"), the server publishing the
// demo list.
//   BM_CityListSize_Process   the program itself (--self-test, which ends once the tab bar shows
//                             and the download has ended): wall_ms, from its start to its exit,
//                             settle_ms, what it reports from its wiring to then (0: not reported,
//                             the download failed), and peak_mib, its peak resident memory
//                             (VmHWM, read while it runs)
//   BM_CityListSize_InProcess the program's wiring in this process: tab_ms, until the tab bar
//                             (on_tabs 1) or the city choice (0) shows, and stall_ms, the longest the main thread went without
//                             turning (a 5 ms heartbeat) until the download has ended
// Each also runs the ordinary start (the demo list published) for comparison ("ordinary").
// $TROVU_BENCH_APP runs another build of the program (for before-and-after figures).
#include "app/AppScreens.h"
#include "platform/DocumentStore.h"
#include "platform/Log.h"
#include "protocol/ProtocolSettings.h"
#include "shell/AppDelegate.h"
#include "shell/AppWiring.h"
#include "shell/CityList.h"
#include "shell/EditionTable.h"
#include "shell/LocalFiles.h"
#include "shell/SplashViewController.h"
#include "platform/NotificationCenter.h"
#include "BenchEnv.h"
#include "LaunchSimulator.h"
#include "MainThreadBeat.h"
#include "OffscreenBenchMain.h"
#include "ProcessMemory.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Simulator : LaunchSimulator {
    QByteArray demo;
    QByteArray big;

    Simulator() {
        if (!LaunchSimulator::ok()) return;
        demo = cityList->listFor(QString::fromLatin1(CityListService::kNewPath));
        // The demo cities first, then valid made-up ones served by the same bus server.
        QJsonObject root = QJsonDocument::fromJson(demo).object();
        QJsonArray cities = root.value(QStringLiteral("cities")).toArray();
        const QString port = QString::number(bus->port());
        for (int i = cities.size(); i < envInt("TROVU_BIG_CITY_COUNT", 28000); ++i)
            cities.append(QJsonObject{{"CityCode", QString::number(100000 + i)},
                                      {"CityName", QStringLiteral("城市%1").arg(i)},
                                      {"TrovuServerHostName", "127.0.0.1"},
                                      {"ServerPort", port},
                                      {"ServerDir", "TrovuHZ"}});
        root.insert(QStringLiteral("cities"), cities);
        big = QJsonDocument(root).toJson(QJsonDocument::Compact);
    }
    [[nodiscard]] bool ok() const { return LaunchSimulator::ok() && !big.isEmpty(); }
    void publish(const QByteArray& list) { cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 200, list); }
};

Simulator& simulator() {
    static Simulator s;
    return s;
}

// Hangzhou chosen from the given list, saved as an earlier version saved any list it got
// (the file made once per list).
bool saveCities(const QString& dir, const QByteArray& list) {
    DocumentStore::instance().setDocumentsDirectory(dir);
    static std::map<QByteArray, QByteArray> files;
    if (const auto made = files.find(list); made != files.end())
        return DocumentStore::instance().writeFile(QStringLiteral("cities"), made->second);
    QVariantList cities;
    for (const QJsonValue& v : QJsonDocument::fromJson(list).object().value(QStringLiteral("cities")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString code = o.value(QStringLiteral("CityCode")).toString();
        const auto city = CityList::checkedCity(
            {{"citycode", code}, {"cityname", o.value(QStringLiteral("CityName")).toString()},
             {"trovuserverhostname", o.value(QStringLiteral("TrovuServerHostName")).toString()},
             {"serverport", o.value(QStringLiteral("ServerPort")).toString()},
             {"serverdir", o.value(QStringLiteral("ServerDir")).toString()},
             {"tuiguang", QStringLiteral("Trovu")},
             {"hasreal", QStringLiteral("1")},
             {"selected", code == QLatin1String("0571") ? QStringLiteral("1") : QStringLiteral("0")}});
        if (city) cities.append(*city);
    }
    if (cities.isEmpty() || !LocalFiles::saveList(QStringLiteral("cities"), cities)) return false;
    files[list] = DocumentStore::instance().readFile(QStringLiteral("cities")).value_or(QByteArray());
    return true;
}

QStringList arguments(const QString& documents) {
    const Simulator& sim = simulator();
    QStringList a{QStringLiteral("--documents"), documents, QStringLiteral("--city-list"),
                  QStringLiteral("127.0.0.1:%1").arg(sim.cityList->port()), QStringLiteral("--bus-server"),
                  QStringLiteral("127.0.0.1:%1").arg(sim.bus->port()), QStringLiteral("--map-tiles"), QStringLiteral("none"),
                  QStringLiteral("--no-launch-wait")};
    const QString editions = EditionTable::settingsFile();
    if (!editions.isEmpty()) a << QStringLiteral("--editions") << editions;
    return a;
}

struct ProcessRun {
    bool ok = false;
    double wallMs = 0;     // from its start to its exit
    double settleMs = 0;   // 0 when it did not report one (its download failed)
    double peakMiB = 0;
    double onTabs = 0;     // 1: settled on the tab bar, 0: on the city choice (or not reported)
};

// The program as a child, the simulator answering here.
ProcessRun runProcess(const QString& documents) {
    QTemporaryDir scratch;
    const QByteArray out = QFile::encodeName(scratch.filePath(QStringLiteral("out")));
    const QByteArray other = qgetenv("TROVU_BENCH_APP");
    std::vector<QByteArray> args{other.isEmpty() ? QByteArray(TROVU_APP_PATH) : other, "--self-test", "--self-test-start-only"};
    for (const QString& a : arguments(documents)) args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env{"QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("QT_QPA_PLATFORM=")) env.emplace_back(*e);
    std::vector<char*> envp;
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray err = QFile::encodeName(scratch.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProcessRun run;
    if (spawned != 0) return run;
    int status = 0;
    QDeadlineTimer deadline(120000);
    pid_t done = 0;
    double peakKb = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return run;
        }
        peakKb = std::max(peakKb, statusKb(QString::number(pid), "VmHWM"));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    run.wallMs = double(wall.elapsed());
    QFile file(QString::fromLocal8Bit(out)), errors(QString::fromLocal8Bit(err));
    if (done != pid || !WIFEXITED(status) || !file.open(QIODevice::ReadOnly) || !errors.open(QIODevice::ReadOnly))
        return run;
    static const QRegularExpression line(QStringLiteral("settled on (\\w+) after (\\d+) ms"));
    const auto match = line.match(QString::fromUtf8(file.readAll()));
    // A refused list ends the self-test once settled, without the figures.
    const bool refused = WEXITSTATUS(status) == 1 && errors.readAll().contains("no city list (the download failed)");
    if (!(WEXITSTATUS(status) == 0 && match.hasMatch()) && !refused) return run;
    run.ok = true;
    run.settleMs = match.hasMatch() ? match.captured(2).toDouble() : 0;
    run.onTabs = match.hasMatch() && match.captured(1) == QLatin1String("main") ? 1 : 0;
    run.peakMiB = peakKb / 1024.0;
    return run;
}

struct InProcessRun {
    bool ok = false;
    double tabMs = 0;      // until the tab bar or the city choice shows
    double onTabs = 0;     // 1: the tab bar, 0: the city choice
    double stallMs = 0;
    double cities = 0;   // the list the program holds at the end
};

// The program's wiring here, until the tab bar (or the city choice) shows and the download has ended.
InProcessRun runInProcess(const QString& documents) {
    const auto options = AppWiring::parse(arguments(documents), nullptr);
    InProcessRun run;
    if (!options) return run;
    QString result;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("reloadCityResult"),
                                                    [&](const Notification& n) { result = n.object.toString(); });
    QElapsedTimer clock;
    clock.start();
    MainThreadBeat beat;
    beat.start();
    auto wiring = std::make_unique<AppWiring>(*options);
    if (!wiring->start()) return run;
    QDeadlineTimer deadline(120000);
    while (!(run.tabMs > 0 && !result.isEmpty()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const SplashViewController* splash = wiring->splash();
        if (run.tabMs == 0 && splash && (splash->isShowingMain() || splash->isShowingCityChoice())) {
            run.tabMs = double(clock.elapsed());
            run.onTabs = splash->isShowingMain() ? 1 : 0;
        }
    }
    // What the list's arrival left for the next turns.
    QDeadlineTimer quiet(200);
    while (!quiet.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    run.stallMs = double(beat.stop());
    run.cities = double(wiring->app()->cities.size());
    run.ok = run.tabMs > 0 && !result.isEmpty();
    wiring.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

enum class Start { Ordinary, Download, Next, Stored };

// Documents as each start finds them; the list the server publishes set.
bool prepare(const QString& dir, Start start) {
    Simulator& sim = simulator();
    const bool stored = start == Start::Stored;
    if (!saveCities(dir, stored ? sim.big : sim.demo)) return false;
    sim.publish(start == Start::Ordinary || stored ? sim.demo : sim.big);
    return true;
}

const char* nameOf(Start s) {
    switch (s) {
    case Start::Ordinary: return "ordinary";
    case Start::Download: return "download";
    case Start::Next: return "next";
    case Start::Stored: return "stored";
    }
    return "";
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Run, typename Runner>
void measure(benchmark::State& state, Runner runner, const std::vector<std::pair<const char*, double Run::*>>& figures) {
    Simulator& sim = simulator();
    if (!sim.ok()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    std::map<std::string, std::vector<double>> values;
    for (auto _ : state) {
        for (Start start : {Start::Ordinary, Start::Download, Start::Stored}) {
            QTemporaryDir documents;
            if (!prepare(documents.path(), start)) {
                state.SkipWithError("the documents could not be prepared");
                return;
            }
            const auto before = DocumentStore::instance().readFile(QStringLiteral("cities"));
            values[std::string(nameOf(start)) + "_file_before_kib"].push_back(before ? before->size() / 1024.0 : 0);
            std::vector<Start> runs{start};
            if (start == Start::Download) runs.push_back(Start::Next);
            for (Start s : runs) {
                const Run r = runner(documents.path());
                if (!r.ok) {
                    state.SkipWithError((std::string("the program did not settle: ") + nameOf(s)).c_str());
                    return;
                }
                for (const auto& [figure, member] : figures)
                    values[std::string(nameOf(s)) + "_" + figure].push_back(r.*member);
            }
            const auto file = DocumentStore::instance().readFile(QStringLiteral("cities"));
            values[std::string(nameOf(start)) + "_file_kib"].push_back(file ? file->size() / 1024.0 : 0);
        }
    }
    for (const auto& [name, v] : values) state.counters[name] = median(v);
    state.counters["list_kib"] = sim.big.size() / 1024.0;
    sim.publish(sim.demo);
}

void BM_CityListSize_Process(benchmark::State& state) {
    measure<ProcessRun>(state, runProcess,
                        {{"wall_ms", &ProcessRun::wallMs}, {"settle_ms", &ProcessRun::settleMs}, {"peak_mib", &ProcessRun::peakMiB},
                         {"on_tabs", &ProcessRun::onTabs}});
}
BENCHMARK(BM_CityListSize_Process)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CityListSize_InProcess(benchmark::State& state) {
    Log::setCaptureHook([](const QString&) {});   // tens of thousands of lines otherwise
    registerAppScreens();
    measure<InProcessRun>(state, runInProcess, {{"tab_ms", &InProcessRun::tabMs}, {"stall_ms", &InProcessRun::stallMs}, {"cities", &InProcessRun::cities},
                            {"on_tabs", &InProcessRun::onTabs}});
    Log::setCaptureHook({});
}
BENCHMARK(BM_CityListSize_InProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
