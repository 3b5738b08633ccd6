// One keystroke in the search screen on a large city (15,000 stops, 1,500 line directions):
// the local search of lines and stops, and the whole keystroke as the screen handles it
// (search, results list, table update). Texts: a common character (thousands of rows), a
// nearly unique name, and pinyin initials.
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "protocol/BusLineVerObj.h"
#include "query/CommonQueryViewController.h"
#include "query/LocalSearch.h"
#include "shell/AppDelegate.h"
#include "shell/LocalLists.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kCode = QStringLiteral("0571");
const QStringList kTexts{QStringLiteral("火"), QStringLiteral("武林广场1234"), QStringLiteral("hcdz")};

QString stopName(int i) {
    static const char16_t* parts[] = {u"火车东站", u"武林广场", u"西湖文化广场", u"黄龙体育中心", u"城站", u"龙翔桥"};
    return QString::fromUtf16(parts[i % 6]) + QString::number(i);
}

struct City {
    LocalLists::Stations stations;
    LocalLists::Routes routes;
    City() {
        QList<QString> names;
        for (int i = 0; i < 15000; ++i) names.append(stopName(i));
        stations = LocalLists::stationsFromNames(names, kCode);
        QList<BusLineVerObj> lines;
        for (int i = 0; i < 1500; ++i) {
            BusLineVerObj l;
            l.busName = QStringLiteral("%1路").arg(i / 2);
            l.upperOrDown = QString::number(i % 2);
            l.from = stopName(i);
            l.to = stopName(i + 7);
            lines.append(l);
        }
        routes = LocalLists::routesFromLines(lines, kCode, QStringLiteral("杭州"));
    }
};

City& city() {
    static City c;
    return c;
}

// The search screen shown in a window, the large city's lists in the application object.
struct Screen {
    std::unique_ptr<AppDelegate> app = std::make_unique<AppDelegate>();
    QPointer<CommonQueryViewController> search;
    Screen() {
        app->currentCity = QVariantMap{{"citycode", kCode}, {"cityname", QStringLiteral("杭州")}};
        app->localStations = city().stations.stations;
        app->localRoutes = city().routes.routes;
        app->window = new UIWindow();
        search = new CommonQueryViewController();
        search->searchType = 0;   // lines, stops and places (no map search here: none is asked)
        app->window->setRootViewController(new UINavigationController(search));
        app->window->makeKeyAndVisible();
        QApplication::processEvents();
    }
};

void BM_LocalSearch(benchmark::State& state) {
    LocalSearch local;
    local.setLists(city().routes.routes, city().stations.stations);
    const QString text = kTexts[static_cast<int>(state.range(0))];
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<int> r = local.searchRoute(text);
        const QList<int> s = local.searchStation(text);
        rows = r.size() + s.size();
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(QStringLiteral("%1: %2 rows").arg(text).arg(rows).toStdString());
}
BENCHMARK(BM_LocalSearch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

Screen* g_screen = nullptr;   // made and dropped by main(), inside the application's life

void BM_Keystroke(benchmark::State& state) {
    Screen& screen = *g_screen;
    const QString text = kTexts[static_cast<int>(state.range(0))];
    int rows = 0;
    for (auto _ : state) {
        // The text typed and the one before it, so each keystroke changes the rows.
        screen.search->searchBarTextDidChange(nullptr, text);
        state.PauseTiming();
        rows = screen.search->searchResultTableView->numberOfRowsInSection(0);
        screen.search->searchBarTextDidChange(nullptr, QString());
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1: %2 rows").arg(text).arg(rows).toStdString());
}
BENCHMARK(BM_Keystroke)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunLoop::setVirtualTime(true);   // the typing-pause timers wait; none fires
    Log::setCaptureHook([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    auto screen = std::make_unique<Screen>();
    g_screen = screen.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_screen = nullptr;
    screen.reset();
    return 0;
}
