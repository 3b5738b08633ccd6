#pragma once
// The simulated operator assembled in one place: its data read once (the stops and lines of
// realtime-lines.json, the map's places) and handed to every service that needs them, the bus
// server's handlers registered, and every listener started. trovu-sim runs all of it; tests
// and benchmarks start the parts they need. A new service is added here (and its flag in
// appArguments). Main thread only.
#include "sim/lib/BraceletService.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/FeedbackHandlers.h"
#include "sim/lib/MapPlaces.h"
#include "sim/lib/MapSearchService.h"
#include "sim/lib/OfflineMapService.h"
#include "sim/lib/TileService.h"
#include "sim/lib/TopUpService.h"
#include "sim/lib/TransitNetwork.h"
#include "sim/lib/UserCenterService.h"
#include "sim/lib/WebHost.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>

namespace sim {

class Operator {
public:
    enum Part : unsigned {
        Bus = 1u << 0,           // the bus server: fixed answers, stop and line lists, data traffic
        CityList = 1u << 1,      // the city-list host
        Live = 1u << 2,          // live arrivals, nearby stops and journeys (the network)
        MapSearch = 1u << 3,
        Tiles = 1u << 4,
        OfflineMaps = 1u << 5,
        WebAndNews = 1u << 6,    // the web hosts and the news commands that link to them
        Cards = 1u << 7,         // bracelets, top-up service, commands 180 and 181
        Feedback = 1u << 8,
        UserCenter = 1u << 9,
        Everything = (1u << 10) - 1,
    };

    struct Options {
        QString signText;               // the protocol settings' secret
        unsigned parts = Everything;    // the bus server runs whatever else is asked for
        QString dataDir;                // empty: CityListService::defaultDataDir()
        bool encryptReplies = false;
        quint16 busPort = 0;            // 0: any free one
        quint16 mapSearchPort = 0;
        // The services with a usual port (city list, tiles, offline maps, web hosts, user centre,
        // top-up) try it first and take any free one when it is taken; otherwise any free one.
        bool usualPorts = false;
    };

    // Reads the data and builds the services (nothing listens yet); null with a reason when a
    // part asked for cannot be built (the card settings for Cards).
    [[nodiscard]] static std::unique_ptr<Operator> create(Options options, QString* error = nullptr);
    ~Operator();

    // Starts every listener. False with a reason when the bus server, the map search or the
    // card services cannot listen; a service that can do without shows in warnings().
    bool listen(QString* error = nullptr);
    // Data that could not be read and services that do not listen, one line each.
    [[nodiscard]] const QStringList& warnings() const { return m_warnings; }
    // The application's arguments for the listening services, one flag with its value each.
    [[nodiscard]] QStringList appArguments() const;

    // The demo camera's QR pictures written into dir on a worker thread; the files written.
    [[nodiscard]] QFuture<QStringList> writeDemoFrames(const QString& dir) const;

    [[nodiscard]] const Options& options() const { return m_options; }
    [[nodiscard]] std::shared_ptr<const TransitNetwork> network() const { return m_network; }
    [[nodiscard]] std::shared_ptr<const MapPlaces> places() const { return m_places; }
    // Each is null when its part was not asked for.
    [[nodiscard]] BusServer* bus() const { return m_bus.get(); }
    [[nodiscard]] CityListService* cityList() const { return m_cityList.get(); }
    [[nodiscard]] MapSearchService* mapSearch() const { return m_mapSearch.get(); }
    [[nodiscard]] TileService* tiles() const { return m_tiles.get(); }
    [[nodiscard]] OfflineMapService* offlineMaps() const { return m_offlineMaps.get(); }
    [[nodiscard]] WebHost* web() const { return m_web.get(); }
    [[nodiscard]] BraceletService* bracelets() const { return m_bracelets.get(); }
    [[nodiscard]] TopUpService* topUp() const { return m_topUp.get(); }
    [[nodiscard]] FeedbackHandlers* feedback() const { return m_feedback.get(); }
    [[nodiscard]] UserCenterService* userCenter() const { return m_userCenter.get(); }

private:
    explicit Operator(Options options);
    [[nodiscard]] bool has(Part part) const { return (m_options.parts & part) != 0; }
    [[nodiscard]] quint16 usual(quint16 port) const { return m_options.usualPorts ? port : 0; }

    Options m_options;
    QStringList m_warnings;
    // Shared data first: the services below hold them.
    std::shared_ptr<const TransitNetwork> m_network;
    std::shared_ptr<const MapPlaces> m_places;
    std::unique_ptr<BusServer> m_bus;
    std::unique_ptr<CityListService> m_cityList;
    std::unique_ptr<MapSearchService> m_mapSearch;
    std::unique_ptr<TileService> m_tiles;
    std::unique_ptr<OfflineMapService> m_offlineMaps;
    std::unique_ptr<WebHost> m_web;
    std::unique_ptr<BraceletService> m_bracelets;
    std::unique_ptr<TopUpService> m_topUp;
    quint16 m_topUpPort = 0;
    std::unique_ptr<FeedbackHandlers> m_feedback;
    std::unique_ptr<UserCenterService> m_userCenter;
};

}  // namespace sim
