// Drawing a line map: 80 stops, a 2,000-point course and 40 buses on the map screen (one frame
// of the map view, as it stands, after a pan and after a zoom), and the full redraw when the
// line screen posts "receviceRealtime" with new bus positions.
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "protocol/RTimeBusObj.h"
#include "realtime/RealtimeMapViewController.h"
#include "shell/AppDelegate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

constexpr int kStops = 80;
constexpr int kShapePoints = 2000;
constexpr int kBuses = 40;

// A winding line through Hangzhou (map coordinates): stop i at step i of the course.
CLLocationCoordinate2D along(double t) {
    return {30.255 + 0.035 * t + 0.004 * std::sin(t * 19.0), 120.125 + 0.09 * t + 0.003 * std::cos(t * 23.0)};
}

QList<RTimeBusObj> buses(double shift) {
    QList<RTimeBusObj> out;
    for (int i = 0; i < kBuses; ++i) {
        const double t = std::fmod((i + shift) / kBuses, 1.0);
        const CLLocationCoordinate2D c = along(t);
        RTimeBusObj b;
        b.busNumber = QStringLiteral("浙A-%1").arg(31000 + i);
        b.stationIndex = static_cast<int>(t * (kStops - 1));
        b.statusType = i % 3 == 0 ? QStringLiteral("0") : QStringLiteral("1");
        b.stationName = QStringLiteral("站%1").arg(b.stationIndex);
        b.bus_lat = c.latitude;
        b.bus_lng = c.longitude;
        out << b;
    }
    return out;
}

struct LineMap {
    std::unique_ptr<AppDelegate> app = std::make_unique<AppDelegate>();
    QPointer<RealtimeMapViewController> screen;
    QImage frame;

    LineMap() {
        app->window = new UIWindow();
        app->mapView = new MKMapView(QRect(0, 0, UIWindow::kWidth, UIWindow::kHeight));
        app->mapView->hide();
        QStringList names, lats, lngs;
        for (int i = 0; i < kStops; ++i) {
            const CLLocationCoordinate2D c = along(static_cast<double>(i) / (kStops - 1));
            names << QStringLiteral("站%1").arg(i);
            lats << QString::number(c.latitude, 'f', 6);
            lngs << QString::number(c.longitude, 'f', 6);
        }
        QList<PointDouble> shape;
        for (int i = 0; i < kShapePoints; ++i) {
            const CLLocationCoordinate2D c = along(static_cast<double>(i) / (kShapePoints - 1));
            shape << PointDouble{c.longitude, c.latitude};
        }
        auto* map = new RealtimeMapViewController();
        map->intent = {{"mapType", 1},
                       {"rTimeBus", QVariant::fromValue(buses(0))},
                       {"routeNumber", QStringLiteral("B1路")},
                       {"upperOrDown", "0"},
                       {"stationNames", names},
                       {"stationLats", lats},
                       {"stationLngs", lngs},
                       {"nihePoints", QVariant::fromValue(shape)},
                       {"selectedStationIndex", kStops / 2}};
        screen = map;
        app->window->setRootViewController(new UINavigationController(map));
        app->window->makeKeyAndVisible();
        RunLoop::processEvents();
        // The whole line in view, so every stop and bus is drawn.
        app->mapView->showCoordinates({along(0), along(1)}, 10, 20);
        frame = QImage(app->mapView->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void draw() {
        frame.fill(Qt::white);
        app->mapView->render(&frame);
    }
};

LineMap* g_lineMap = nullptr;   // made and dropped by main(), inside the application's life

LineMap& lineMap() { return *g_lineMap; }

void BM_LineMapFrame(benchmark::State& state) {
    LineMap& m = lineMap();
    m.draw();
    for (auto _ : state) {
        m.draw();
        benchmark::DoNotOptimize(m.frame.constBits());
    }
    state.counters["stops"] = kStops;
    state.counters["buses"] = static_cast<double>(m.screen->realtimeBusArray.size());
    state.counters["drawn"] = m.app->mapView->paintStats().annotations;
}
BENCHMARK(BM_LineMapFrame)->Unit(benchmark::kMillisecond);

// A drag: each frame moves the map (the projected course is reused).
void BM_LineMapPanFrame(benchmark::State& state) {
    LineMap& m = lineMap();
    double step = 3;
    for (auto _ : state) {
        m.app->mapView->panBy(QPointF(step, -step));
        step = -step;
        m.draw();
    }
}
BENCHMARK(BM_LineMapPanFrame)->Unit(benchmark::kMillisecond);

// A pinch: each frame changes the zoom (the course is projected again).
void BM_LineMapZoomFrame(benchmark::State& state) {
    LineMap& m = lineMap();
    const double base = m.app->mapView->zoomLevel();
    double delta = 0.25;
    for (auto _ : state) {
        m.app->mapView->setZoomLevel(base + delta);
        delta = delta > 0 ? 0 : 0.25;
        m.draw();
    }
    m.app->mapView->setZoomLevel(base);
}
BENCHMARK(BM_LineMapZoomFrame)->Unit(benchmark::kMillisecond);

// "receviceRealtime" with 40 moved buses: the markers replaced, then a frame.
void BM_RealtimeRedraw(benchmark::State& state) {
    LineMap& m = lineMap();
    QList<QVariant> posts;
    for (int i = 0; i < 8; ++i) posts << QVariant::fromValue(buses(i * 0.37));
    const QVariantMap info{{QStringLiteral("routeNumber"), QStringLiteral("B1路")}, {QStringLiteral("upperOrDown"), QStringLiteral("0")}};
    int n = 0;
    for (auto _ : state) {
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("receviceRealtime"), posts[n++ % posts.size()], info);
        m.draw();
    }
    state.counters["buses"] = static_cast<double>(m.screen->realtimeBusArray.size());
}
BENCHMARK(BM_RealtimeRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunLoop::setVirtualTime(true);
    Log::setCaptureHook([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    auto map = std::make_unique<LineMap>();
    g_lineMap = map.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_lineMap = nullptr;
    map.reset();
    return 0;
}
