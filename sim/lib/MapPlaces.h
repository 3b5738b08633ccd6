#pragma once
// The simulated map search's places and streets: points of interest per city code
// (sim/data/map-pois.json), the bus stops of sim/data/realtime-lines.json as places of type
// 公交车站 (their device positions moved into the map's offset system, as the real map's
// data are), city names and centres (sim/data/map-search.json), and walks along a street
// grid. Positions are map coordinates. Immutable once loaded.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace sim {

class TransitNetwork;

struct Place {
    QString uid;
    QString name;
    QString type;        // "大类;中类;小类"
    QString typecode;
    QString address;
    QString tel;
    QString citycode;
    QString adcode;
    QString district;
    double lat = 0;
    double lng = 0;
};

struct StreetGrid {
    double spacing = 0.003;   // degrees between streets
    QStringList eastWest;     // names of the streets along a latitude, by index in turn
    QStringList northSouth;   // names of the streets along a longitude
};

struct WalkStep {
    QString instruction;
    QString road;
    double metres = 0;
    QList<std::pair<double, double>> points;   // (lat, lng)
    QString way;                               // the way it goes: 东, 西, 南 or 北
};

class MapPlaces {
public:
    static constexpr double kWalkSpeed = 1.2;   // metres per second

    // Reads map-search.json, map-pois.json and realtime-lines.json of dataDir (empty:
    // CityListService::defaultDataDir()). Entries that do not check out are left out with an
    // error line; a missing file leaves its part empty.
    // network: the stops to add, already loaded (null: read from dataDir).
    static MapPlaces load(const QString& dataDir = {}, QStringList* errors = nullptr,
                          const TransitNetwork* network = nullptr);

    void addPlace(Place place);
    void setGrid(const QString& citycode, StreetGrid grid);
    void addCity(const QString& citycode, const QString& name, double lat, double lng, double radiusKm);
    [[nodiscard]] int placeCount() const { return static_cast<int>(m_places.size()); }

    struct Hit {
        const Place* place = nullptr;
        double metres = 0;   // from the centre of an around search (0 otherwise)
    };
    struct Page {
        int count = 0;       // matches in all pages
        QList<Hit> hits;     // the page asked for
    };
    // Places whose name or type holds one of the keywords (space- or "|"-separated) or whose
    // type holds one of types, in a city (its code, or its name with or without "市"; empty:
    // every city), in file order. page from 1.
    [[nodiscard]] Page keywordSearch(const QString& keywords, const QString& types, const QString& city, int page,
                                     int offset) const;
    // The same around a point within radius metres, nearest first; no keywords: every place.
    [[nodiscard]] Page aroundSearch(double lat, double lng, double radius, const QString& keywords,
                                    const QString& types, int page, int offset) const;
    // A walk from one point to the other along the street grid of the city around the origin:
    // to the nearest street, along it, along a cross street, and on to the destination.
    [[nodiscard]] QList<WalkStep> walk(double lat1, double lng1, double lat2, double lng2) const;

    [[nodiscard]] static double metresBetween(double lat1, double lng1, double lat2, double lng2);
    // Device position (WGS-84) -> map position, the offset the real map's data carry.
    [[nodiscard]] static std::pair<double, double> deviceToMap(double lat, double lng);

    // A city as the map draws it: its centre and reach, its streets and its water (each a
    // closed outline of (lat, lng) points).
    struct City {
        QString citycode;
        QString name;
        double lat = 0;
        double lng = 0;
        double radiusKm = 0;
        StreetGrid grid;
        QList<QList<std::pair<double, double>>> water;
    };
    [[nodiscard]] const QList<City>& cities() const { return m_cities; }
    [[nodiscard]] const QList<Place>& places() const { return m_places; }
    void setWater(const QString& citycode, QList<QList<std::pair<double, double>>> water);

private:
    [[nodiscard]] bool matches(const Place& place, const QStringList& words, const QStringList& types) const;
    [[nodiscard]] std::optional<QString> cityCodeFor(const QString& city) const;
    [[nodiscard]] const StreetGrid& gridAt(double lat, double lng) const;
    static Page pageOf(QList<Hit> hits, int page, int offset);

    QList<Place> m_places;
    QList<City> m_cities;
    StreetGrid m_defaultGrid;
};

}  // namespace sim
