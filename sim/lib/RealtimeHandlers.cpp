/*
 * Answers the bus server's realtime and line/stop commands from a TransitNetwork.
 * registerRealtimeHandlers binds each command to a lambda. The lambda picks the request's city by
 * r.dir, deserializes the payload, calls one of the pure reply functions with the current clock
 * time, and serializes the result. lineRealtime and busNumber both go through directionInfo, which
 * combines stop lookups, vehicle positions from VehicleSimulator, next departure, optional full
 * stop lists with shape, and the other routes serving the asked stop.
 */
#include "sim/lib/RealtimeHandlers.h"

#include "sim/lib/BusServer.h"
#include "sim/lib/VehicleSimulator.h"

#include "platform/Clock.h"
#include "protocol/CommandTypes.h"
#include "protocol/GeneralParam.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <limits>

namespace RealtimeHandlers {

using namespace sim;

namespace {

// The number of interpolated points between each pair of consecutive stops in shapeText.
constexpr int kShapePointsPerSegment = 3;

QString coord(double v) { return QString::number(v, 'f', 6); }

// A stop's position along the direction, or -1 when the stop is not on it or the index is already
// negative.
int positionIn(const Direction& d, int stopIndex) {
    return stopIndex < 0 ? -1 : static_cast<int>(d.stops.indexOf(stopIndex));
}

// Directions 0 and 1 supply the first and second service times; a line with fewer directions
// leaves those fields default.
RouteBean routeBeanOf(const City& city, const Line& line) {
    RouteBean b;
    b.routeId = line.routeId;
    b.cityName = city.cityName;
    b.routeName = line.routeNumber;
    if (!line.directions.isEmpty()) {
        b.suTime = line.directions[0].beginTime;
        b.euTime = line.directions[0].endTime;
    }
    if (line.directions.size() > 1) {
        b.sdTime = line.directions[1].beginTime;
        b.edTime = line.directions[1].endTime;
    }
    b.interval = line.interval;
    b.comments = line.comments;
    b.regBusCount = QString::number(line.fleet.count);
    b.company = line.company;
    b.loopType = QStringLiteral("0");
    b.hasReal = QStringLiteral("1");
    b.routeColor = QStringLiteral("#2a7fff");
    return b;
}

// Time until the next vehicle leaves the first stop of a direction, as "HH:mm"; empty
// without vehicles.
QString nextDeparture(const Line& line, int direction, qint64 msecs) {
    if (line.fleet.count <= 0) return {};
    const double cycle = VehicleSimulator::cycleSeconds(line);
    // The negated comparison also rejects a NaN cycle.
    if (!(cycle > 0)) return {};
    double start = 0;
    // This direction's departure is offset within the cycle by the run times of all earlier
    // directions.
    for (int i = 0; i < direction; ++i) start += VehicleSimulator::runSeconds(line, line.directions[i]);
    const double leaves = start + line.layoverSeconds;
    const double now = static_cast<double>(msecs) / 1000.0;
    double best = std::numeric_limits<double>::max();
    for (int v = 0; v < line.fleet.count; ++v) {
        // Vehicles are spread evenly over the cycle, and t is vehicle v's place in it now. For
        // example, with a cycle of 3600 s, 2 vehicles and now = 1000 s: v0 is at 1000 and v1 at
        // 2800.
        const double t = std::fmod(now + cycle * v / line.fleet.count, cycle);
        // The wait until that vehicle next reaches the departure point, kept non-negative by
        // adding two cycles. With leaves = 600 in the example above: v0 waits (600 - 1000 + 7200)
        // mod 3600 = 3200 and v1 waits 1400, so best is 1400 s and the result is the local clock
        // time 23 min 20 s from now.
        best = std::min(best, std::fmod(leaves - t + 2 * cycle, cycle));
    }
    return QDateTime::fromMSecsSinceEpoch(msecs + static_cast<qint64>(best * 1000.0)).toString(QStringLiteral("HH:mm"));
}

RTimeBusObj busOf(const City& city, const Direction& d, const VehicleState& s) {
    // s.stationIndex is a position along d, so it is mapped through d.stops to the city's stop.
    const Stop& stop = city.stops[d.stops[s.stationIndex]];
    RTimeBusObj bus;
    bus.stationName = stop.name;
    bus.statusType = statusText(s.status);
    bus.stationIndex = s.stationIndex;
    bus.station_lat = stop.lat;
    bus.station_lng = stop.lng;
    bus.bus_lat = s.lat;
    bus.bus_lng = s.lng;
    bus.busNumber = s.busNumber;
    bus.crowdedStatus = s.crowdedStatus;
    return bus;
}

RouteRTimeInfoObj directionInfo(const City& city, const Line& line, int direction, const QString& stationName,
                                bool readAllStation, qint64 msecs) {
    const Direction& d = line.directions[direction];
    RouteRTimeInfoObj o;
    o.routeName = line.routeNumber;
    o.upperOrDown = d.upperOrDown;
    o.stationName = stationName.trimmed();
    // A name that is unknown or not on this direction gives -1. Then stationIndex reads "-1", the
    // station coordinates stay unset and no related routes are collected.
    const int at = positionIn(d, city.stopIndexByName(o.stationName));
    o.stationIndex = QString::number(at);
    o.beginTime = d.beginTime;
    o.endTime = d.endTime;
    o.planTime = nextDeparture(line, direction, msecs);
    for (const VehicleState& s : VehicleSimulator::vehiclesOn(city, line, direction, msecs))
        o.rTimeBusVector.items.append(busOf(city, d, s));
    if (at >= 0) {
        o.station_lat = coord(city.stops[d.stops[at]].lat);
        o.station_lng = coord(city.stops[d.stops[at]].lng);
    }
    o.comments = line.comments;
    // The three stop lists run parallel, one entry per stop in direction order, joined with the
    // protocol's separator.
    if (readAllStation) {
        QStringList names, lats, lngs;
        for (int i : d.stops) {
            names << city.stops[i].name;
            lats << coord(city.stops[i].lat);
            lngs << coord(city.stops[i].lng);
        }
        const QChar sep = QLatin1Char(RouteRTimeInfoObj::kStationSeparator);
        o.allStations = names.join(sep);
        o.allStationLat = lats.join(sep);
        o.allStationLng = lngs.join(sep);
        o.routeNiHePointLatLng = shapeText(city, d);
    } else {
        o.routeNiHePointLatLng = QString();
    }
    o.routeBean = routeBeanOf(city, line);
    StationRelatedRouteBeanVector related;
    // Every other line is listed once for each of its directions that passes this stop, with the
    // stop's position on that direction.
    if (at >= 0) {
        const int stop = d.stops[at];
        for (const Line& other : city.lines) {
            // Lines are compared by address, so only the asked line itself is excluded.
            if (&other == &line) continue;
            for (const Direction& od : other.directions) {
                const int pos = positionIn(od, stop);
                if (pos < 0) continue;
                StationRelatedRouteBean r;
                r.stationIndex = pos;
                r.stationName = city.stops[stop].name;
                r.routeBean = routeBeanOf(city, other);
                related.items.append(r);
            }
        }
    }
    o.stationRelatedRouteBeanVector = related;
    return o;
}

// Wraps a serialized reply; the Reply's second member is left default.
BusServer::Reply answer(const QByteArray& payload) { return BusServer::Reply{payload, {}}; }

}  // namespace

QString shapeText(const City& city, const Direction& d) {
    QStringList points;
    // Two stops give 1 + 3 + 1 = 5 points, at fractions 0.25, 0.5 and 0.75 between them,
    // interpolated linearly in degrees. An empty direction gives an empty string.
    for (int k = 0; k < d.stops.size(); ++k) {
        const Stop& a = city.stops[d.stops[k]];
        points << coord(a.lat) + QLatin1Char(',') + coord(a.lng);
        if (k + 1 == d.stops.size()) break;
        const Stop& b = city.stops[d.stops[k + 1]];
        for (int j = 1; j <= kShapePointsPerSegment; ++j) {
            const double f = static_cast<double>(j) / (kShapePointsPerSegment + 1);
            points << coord(a.lat + (b.lat - a.lat) * f) + QLatin1Char(',') + coord(a.lng + (b.lng - a.lng) * f);
        }
    }
    return points.join(QLatin1Char(';'));
}

RouteRTimeInfoVector lineRealtime(const City& city, const BusLineDirectionVector& request, qint64 msecs) {
    RouteRTimeInfoVector reply;
    for (const BusLineDirectionObj& asked : request.busLineDirections) {
        const Line* line = city.line(asked.routeNumber);
        // Unknown routes or directions are skipped, so the reply can hold fewer items than asked.
        if (!line) continue;
        const Direction* d = city.direction(*line, asked.upperOrDown);
        if (!d) continue;
        // A blank station name on an entry falls back to the request's shared station name.
        const QString stop = asked.stationName.trimmed().isEmpty() ? request.stationName : asked.stationName;
        // The pointer difference turns d into its index within the line's directions, which
        // directionInfo and nextDeparture need.
        reply.items.append(directionInfo(city, *line, static_cast<int>(d - line->directions.constData()), stop,
                                         asked.readAllStation, msecs));
    }
    return reply;
}

RouteRTimeInfoVector busNumber(const City& city, const BusSearchParamObj& request, qint64 msecs) {
    RouteRTimeInfoVector reply;
    const auto found = VehicleSimulator::findVehicle(city, request.busNumber, msecs);
    if (!found) return reply;
    const Direction& d = found->line->directions[found->state.direction];
    const QString stop = city.stops[d.stops[found->state.stationIndex]].name;
    // The stop is where the vehicle is now, and the full stop list is always included.
    reply.items.append(directionInfo(city, *found->line, found->state.direction, stop, true, msecs));
    return reply;
}

BusLineQueryResultVer2 linesAtStop(const City& city, int stopIndex) {
    BusLineQueryResultVer2 reply;
    // A negative or out-of-range index, as from an unknown name or identifier, gives an empty
    // reply.
    if (stopIndex < 0 || stopIndex >= city.stops.size()) return reply;
    const Stop& stop = city.stops[stopIndex];
    for (const Line& line : city.lines)
        for (const Direction& d : line.directions) {
            if (positionIn(d, stopIndex) < 0) continue;
            BusLineVerObj l;
            l.cityName = city.cityName;
            l.busName = line.routeNumber;
            l.beginTime = d.beginTime;
            l.endTime = d.endTime;
            l.upperOrDown = d.upperOrDown;
            // d.stops is not empty here, since positionIn just found the stop in it.
            l.from = city.stops[d.stops.first()].name;
            l.to = city.stops[d.stops.last()].name;
            l.comments = line.comments;
            l.stationName = stop.name;
            l.stationID = stop.id;
            l.commentStationName = QString();
            reply.lines.append(l);
        }
    return reply;
}

BusLineStations lineStations(const City& city, const BusLineQueryParam& request) {
    BusLineStations reply;
    reply.routeNumber = request.routeNumber;
    reply.upperOrDown = request.upperOrDown;
    const Line* line = city.line(request.routeNumber);
    const Direction* d = line ? city.direction(*line, request.upperOrDown) : nullptr;
    if (!d) return reply;
    // A direction text that is not a number converts to 0.
    const auto dirNumber = static_cast<int16_t>(d->upperOrDown.toInt());
    for (int k = 0; k < d->stops.size(); ++k) {
        const Stop& s = city.stops[d->stops[k]];
        BusLineStationVer2 st;
        // _id is the city's stop index plus one, and order is the zero-based position along the
        // direction.
        st._id = static_cast<int16_t>(d->stops[k] + 1);
        st.order = static_cast<int16_t>(k);
        st.upperOrDown = dirNumber;
        st.stationName = s.name;
        st.x = s.lng;
        st.y = s.lat;
        reply.stations.append(st);
    }
    reply.routeNiHePointLatLng = shapeText(city, *d);
    return reply;
}

void registerRealtimeHandlers(BusServer& server, std::shared_ptr<const TransitNetwork> network) {
    // An unknown directory or a null network maps to a shared empty City, so every handler still
    // answers with empty results.
    const auto cityOf = [network](const BusServer::Request& r) -> const City* {
        static const City none;
        const City* c = network ? network->city(r.dir) : nullptr;
        return c ? c : &none;
    };
    const auto live = [cityOf](const BusServer::Request& r) {
        const auto request = BusLineDirectionVector::deserialize(r.payload);
        return answer(lineRealtime(*cityOf(r), request, Clock::currentMSecsSinceEpoch()).serialize());
    };
    // Both realtime commands take the same request type and share one handler.
    server.setHandler(CommandType::kLineRealtime, live);
    server.setHandler(CommandType::kStationRealtime, live);
    server.setHandler(CommandType::kBusNumber, [cityOf](const BusServer::Request& r) {
        const auto request = BusSearchParamObj::deserialize(r.payload);
        return answer(busNumber(*cityOf(r), request, Clock::currentMSecsSinceEpoch()).serialize());
    });
    server.setHandler(CommandType::kLinesAtStation, [cityOf](const BusServer::Request& r) {
        const City& city = *cityOf(r);
        const auto request = BusLineQueryParam::deserialize(r.payload);
        return answer(linesAtStop(city, city.stopIndexByName(request.stationName)).serialize());
    });
    server.setHandler(CommandType::kStationByTag, [cityOf](const BusServer::Request& r) {
        const City& city = *cityOf(r);
        const auto request = GeneralParam::deserialize(r.payload);
        return answer(linesAtStop(city, city.stopIndexById(request.str1)).serialize());
    });
    server.setHandler(CommandType::kBusLineStations, [cityOf](const BusServer::Request& r) {
        const auto request = BusLineQueryParam::deserialize(r.payload);
        return answer(lineStations(*cityOf(r), request).serialize());
    });
}

bool registerRealtimeHandlers(BusServer& server, const QString& dataDir) {
    auto network = TransitNetwork::load(dataDir);
    // A failed load still registers the handlers, over an empty network; the return value only
    // reports whether loading succeeded.
    registerRealtimeHandlers(server, std::make_shared<const TransitNetwork>(network.value_or(TransitNetwork{})));
    return network.has_value();
}

}  // namespace RealtimeHandlers
