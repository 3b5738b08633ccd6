#pragma once
// Fixture of the map screen tests: the live-arrival fixture (bus server with the demo lines,
// Hangzhou current, virtual time, shown window) plus the simulated map search on an ephemeral
// port and the application's shared map view and search object. Plans come from fixtures
// built on the demo lines: B1路 boarded at 新塘, changed at 武林广场 to 27路, left at 黄龙体育中心.
#include "live_fixture.h"

#include "platform/MapSearch.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MKPolyline.h"
#include "protocol/CommandTypes.h"
#include "realtime/CustomAnnotation.h"
#include "realtime/MapPlanDrawing.h"
#include "realtime/RealtimeMapViewController.h"
#include "sim/lib/MapSearchService.h"

#include <QTemporaryDir>

// Device positions of the demo stops (sim/data/realtime-lines.json).
struct DemoStop {
    const char* name;
    double lat;
    double lng;
};
inline constexpr DemoStop kXinTang{"新塘", 30.2868, 120.2049};
inline constexpr DemoStop kWulin{"武林广场", 30.2712, 120.1640};
inline constexpr DemoStop kHuanglong{"黄龙体育中心", 30.2693, 120.1386};

inline QString text(double v) { return QString::number(v, 'f', 4); }

// A plan with one change: B1路 (0) from 新塘 (order 1) to 武林广场 (order 6), 27路 (0) from
// 武林广场 (order 1) to 黄龙体育中心 (order 4), with all four change-stop coordinates.
inline Transfer demoTransfer() {
    Transfer t;
    t.transferType = 1;
    t.startStationName = QString::fromUtf8(kXinTang.name);
    t.endStationName = QString::fromUtf8(kHuanglong.name);
    t.changeStationName = QString::fromUtf8(kWulin.name);
    t.startRouteNumber = QStringLiteral("B1路(火车东站-武林广场)");
    t.endRouteNumber = QStringLiteral("27路(龙翔桥-浙大紫金港)");
    t.startStationOrder = 1;
    t.endStationOrder = 4;
    t.startUpperOrDown = QStringLiteral("0");
    t.endUpperOrDown = QStringLiteral("0");
    t.changeStationOrderInStartRouteNumber = 6;
    t.changeStationOrderInEndRouteNumber = 1;
    t.startRouteNumberNew = QStringLiteral("B1路");
    t.endRouteNumberNew = QStringLiteral("27路");
    t.startChangeStationName = QString::fromUtf8(kWulin.name);
    t.startChangeStationLat = text(kWulin.lat);
    t.startChangeStationLng = text(kWulin.lng);
    t.endChangeStationName = QString::fromUtf8(kWulin.name);
    t.endChangeStationLat = text(kWulin.lat + 0.0008);   // across the square
    t.endChangeStationLng = text(kWulin.lng + 0.0006);
    return t;
}

inline WalkStationParamObj demoWalk() {
    WalkStationParamObj w;
    w.startWalk = QStringLiteral("步行约300米");
    w.startStationName = QString::fromUtf8(kXinTang.name);
    w.startStationLat = text(kXinTang.lat);
    w.startStationLng = text(kXinTang.lng);
    w.endStationName = QString::fromUtf8(kHuanglong.name);
    w.endStationLat = text(kHuanglong.lat);
    w.endStationLng = text(kHuanglong.lng);
    w.endWalk = QStringLiteral("步行约200米");
    return w;
}

inline QVariantMap planRow(const Transfer& t, const WalkStationParamObj& w) {
    return {{QStringLiteral("TransferVector"), QVariant::fromValue(t)},
            {QStringLiteral("WalkDistanceVector"), QVariant::fromValue(w)},
            {QStringLiteral("hc_start_route"), QStringLiteral("B1路")},
            {QStringLiteral("hc_end_route"), QStringLiteral("27路")}};
}

class MapTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        mapSearch = std::make_unique<MapSearchService>();
        ASSERT_TRUE(mapSearch->isLoaded());
        ASSERT_NE(mapSearch->listen(0), 0);
        MapSearch::setServiceAddress(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(mapSearch->port())));
        app->search = new MapSearch(app.get());
        app->mapView = new MKMapView(QRect(0, 0, UIWindow::kWidth, UIWindow::kHeight));
        app->mapView->hide();
        // The user at 杭州大厦 (map coordinates), start and end points of the journey.
        app->currentLat = 30.2721;
        app->currentLng = 120.1651;
        app->startPoint = {{"name", QStringLiteral("新塘小区")}, {"lat", "30.2850"}, {"lng", "120.2070"}};
        app->endPoint = {{"name", QStringLiteral("黄龙饭店")}, {"lat", "30.2680"}, {"lng", "120.1420"}};
    }

    void TearDown() override {
        ProgressHUD::dismiss();
        app.reset();
        driver().settle();
        mapSearch.reset();
        MapSearch::setServiceAddress(QUrl());
        LiveTest::TearDown();
    }

    // A map screen on top of the root, shown.
    QPointer<RealtimeMapViewController> openMap(RealtimeMapViewController* screen) {
        QPointer<RealtimeMapViewController> s(screen);
        show(screen);
        return s;
    }
    QPointer<RealtimeMapViewController> openPlan(const QVariantList& rows, qint64 index) {
        auto* s = new RealtimeMapViewController();
        s->setTitle(QStringLiteral("换乘地图"));
        s->intent = {{"dataList", rows}, {"detail_Transfer_Index", index}};
        return openMap(s);
    }

    // Runs the loop until no stop list or walk of the screen is out.
    bool settleMap(RealtimeMapViewController* s) {
        const bool done = TestEnvironment::spinUntil(
            [&] { return !s || (!s->isRequestInFlight() && s->pendingWalks() == 0 && app->search->pendingCount() == 0); });
        driver().settle();
        return done;
    }
    bool settleSearch() {
        const bool done = TestEnvironment::spinUntil([&] { return app->search->pendingCount() == 0; });
        driver().settle();
        return done;
    }

    [[nodiscard]] QList<std::shared_ptr<CustomAnnotation>> markers(qint64 annType = -1) const {
        QList<std::shared_ptr<CustomAnnotation>> out;
        for (const auto& a : app->mapView->annotations())
            if (auto c = std::dynamic_pointer_cast<CustomAnnotation>(a); c && (annType < 0 || c->annType == annType)) out << c;
        return out;
    }
    [[nodiscard]] QList<std::shared_ptr<MKPolyline>> lines(const QString& title = {}) const {
        QList<std::shared_ptr<MKPolyline>> out;
        for (const auto& o : app->mapView->overlays())
            if (auto l = std::dynamic_pointer_cast<MKPolyline>(o); l && (title.isEmpty() || l->title == title)) out << l;
        return out;
    }
    [[nodiscard]] QPointF at(const CLLocationCoordinate2D& c) const { return *app->mapView->convertCoordinate(c); }

    // Keeps a snapshot where TROVU_TEST_SNAPSHOTS names a folder (to look at); returns it.
    QImage snapshot(const QString& name) const {
        const QImage shot = app->mapView->takeSnapshot();
        const QString dir = qEnvironmentVariable("TROVU_TEST_SNAPSHOTS");
        if (!dir.isEmpty()) shot.save(QDir(dir).filePath(name + QStringLiteral(".png")));
        return shot;
    }

    std::unique_ptr<MapSearchService> mapSearch;
};
