#pragma once
// Fixture of the query-tab tests: the live-arrival fixture (bus server with the demo lines,
// Hangzhou current, virtual time, shown window) plus the nearby-stops and list-version
// handlers, Hangzhou's local lists loaded as a city change loads them, the query screens in
// the screen factory with stand-ins for the plan list and the top-up screen, and the
// simulated map search on an ephemeral port with forty extra places named "武林坊N号" (three
// pages of places for "武").
#include "realtime/live_fixture.h"

#include "platform/MapSearch.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/UITabBarController.h"
#include "protocol/CommandTypes.h"
#include "query/QueryScreens.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/MapSearchService.h"
#include "sim/lib/NearbyHandlers.h"
#include "sim/lib/VersionHandlers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class QueryTest : public LiveTest {
protected:
    static constexpr int kExtraPlaces = 40;

    void SetUp() override {
        LiveTest::SetUp();
        ASSERT_TRUE(NearbyHandlers::registerNearbyHandlers(*bus));
        ASSERT_TRUE(VersionHandlers::registerVersionHandlers(*bus));
        QueryScreens::registerScreens();
        for (const char* name : {"ZhanZhanResultViewController", "LaKaLaViewController"})
            ScreenFactory::registerScreen(QLatin1String(name), [this, name] {
                auto* s = new StandInScreen(QLatin1String(name));
                opened.append(s);
                return s;
            });
        startMapSearch();
        app->search = new MapSearch(app.get());
        app->mapView = new MKMapView(QRect(0, 0, UIWindow::kWidth, UIWindow::kHeight));
        app->mapView->hide();
        app->loadLocalData();
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !app->isCheckingLocalData(); }));
        ASSERT_FALSE(app->localStations.isEmpty());
    }

    void TearDown() override {
        ProgressHUD::dismiss();
        app.reset();
        driver().settle();
        mapSearch.reset();
        MapSearch::setServiceAddress(QUrl());
        LiveTest::TearDown();
    }

    // The simulated map search from a copy of the demo data with the extra places.
    void startMapSearch() {
        const QDir source(CityListService::defaultDataDir());
        for (const char* name : {"map-search.json", "realtime-lines.json"})
            ASSERT_TRUE(QFile::copy(source.filePath(QLatin1String(name)), QDir(mapData.path()).filePath(QLatin1String(name))));
        QFile in(source.filePath(QStringLiteral("map-pois.json")));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
        QJsonObject cities = root.value(QStringLiteral("cities")).toObject();
        QJsonObject hz = cities.value(QStringLiteral("0571")).toObject();
        QJsonArray pois = hz.value(QStringLiteral("pois")).toArray();
        for (int i = 1; i <= kExtraPlaces; ++i)
            pois.append(QJsonObject{{"name", QStringLiteral("武林坊%1号").arg(i)},
                                    {"type", QStringLiteral("购物服务;商场;购物中心")},
                                    {"address", QStringLiteral("武林路%1号").arg(i)},
                                    {"tel", ""},
                                    {"location", QJsonArray{30.27 + i * 0.0001, 120.16}}});
        hz.insert(QStringLiteral("pois"), pois);
        cities.insert(QStringLiteral("0571"), hz);
        root.insert(QStringLiteral("cities"), cities);
        QFile out(QDir(mapData.path()).filePath(QStringLiteral("map-pois.json")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(root).toJson());
        out.close();
        mapSearch = std::make_unique<MapSearchService>(mapData.path());
        ASSERT_TRUE(mapSearch->isLoaded());
        ASSERT_NE(mapSearch->listen(0), 0);
        MapSearch::setServiceAddress(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(mapSearch->port())));
    }

    // Runs the loop until no place search is out.
    bool settleSearch() {
        const bool done = TestEnvironment::spinUntil([&] { return !app->search || app->search->pendingCount() == 0; });
        driver().settle();
        return done;
    }

    // The simulator's count of place searches by keyword.
    [[nodiscard]] int placeRequests() const { return mapSearch->requestCount(); }

    QTemporaryDir mapData;
    std::unique_ptr<MapSearchService> mapSearch;
    QList<QPointer<StandInScreen>> opened;
};
