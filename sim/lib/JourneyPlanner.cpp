#include "sim/lib/JourneyPlanner.h"

#include "sim/lib/BusServer.h"
#include "sim/lib/MapPlaces.h"

#include "protocol/CommandTypes.h"

#include "protocol/JourneyConventions.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sim {

using namespace JourneyConventions;

namespace {

constexpr double kCellDegrees = 0.005;
constexpr double kMetresPerDegree = 111320.0;
// A walking change is ranked by its straight distance times this before its street walk is known.
constexpr double kStreetFactor = 1.3;

qint64 cellKey(qint64 x, qint64 y) { return (x << 32) ^ (y & 0xffffffffLL); }
qint64 cellOf(double v) { return static_cast<qint64>(std::floor(v / kCellDegrees)); }
int dirKey(int line, int direction) { return line * 4 + direction; }

QString coord(double v) { return QString::number(v, 'f', 6); }
QString metresText(double m) { return QString::number(std::lround(m)); }
QString minutesText(double m) { return QString::number(static_cast<long>(std::ceil(m))); }

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "B1路(火车东站-武林广场)": the line and the ends of the direction ridden.
QString oldFormName(const City& city, const Line& line, const Direction& d) {
    return QStringLiteral("%1(%2-%3)").arg(line.routeNumber, city.stops[d.stops.first()].name,
                                           city.stops[d.stops.last()].name);
}

// The name a map place gives a stop: "武林广场(公交站)" or "武林广场（公交站）" -> "武林广场".
QString placeStopName(const QString& name) {
    static const QRegularExpression bracket(QStringLiteral("^(.+?)\\s*[(（][^()（）]*[)）]$"));
    const auto m = bracket.match(name);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

}  // namespace

JourneyPlanner::JourneyPlanner(std::shared_ptr<const TransitNetwork> network, const MapPlaces* places)
    : m_network(std::move(network)), m_places(places) {
    if (!m_network) return;
    for (const QString& dir : m_network->cityDirs()) {
        const City* city = m_network->city(dir);
        Grid grid;
        for (int i = 0; i < city->stops.size(); ++i)
            grid.cells[cellKey(cellOf(city->stops[i].lat), cellOf(city->stops[i].lng))].append(i);
        m_grids.insert(dir, std::move(grid));
    }
}

double JourneyPlanner::walkMetres(double lat1, double lng1, double lat2, double lng2) const {
    if (!m_places) return metresBetween(lat1, lng1, lat2, lng2);
    const auto [mlat1, mlng1] = MapPlaces::deviceToMap(lat1, lng1);
    const auto [mlat2, mlng2] = MapPlaces::deviceToMap(lat2, lng2);
    double metres = 0;
    for (const WalkStep& step : m_places->walk(mlat1, mlng1, mlat2, mlng2)) metres += step.metres;
    return metres;
}

QVector<std::pair<int, double>> JourneyPlanner::near(const City& city, const Grid& grid, double lat, double lng,
                                                     double metres, int except) const {
    QVector<std::pair<int, double>> found;
    const double dLat = metres / kMetresPerDegree;
    const double dLng = metres / (kMetresPerDegree * std::max(0.01, std::cos(lat * M_PI / 180.0)));
    for (qint64 x = cellOf(lat - dLat); x <= cellOf(lat + dLat); ++x)
        for (qint64 y = cellOf(lng - dLng); y <= cellOf(lng + dLng); ++y) {
            const auto it = grid.cells.constFind(cellKey(x, y));
            if (it == grid.cells.constEnd()) continue;
            for (int s : *it) {
                if (s == except) continue;
                const double m = metresBetween(lat, lng, city.stops[s].lat, city.stops[s].lng);
                if (m <= metres) found.append({s, m});
            }
        }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return found;
}

QVector<std::pair<int, double>> JourneyPlanner::stopsNear(const QString& dir, double lat, double lng,
                                                          double metres) const {
    const City* city = m_network ? m_network->city(dir) : nullptr;
    if (!city) return {};
    return near(*city, m_grids[dir], lat, lng, metres);
}

std::optional<QVector<JourneyPlanner::EndStop>> JourneyPlanner::resolve(const QString& dir, const QString& name,
                                                                        const QString& lat, const QString& lng) const {
    const City* city = m_network ? m_network->city(dir) : nullptr;
    if (!city) return std::nullopt;
    const QString wanted = name.trimmed();
    int stop = wanted.isEmpty() ? -1 : city->stopIndexByName(wanted);
    if (stop < 0 && !wanted.isEmpty()) {
        const QString base = placeStopName(wanted);
        if (!base.isEmpty()) stop = city->stopIndexByName(base);
    }
    if (stop >= 0) return QVector<EndStop>{EndStop{stop, 0}};
    const auto la = number(lat), ln = number(lng);
    if (!la || !ln || std::fabs(*la) > 90 || std::fabs(*ln) > 180 || (*la == 0 && *ln == 0)) return std::nullopt;
    QVector<EndStop> ends;
    for (const auto& [s, metres] : near(*city, m_grids[dir], *la, *ln, kEndRadiusMetres)) {
        if (ends.size() == kMaxEndStops) break;
        ends.append(EndStop{s, walkMetres(*la, *ln, city->stops[s].lat, city->stops[s].lng)});
    }
    return ends;
}

double JourneyPlanner::rideMetres(const City& city, const Leg& leg) {
    const Direction& d = city.lines[leg.line].directions[leg.direction];
    double metres = 0;
    for (int k = leg.from; k < leg.to && k < d.segmentMetres.size(); ++k) metres += d.segmentMetres[k];
    return metres;
}

double JourneyPlanner::rideMinutes(const City& city, const Leg& leg) {
    const Line& line = city.lines[leg.line];
    const double seconds = rideMetres(city, leg) / line.speedMps + line.dwellSeconds * std::max(0, leg.to - leg.from - 1);
    return seconds / 60.0;
}

QVector<JourneyPlanner::Candidate> JourneyPlanner::search(const City& city, const Grid& grid,
                                                          const QVector<EndStop>& origins,
                                                          const QVector<EndStop>& destinations) const {
    // Line direction -> (order, destination) of every destination stop it calls at.
    QHash<int, QVector<std::pair<int, int>>> reaches;
    for (int di = 0; di < destinations.size(); ++di)
        for (const Call& c : city.calls.value(destinations[di].stop))
            reaches[dirKey(c.line, c.direction)].append({c.order, di});

    const auto walkMinutes = [](double metres) { return metres / kWalkMetresPerMinute; };
    QHash<int, Candidate> direct;       // best per line direction
    QHash<qint64, Candidate> changes;   // best per pair of line directions
    const auto offer = [](auto& best, auto key, const Candidate& c) {
        auto it = best.find(key);
        if (it == best.end()) best.insert(key, c);
        else if (c.minutes < it->minutes) *it = c;
    };

    // On one line.
    for (int oi = 0; oi < origins.size(); ++oi)
        for (const Call& a : city.calls.value(origins[oi].stop)) {
            const auto it = reaches.constFind(dirKey(a.line, a.direction));
            if (it == reaches.constEnd()) continue;
            for (const auto& [order, di] : *it) {
                if (order <= a.order) continue;
                Candidate c{oi, di, Leg{a.line, a.direction, a.order, order}, Leg{}, 0};
                c.minutes = walkMinutes(origins[oi].walkMetres) + rideMinutes(city, c.first) +
                            walkMinutes(destinations[di].walkMetres);
                offer(direct, dirKey(a.line, a.direction), c);
            }
        }

    // With one change, at a stop or a short walk away; not on a first line that gets there itself.
    QHash<int, QVector<std::pair<int, double>>> neighbours;   // stop -> stops within a walk
    for (int oi = 0; oi < origins.size(); ++oi)
        for (const Call& a : city.calls.value(origins[oi].stop)) {
            if (direct.contains(dirKey(a.line, a.direction))) continue;
            const Line& lineA = city.lines[a.line];
            const Direction& dA = lineA.directions[a.direction];
            double metresA = 0;
            const double before = walkMinutes(origins[oi].walkMetres);
            for (int k = a.order + 1; k < dA.stops.size(); ++k) {
                metresA += dA.segmentMetres.value(k - 1);
                const double rideA =
                    (metresA / lineA.speedMps + lineA.dwellSeconds * std::max(0, k - a.order - 1)) / 60.0;
                const int s = dA.stops[k];
                auto nb = neighbours.find(s);
                if (nb == neighbours.end())
                    nb = neighbours.insert(s, near(city, grid, city.stops[s].lat, city.stops[s].lng,
                                                   kWalkingChangeMetres, s));
                const auto tryAt = [&](int s2, double walk) {
                    for (const Call& b : city.calls.value(s2)) {
                        if (b.line == a.line) continue;
                        const auto it = reaches.constFind(dirKey(b.line, b.direction));
                        if (it == reaches.constEnd()) continue;
                        for (const auto& [order, di] : *it) {
                            if (order <= b.order) continue;
                            Candidate c{oi, di, Leg{a.line, a.direction, a.order, k},
                                        Leg{b.line, b.direction, b.order, order}, 0};
                            c.minutes = before + rideA + walkMinutes(walk) + kChangePenaltyMinutes +
                                        rideMinutes(city, c.second) + walkMinutes(destinations[di].walkMetres);
                            offer(changes,
                                  (static_cast<qint64>(dirKey(a.line, a.direction)) << 32) | dirKey(b.line, b.direction),
                                  c);
                        }
                    }
                };
                tryAt(s, 0);
                for (const auto& [s2, metres] : *nb) tryAt(s2, metres * kStreetFactor);
            }
        }

    const auto ranked = [](QList<Candidate> list, int most) {
        std::stable_sort(list.begin(), list.end(), [](const Candidate& x, const Candidate& y) {
            return x.minutes < y.minutes;
        });
        return QVector<Candidate>(list.begin(), list.begin() + std::min<qsizetype>(most, list.size()));
    };
    QVector<Candidate> plans = ranked(direct.values(), kMaxDirectPlans);
    plans += ranked(changes.values(), kMaxChangePlans);
    return plans;
}

ZhanZhanSearchResultObj JourneyPlanner::plan(const QString& dir, const ZhanZhanSearchParamObj& request,
                                             bool oldServer) const {
    ZhanZhanSearchResultObj result;
    BusProposalReusult& proposal = result.busProposal;
    proposal.StartPointName = request.StartPointName;
    proposal.StartPointLat = request.StartPointLat;
    proposal.StartPointLng = request.StartPointLng;
    proposal.EndPointName = request.EndPointName;
    proposal.EndPointLat = request.EndPointLat;
    proposal.EndPointLng = request.EndPointLng;
    result.flag = proposal.flag = kFlagUnknownEnd;

    const City* city = m_network ? m_network->city(dir) : nullptr;
    if (!city) return result;
    const auto origins = resolve(dir, request.StartPointName, request.StartPointLat, request.StartPointLng);
    const auto destinations = resolve(dir, request.EndPointName, request.EndPointLat, request.EndPointLng);
    if (!origins || !destinations) return result;
    // An end named by a stop alone takes the stop's position.
    const auto fillPosition = [&](const QVector<EndStop>& ends, QString& lat, QString& lng) {
        if (number(lat) && number(lng)) return;
        if (ends.size() != 1) return;
        lat = coord(city->stops[ends[0].stop].lat);
        lng = coord(city->stops[ends[0].stop].lng);
    };
    fillPosition(*origins, proposal.StartPointLat, proposal.StartPointLng);
    fillPosition(*destinations, proposal.EndPointLat, proposal.EndPointLng);

    const QVector<Candidate> found = search(*city, m_grids[dir], *origins, *destinations);
    result.flag = proposal.flag = found.isEmpty() ? kFlagNothingFound : kFlagPlans;
    const bool tails = !oldServer && request.version >= kRequestVersion;
    QSet<int> described;
    for (const Candidate& c : found) {
        const Line& lineA = city->lines[c.first.line];
        const Direction& dA = lineA.directions[c.first.direction];
        const bool change = c.second.line >= 0;
        const Line& lineB = change ? city->lines[c.second.line] : lineA;
        const Direction& dB = change ? lineB.directions[c.second.direction] : dA;
        const Stop& board = city->stops[dA.stops[c.first.from]];
        const Stop& leaveA = city->stops[dA.stops[c.first.to]];
        const Stop& boardB = city->stops[dB.stops[change ? c.second.from : c.first.from]];
        const Stop& last = city->stops[change ? dB.stops[c.second.to] : dA.stops[c.first.to]];

        Transfer t;
        t.transferType = change ? 1 : 0;
        t.startStationName = board.name;
        t.endStationName = last.name;
        t.changeStationName = change ? leaveA.name : QString();
        t.startRouteNumber = oldFormName(*city, lineA, dA);
        t.endRouteNumber = change ? oldFormName(*city, lineB, dB) : QString();
        t.startStationOrder = c.first.from;
        t.endStationOrder = change ? c.second.to : c.first.to;
        t.startUpperOrDown = dA.upperOrDown;
        t.endUpperOrDown = change ? dB.upperOrDown : QString();
        t.changeStationOrderInStartRouteNumber = change ? c.first.to : 0;
        t.changeStationOrderInEndRouteNumber = change ? c.second.from : 0;
        t.startRouteId = static_cast<int32_t>(lineA.routeId);
        t.endRouteId = change ? static_cast<int32_t>(lineB.routeId) : 0;
        t.startBeginTime = dA.beginTime;
        t.startEndTime = dA.endTime;
        t.startPlanTime = minutesText(rideMinutes(*city, c.first));
        t.startComments = lineA.comments;
        t.startBusDistance = metresText(rideMetres(*city, c.first));
        if (change) {
            t.endBeginTime = dB.beginTime;
            t.endEndTime = dB.endTime;
            t.endPlanTime = minutesText(rideMinutes(*city, c.second));
            t.endComments = lineB.comments;
            t.endBusDistance = metresText(rideMetres(*city, c.second));
        }
        if (tails) {
            const auto ends = [&](const Direction& d, bool used, std::optional<QString>& fromName,
                                  std::optional<QString>& fromLat, std::optional<QString>& fromLng,
                                  std::optional<QString>& toName, std::optional<QString>& toLat,
                                  std::optional<QString>& toLng) {
                const Stop& f = city->stops[d.stops.first()];
                const Stop& e = city->stops[d.stops.last()];
                fromName = used ? f.name : QString();
                fromLat = used ? coord(f.lat) : QString();
                fromLng = used ? coord(f.lng) : QString();
                toName = used ? e.name : QString();
                toLat = used ? coord(e.lat) : QString();
                toLng = used ? coord(e.lng) : QString();
            };
            t.startRouteNumberNew = lineA.routeNumber;
            t.endRouteNumberNew = change ? lineB.routeNumber : QString();
            t.startChangeStationName = change ? leaveA.name : QString();
            t.startChangeStationLat = change ? coord(leaveA.lat) : QString();
            t.startChangeStationLng = change ? coord(leaveA.lng) : QString();
            t.endChangeStationName = change ? boardB.name : QString();
            t.endChangeStationLat = change ? coord(boardB.lat) : QString();
            t.endChangeStationLng = change ? coord(boardB.lng) : QString();
            ends(dA, true, t.fromStationNameInStartRoute, t.fromStationLatInStartRoute, t.fromStationLngInStartRoute,
                 t.toStationNameInStartRoute, t.toStationLatInStartRoute, t.toStationLngInStartRoute);
            ends(dB, change, t.fromStationNameInEndRoute, t.fromStationLatInEndRoute, t.fromStationLngInEndRoute,
                 t.toStationNameInEndRoute, t.toStationLatInEndRoute, t.toStationLngInEndRoute);
            t.startStationLat = coord(board.lat);
            t.startStationLng = coord(board.lng);
            t.endStationLat = coord(last.lat);
            t.endStationLng = coord(last.lng);
        }

        WalkStationParamObj w;
        w.startWalk = metresText((*origins)[c.origin].walkMetres);
        w.startStationName = board.name;
        w.startStationLat = coord(board.lat);
        w.startStationLng = coord(board.lng);
        w.endStationName = last.name;
        w.endStationLat = coord(last.lat);
        w.endStationLng = coord(last.lng);
        w.endWalk = metresText((*destinations)[c.destination].walkMetres);

        result.transferArray.append(t);
        proposal.transferArr.append(t);
        proposal.walkStationParamArr.append(w);
        for (const auto& [line, d] : {std::pair{&lineA, &dA}, std::pair{&lineB, &dB}}) {
            const int key = dirKey(static_cast<int>(line - city->lines.constData()),
                                   static_cast<int>(d - line->directions.constData()));
            if (described.contains(key)) continue;
            described.insert(key);
            ElecInfoObj e;
            e.cityName = city->cityName;
            e.routeNumber = line->routeNumber;
            e.busNumber = QString::number(line->fleet.count);
            e.from = city->stops[d->stops.first()].name;
            e.to = city->stops[d->stops.last()].name;
            e.count = static_cast<int32_t>(d->stops.size());
            e.upperOrDown = d->upperOrDown;
            e.planTime = line->interval;
            e.beginTime = d->beginTime;
            e.endTime = d->endTime;
            e.comments = line->comments;
            result.elecInfoArray.append(e);
        }
    }
    return result;
}

}  // namespace sim

namespace JourneyHandlers {

void registerJourneyHandler(BusServer& server, std::shared_ptr<const sim::JourneyPlanner> planner,
                            const QSet<QString>& oldServerDirs) {
    server.setHandler(CommandType::kZhanZhanSearch, [planner, oldServerDirs](const BusServer::Request& r) {
        const auto request = ZhanZhanSearchParamObj::deserialize(r.payload);
        return BusServer::Reply{planner->plan(r.dir, request, oldServerDirs.contains(r.dir)).serialize(), {}};
    });
}

}  // namespace JourneyHandlers
