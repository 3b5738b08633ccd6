#pragma once
// The simulated operator's journey planner (command 120): plans on one line and plans with
// one change of line, at one stop or with a walk between two nearby stops.
//
// Ends: a stop named so (also a map place "<stop>(公交站)"), else the stops within
// kEndRadiusMetres of the point's position (device coordinates), nearest first. Walk lengths
// come from the map search's street walk (MapPlaces::walk), so the plan list and the map
// agree; without map places they are straight lines. Estimated minutes: walks at 1.2 m/s,
// rides at the line's speed plus the dwell at each stop passed, a penalty per change.
// Answers list the plans on one line first, then those with a change, each by estimated
// minutes. Rules and figures: protocol/JourneyConventions.h and docs/SIMULATOR.md.
//
// Indexed for big cities: stop -> (line direction, order) from City::calls, and a grid of
// stop positions for the ends and the walking changes. Immutable once built; main thread.
#include "sim/lib/TransitNetwork.h"

#include "protocol/ZhanZhanSearchParamObj.h"
#include "protocol/ZhanZhanSearchResultObj.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <utility>

namespace sim {

class MapPlaces;

class JourneyPlanner {
public:
    // places: the street walks (null: straight lines); it must outlive the planner.
    JourneyPlanner(std::shared_ptr<const TransitNetwork> network, const MapPlaces* places = nullptr);

    // The answer for a city's server directory. oldServer: plan records end after field 24,
    // as an older server sent them (also for a request version below kRequestVersion).
    [[nodiscard]] ZhanZhanSearchResultObj plan(const QString& dir, const ZhanZhanSearchParamObj& request,
                                               bool oldServer = false) const;

    // A stop of the city and its walk from a point.
    struct EndStop {
        int stop = -1;
        double walkMetres = 0;
    };
    // The stops an end resolves to; nullopt when it is neither a stop nor a usable position.
    [[nodiscard]] std::optional<QVector<EndStop>> resolve(const QString& dir, const QString& name,
                                                          const QString& lat, const QString& lng) const;
    // The stops within metres of a position (device coordinates), nearest first, with their
    // straight distance.
    [[nodiscard]] QVector<std::pair<int, double>> stopsNear(const QString& dir, double lat, double lng,
                                                            double metres) const;
    // Walking metres between two device positions, along the map's streets.
    [[nodiscard]] double walkMetres(double lat1, double lng1, double lat2, double lng2) const;

private:
    struct Grid {
        QHash<qint64, QVector<int>> cells;   // cell -> stops
    };
    struct Leg {
        int line = -1;
        int direction = 0;
        int from = 0;   // orders in the direction's stop list
        int to = 0;
    };
    struct Candidate {
        int origin = 0;        // index into the origin stops
        int destination = 0;   // index into the destination stops
        Leg first;
        Leg second;            // line -1: a plan on one line
        double minutes = 0;
    };

    [[nodiscard]] QVector<std::pair<int, double>> near(const City& city, const Grid& grid, double lat, double lng,
                                                       double metres, int except = -1) const;
    [[nodiscard]] QVector<Candidate> search(const City& city, const Grid& grid, const QVector<EndStop>& origins,
                                            const QVector<EndStop>& destinations) const;
    [[nodiscard]] static double rideMinutes(const City& city, const Leg& leg);
    [[nodiscard]] static double rideMetres(const City& city, const Leg& leg);

    std::shared_ptr<const TransitNetwork> m_network;
    const MapPlaces* m_places = nullptr;
    QHash<QString, Grid> m_grids;   // per server directory
};

}  // namespace sim

class BusServer;

namespace JourneyHandlers {

// Answers command 120 with the planner. Cities whose server directory is in oldServerDirs
// answer as an older server (plan records that end after field 24).
void registerJourneyHandler(BusServer& server, std::shared_ptr<const sim::JourneyPlanner> planner,
                            const QSet<QString>& oldServerDirs = {});

}  // namespace JourneyHandlers
