#pragma once
// The simulated map search as JSON over HTTP GET on 127.0.0.1: district search and reverse
// geocoding from the administrative areas of sim/data/map-search.json; places and walks from
// MapPlaces (sim/data/map-pois.json, the bus stops, a street grid). Positions "lng,lat".
//
//   /v3/config/district?keywords=K   areas whose name is K, starts with K, or is K plus a
//                                    suffix (市, 区, 县, 省); {"status":"1","districts":[{"name",
//                                    "adcode","citycode","level","center":"lng,lat"}]}
//   /v3/geocode/regeo?location=LNG,LAT&radius=R
//                                    the nearest district within its radius, else the nearest
//                                    city within its radius, else nothing:
//                                    {"status":"1","regeocode":{"formatted_address",
//                                    "addressComponent":{"province","city","district",
//                                    "citycode","adcode"}}}
//   /v3/place/text?keywords=K&types=T&city=C&page=P&offset=N
//   /v3/place/around?location=LNG,LAT&radius=R&keywords=K&types=T&page=P&offset=N
//                                    {"status":"1","count":"N","pois":[{"id","name","type",
//                                    "typecode","address","location","tel","distance",
//                                    "citycode","adcode","adname"}]}; nearest first around a point
//   /v3/direction/walking?origin=LNG,LAT&destination=LNG,LAT
//                                    {"status":"1","count":"1","route":{"origin","destination",
//                                    "paths":[{"distance","duration","steps":[{"instruction",
//                                    "road","distance","duration","polyline":"lng,lat;..."}]}]}}
// A bad query is answered {"status":"0","info":...}. Main thread only.
#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <memory>

#include "sim/lib/MapPlaces.h"

class MapSearchService : public QObject {
public:
    static constexpr quint16 kDefaultPort = 18092;

    struct Area {
        QString province;
        QString city;       // empty for a municipality
        QString name;       // the area's own name (a city's name, or a district's)
        QString citycode;
        QString adcode;
        QString level;      // "city" or "district"
        double lat = 0;
        double lng = 0;
        double radiusKm = 0;
    };

    // dataDir: the folder with map-search.json (empty: as CityListService finds sim/data).
    // network: the bus stops to offer as places, already loaded (null: read from dataDir).
    explicit MapSearchService(const QString& dataDir = {}, QObject* parent = nullptr,
                              const sim::TransitNetwork* network = nullptr);
    // Searches the places already loaded (the simulated operator shares one set).
    explicit MapSearchService(std::shared_ptr<const sim::MapPlaces> places, const QString& dataDir = {},
                              QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: an ephemeral one). Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] bool isLoaded() const { return !m_areas.isEmpty(); }
    [[nodiscard]] int requestCount() const { return m_requests; }
    // Tests: what the last request asked for (decoded query).
    [[nodiscard]] QUrlQuery lastQuery() const { return m_lastQuery; }

    // The answers, without HTTP.
    [[nodiscard]] QByteArray districtReply(const QString& keywords) const;
    [[nodiscard]] QByteArray reGeocodeReply(const QString& location) const;
    [[nodiscard]] QByteArray placeTextReply(const QUrlQuery& query) const;
    [[nodiscard]] QByteArray placeAroundReply(const QUrlQuery& query) const;
    [[nodiscard]] QByteArray walkingReply(const QUrlQuery& query) const;
    [[nodiscard]] const sim::MapPlaces& places() const { return *m_places; }

private:
    bool load(const QString& path);

    QHttpServer m_server;
    QList<Area> m_areas;
    std::shared_ptr<const sim::MapPlaces> m_places;
    quint16 m_port = 0;
    int m_requests = 0;
    QUrlQuery m_lastQuery;
};
