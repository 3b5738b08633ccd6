// Drawing a line map with raster tiles: a line of 80 stops whose course has 1,086 points over
// 45 km (street stretches, turns at crossings, sweeping curves) and 40 buses on the map screen:
// one frame of the map view as it stands (the whole line in view), after a pan and after a
// zoom, and the full redraw when the line screen posts "receviceRealtime" with new bus
// positions. BM_CityZoomLiveFrame is that redraw at a city zoom beside the same line with a
// 3-point course, in alternating rounds, and prints the ratio beside its goal.
#include "AnchorRatio.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MKPolyline.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "protocol/RTimeBusObj.h"
#include "realtime/RealtimeMapViewController.h"
#include "shell/AppDelegate.h"
#include "sim/lib/TileService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>

namespace {

constexpr int kStops = 80;
constexpr int kCoursePoints = 1086;
constexpr double kCourseMetres = 45000;
constexpr int kBuses = 40;
constexpr double kCityZoom = 14.4;   // a fractional zoom: the tiles are scaled

// A bus course through Hangzhou as a line's shape points come (map coordinates): straight
// stretches that drift a little, turns of 30 to 90 degrees at crossings over two or three
// points, and now and then a long sweeping curve; heading east on the whole, points 20 to 60 m
// apart, 45 km in all.
QList<CLLocationCoordinate2D> makeCourse() {
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> unit(0, 1);
    QList<QPointF> metres{{0, 0}};   // east, north
    double heading = 0.3;            // radians from east, anticlockwise
    const auto step = [&](double turn) {
        heading += turn;
        const double length = 20 + 40 * unit(random);
        metres << metres.last() + QPointF(length * std::cos(heading), length * std::sin(heading));
    };
    while (metres.size() < kCoursePoints) {
        const int stretch = 5 + static_cast<int>(unit(random) * 20);
        const double drift = (unit(random) - 0.5) * 0.01;
        for (int i = 0; i < stretch && metres.size() < kCoursePoints; ++i) step(drift);
        // Back towards the east when the course has wandered off it.
        const double side = heading > 0.9 ? -1 : heading < -0.9 ? 1 : (unit(random) < 0.5 ? -1 : 1);
        if (unit(random) < 0.25) {
            const double sweep = side * (0.6 + unit(random)) / 12;
            for (int i = 0; i < 12 && metres.size() < kCoursePoints; ++i) step(sweep);
        } else {
            const int parts = 2 + static_cast<int>(unit(random) * 2);
            const double turn = side * (std::numbers::pi / 6 + unit(random) * std::numbers::pi / 3) / parts;
            for (int i = 0; i < parts && metres.size() < kCoursePoints; ++i) step(turn);
        }
    }
    double total = 0;
    for (qsizetype i = 1; i < metres.size(); ++i) total += QLineF(metres[i - 1], metres[i]).length();
    const double fit = kCourseMetres / total;
    constexpr double kStartLat = 30.23, kStartLng = 120.02;
    const double metresPerDegree = 111320.0;
    QList<CLLocationCoordinate2D> course;
    for (const QPointF& m : metres)
        course << CLLocationCoordinate2D{kStartLat + m.y() * fit / metresPerDegree,
                                         kStartLng + m.x() * fit / (metresPerDegree * std::cos(kStartLat * std::numbers::pi / 180))};
    return course;
}

const QList<CLLocationCoordinate2D>& course() {
    static const QList<CLLocationCoordinate2D> c = makeCourse();
    return c;
}

// The course point at t in [0, 1].
CLLocationCoordinate2D along(double t) {
    return course()[static_cast<qsizetype>(std::lround(std::clamp(t, 0.0, 1.0) * (kCoursePoints - 1)))];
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

bool spinUntil(const std::function<bool()>& done, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct LineMap {
    TileService tiles;
    std::unique_ptr<AppDelegate> app = std::make_unique<AppDelegate>();
    QPointer<RealtimeMapViewController> screen;
    QImage frame;

    LineMap() {
        tiles.listen(0);
        MapTileLayer::shared().setUrlTemplate(tiles.urlTemplate());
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
        for (const CLLocationCoordinate2D& c : course()) shape << PointDouble{c.longitude, c.latitude};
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
        frame = QImage(app->mapView->size(), QImage::Format_ARGB32_Premultiplied);
        // Every tile the frames below show, once, into memory (as after the first look).
        showCity();
        for (double delta : {0.0, 0.25}) {
            app->mapView->setZoomLevel(kCityZoom + delta);
            settleTiles();
        }
        showWholeLine();
        for (double delta : {0.0, 0.25}) {
            app->mapView->setZoomLevel(wholeLineZoom + delta);
            settleTiles();
        }
        app->mapView->setZoomLevel(wholeLineZoom);
    }

    // The whole line in view, so every stop and bus is drawn.
    void showWholeLine() {
        app->mapView->showCoordinates({course().first(), course().last(), along(0.5)}, 10, 20);
        wholeLineZoom = app->mapView->zoomLevel();
    }
    // A city zoom around the selected stop.
    void showCity() {
        app->mapView->setCenterCoordinate(along(static_cast<double>(kStops / 2) / (kStops - 1)));
        app->mapView->setZoomLevel(kCityZoom);
    }
    void settleTiles() {
        for (int i = 0; i < 3; ++i) {
            draw();
            spinUntil([] { return MapTileLayer::shared().inFlight() == 0 && MapTileLayer::shared().queued() == 0; });
        }
    }

    void draw() {
        frame.fill(Qt::white);
        app->mapView->render(&frame);
    }

    double wholeLineZoom = 10;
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

// At a city zoom around the selected stop, with tiles: "receviceRealtime" and a frame, for the
// line's own course and, alternating round by round, for the same line with a 3-point course
// (first point, the selected stop, last point). Goal: 3 ms a frame where the 3-point course
// takes about 2.3 ms, a ratio of 1.3.
void BM_CityZoomLiveFrame(benchmark::State& state) {
    constexpr int kFrames = 8;
    LineMap& m = lineMap();
    MKMapView& view = *m.app->mapView;
    m.showCity();
    const auto real = view.overlays().value(0);
    const auto line = std::dynamic_pointer_cast<MKPolyline>(real);
    if (view.overlays().size() != 1 || !line || line->pointCount() != kCoursePoints) {
        state.SkipWithError("the line's course is not the one overlay");
        return;
    }
    const std::shared_ptr<MKOverlay> anchor = MKPolyline::polylineWithCoordinates(
        {course().first(), along(static_cast<double>(kStops / 2) / (kStops - 1)), course().last()}, line->title);
    QList<QVariant> posts;
    for (int i = 0; i < 8; ++i) posts << QVariant::fromValue(buses(i * 0.37));
    const QVariantMap info{{QStringLiteral("routeNumber"), QStringLiteral("B1路")}, {QStringLiteral("upperOrDown"), QStringLiteral("0")}};
    int n = 0;
    const auto frames = [&](const std::shared_ptr<MKOverlay>& course) {
        view.removeOverlays(view.overlays());
        view.addOverlay(course);
        m.draw();   // projected and simplified once for this zoom, outside the timing
        return AnchorRatio::seconds([&] {
                   for (int i = 0; i < kFrames; ++i) {
                       NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("receviceRealtime"),
                                                                                posts[n++ % posts.size()], info);
                       m.draw();
                       benchmark::DoNotOptimize(m.frame.constBits());
                   }
               }) /
               kFrames;
    };
    AnchorRatio ratio;
    for (auto _ : state) {
        const double measured = frames(real);
        const double anchored = frames(anchor);
        state.SetIterationTime(measured);
        ratio.add(measured, anchored);
    }
    view.removeOverlays(view.overlays());
    view.addOverlay(real);
    ratio.report(state, "ms", 1e3, 1.3);
    state.counters["goal_ms"] = 3;
    state.counters["tiles"] = view.paintStats().tiles;
    m.showWholeLine();
}
BENCHMARK(BM_CityZoomLiveFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
