/*
 * Builds the simulated transit network from realtime-lines.json. Each top-level object whose key
 * does not start with an underscore becomes a City keyed by that name, holding its stations, its
 * lines, and one or two directions of stop indexes per line. Bad stations and lines are reported
 * and left out while the rest of the city still loads. After parsing, measure fills in each
 * direction's great-circle segment lengths, and addCity builds the City's hash indexes, so lookups
 * switch from linear scans to hash lookups once reindex has run.
 */
#include "sim/lib/TransitNetwork.h"

#include "sim/lib/CityListService.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kEarthRadius = 6371008.8;
// A line's fleet count must lie between 0 and this limit.
constexpr int kMaxFleet = 500;
constexpr double kPi = 3.141592653589793;

bool validPosition(double lat, double lng) {
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90.0 && std::fabs(lng) <= 180.0;
}

// Every problem is logged; errors may be null, in which case only the log gets it.
void report(QStringList* errors, const QString& text) {
    Log::line(QStringLiteral("trovu-sim lines: ") + text);
    if (errors) errors->append(text);
}

std::optional<Direction> readDirection(const QHash<QString, int>& stopById, const QJsonObject& o,
                                       const Direction* previous, const QString& where, QStringList* errors) {
    Direction d;
    d.upperOrDown = o.value("upperOrDown").toString().trimmed();
    d.beginTime = o.value("beginTime").toString();
    d.endTime = o.value("endTime").toString();
    if (d.upperOrDown.isEmpty()) {
        report(errors, where + QStringLiteral(": direction without upperOrDown"));
        return std::nullopt;
    }
    const QJsonValue stops = o.value("stops");
    // A direction given as "reverse" copies the stops of the direction read just before it, back
    // to front, so stops A, B, C become C, B, A.
    if (stops.toString() == QLatin1String("reverse")) {
        if (!previous) {
            report(errors, where + QStringLiteral(": \"reverse\" with no direction before it"));
            return std::nullopt;
        }
        d.stops = previous->stops;
        std::reverse(d.stops.begin(), d.stops.end());
    } else {
        for (const QJsonValue& v : stops.toArray()) {
            // Stop ids are looked up among accepted stations only, so a station refused earlier
            // counts as unknown and fails the direction, and with it the line.
            const int i = stopById.value(v.toString().trimmed(), -1);
            if (i < 0) {
                report(errors, where + QStringLiteral(": unknown stop ") + v.toString());
                return std::nullopt;
            }
            d.stops.append(i);
        }
    }
    // This also catches a stops value that is neither "reverse" nor an array, which reads as an
    // empty list.
    if (d.stops.size() < 2) {
        report(errors, where + QStringLiteral(": fewer than two stops"));
        return std::nullopt;
    }
    return d;
}

}  // namespace

double metresBetween(double lat1, double lng1, double lat2, double lng2) {
    const double rad = kPi / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLng = (lng2 - lng1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Haversine distance in metres; clamping at 1 keeps asin defined when rounding pushes the
    // value just past 1 for near-antipodal points.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

void City::reindex() {
    m_stopByName.clear();
    m_stopById.clear();
    m_lineByNumber.clear();
    m_stopByName.reserve(stops.size());
    m_stopById.reserve(stops.size());
    for (int i = 0; i < stops.size(); ++i) {
        // When names or ids repeat, the first stop keeps the index, matching what the linear
        // fallbacks below return.
        if (!m_stopByName.contains(stops[i].name)) m_stopByName.insert(stops[i].name, i);
        if (!m_stopById.contains(stops[i].id)) m_stopById.insert(stops[i].id, i);
    }
    for (int l = 0; l < lines.size(); ++l)
        if (!m_lineByNumber.contains(lines[l].routeNumber)) m_lineByNumber.insert(lines[l].routeNumber, l);
    // calls lists, for each stop, every (line, direction, position) that serves it; stop indexes
    // outside the stop list are skipped.
    calls = QVector<QVector<Call>>(stops.size());
    for (int l = 0; l < lines.size(); ++l)
        for (int d = 0; d < lines[l].directions.size(); ++d) {
            const QVector<int>& order = lines[l].directions[d].stops;
            for (int k = 0; k < order.size(); ++k)
                if (order[k] >= 0 && order[k] < calls.size()) calls[order[k]].append(Call{l, d, k});
        }
    m_indexed = true;
}

const Line* City::line(const QString& routeNumber) const {
    const QString wanted = routeNumber.trimmed();
    // Before reindex has run the hashes are empty, so lookups fall back to scanning.
    if (m_indexed) {
        const int i = m_lineByNumber.value(wanted, -1);
        return i < 0 ? nullptr : &lines[i];
    }
    for (const Line& l : lines)
        if (l.routeNumber == wanted) return &l;
    return nullptr;
}

const Direction* City::direction(const Line& line, const QString& upperOrDown) const {
    const QString wanted = upperOrDown.trimmed();
    for (const Direction& d : line.directions)
        if (d.upperOrDown == wanted) return &d;
    return nullptr;
}

int City::stopIndexByName(const QString& name) const {
    const QString wanted = name.trimmed();
    if (m_indexed) return m_stopByName.value(wanted, -1);
    for (int i = 0; i < stops.size(); ++i)
        if (stops[i].name == wanted) return i;
    return -1;
}

int City::stopIndexById(const QString& id) const {
    const QString wanted = id.trimmed();
    // An empty id never matches, not even a stop whose id is empty.
    if (wanted.isEmpty()) return -1;
    if (m_indexed) return m_stopById.value(wanted, -1);
    for (int i = 0; i < stops.size(); ++i)
        if (stops[i].id == wanted) return i;
    return -1;
}

void TransitNetwork::measure(City& city) {
    for (Line& line : city.lines)
        for (Direction& d : line.directions) {
            d.segmentMetres.clear();
            // segmentMetres holds one entry per pair of neighbouring stops, so a direction with n
            // stops gets n - 1 lengths.
            for (int k = 0; k + 1 < d.stops.size(); ++k) {
                const Stop& a = city.stops[d.stops[k]];
                const Stop& b = city.stops[d.stops[k + 1]];
                d.segmentMetres.append(metresBetween(a.lat, a.lng, b.lat, b.lng));
            }
        }
}

TransitNetwork TransitNetwork::fromJson(const QJsonObject& root, QStringList* errors) {
    TransitNetwork net;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key().startsWith(QLatin1Char('_')) || !it.value().isObject()) continue;
        const QJsonObject c = it.value().toObject();
        City city;
        city.dir = it.key();
        city.cityName = c.value("cityName").toString();
        QHash<QString, int> stopById;
        QSet<QString> lineNumbers;
        for (const QJsonValue& v : c.value("stations").toArray()) {
            const QJsonObject s = v.toObject();
            Stop stop{s.value("id").toString().trimmed(), s.value("name").toString().trimmed(),
                      s.value("lat").toDouble(NAN), s.value("lng").toDouble(NAN)};
            // Names travel joined by "-" in the live-arrival replies, so they cannot hold one.
            if (stop.id.isEmpty() || stop.name.isEmpty() || stop.name.contains(QLatin1Char('-')) ||
                !validPosition(stop.lat, stop.lng) || stopById.contains(stop.id)) {
                // A stop is refused for an empty id or name, a hyphen in the name, a missing,
                // non-finite or out-of-range position, or an id already taken in this city; the
                // city keeps loading.
                report(errors, city.dir + QStringLiteral(": bad or repeated stop ") + stop.id);
                continue;
            }
            // The index recorded is the stop's position among accepted stops, which is what the
            // directions store.
            stopById.insert(stop.id, static_cast<int>(city.stops.size()));
            city.stops.append(stop);
        }
        for (const QJsonValue& v : c.value("lines").toArray()) {
            const QJsonObject o = v.toObject();
            Line line;
            line.routeNumber = o.value("routeNumber").toString().trimmed();
            const QString where = city.dir + QLatin1Char(' ') + line.routeNumber;
            line.routeId = o.value("routeId").toInteger();
            line.company = o.value("company").toString();
            line.interval = o.value("interval").toString();
            line.comments = o.value("comments").toString();
            // Missing values default to 18 km/h (5 m/s), a 20 s dwell and a 90 s layover.
            line.speedMps = o.value("speedKmh").toDouble(18.0) / 3.6;
            line.dwellSeconds = o.value("dwellSeconds").toDouble(20.0);
            line.layoverSeconds = o.value("layoverSeconds").toDouble(90.0);
            const QJsonObject fleet = o.value("fleet").toObject();
            line.fleet.prefix = fleet.value("prefix").toString();
            line.fleet.first = fleet.value("first").toInt();
            line.fleet.count = fleet.value("count").toInt();
            // !(speedMps > 0) also rejects NaN, and a route number repeated in the same city drops
            // the later line.
            if (line.routeNumber.isEmpty() || lineNumbers.contains(line.routeNumber) || !(line.speedMps > 0) ||
                !std::isfinite(line.speedMps) || line.dwellSeconds < 0 || line.layoverSeconds < 0 ||
                line.fleet.count < 0 || line.fleet.count > kMaxFleet) {
                report(errors, where + QStringLiteral(": bad or repeated line"));
                continue;
            }
            bool ok = true;
            for (const QJsonValue& dv : o.value("directions").toArray()) {
                const Direction* previous = line.directions.isEmpty() ? nullptr : &line.directions.last();
                auto d = readDirection(stopById, dv.toObject(), previous, where, errors);
                // A bad direction, or a second direction with the same upperOrDown, drops the
                // whole line rather than just that direction.
                if (!d || city.direction(line, d->upperOrDown)) {
                    ok = false;
                    break;
                }
                line.directions.append(*d);
            }
            // A line needs one or two directions; a third gets it left out.
            if (!ok || line.directions.isEmpty() || line.directions.size() > 2) {
                report(errors, where + QStringLiteral(": left out"));
                continue;
            }
            lineNumbers.insert(line.routeNumber);
            city.lines.append(line);
        }
        measure(city);
        net.addCity(std::move(city));
    }
    return net;
}

std::optional<TransitNetwork> TransitNetwork::load(const QString& dataDir, QStringList* errors) {
    // An empty dataDir reads from CityListService's default data folder.
    const QString dir = dataDir.isEmpty() ? CityListService::defaultDataDir() : dataDir;
    QFile f(QDir(dir).filePath(QStringLiteral("realtime-lines.json")));
    if (!f.open(QIODevice::ReadOnly)) {
        report(errors, QStringLiteral("cannot read ") + f.fileName());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (!doc.isObject()) {
        report(errors, QStringLiteral("not a JSON object: ") + parseError.errorString());
        return std::nullopt;
    }
    return fromJson(doc.object(), errors);
}

void TransitNetwork::addCity(City city) {
    city.reindex();
    // The key is read before the move, since city is moved into the hash; a City whose dir is
    // already present replaces the old one.
    const QString dir = city.dir;
    m_cities.insert(dir, std::move(city));
}

const City* TransitNetwork::city(const QString& dir) const {
    const auto it = m_cities.constFind(dir);
    // The pointer points into the hash and may not survive a later addCity.
    return it == m_cities.constEnd() ? nullptr : &*it;
}

}  // namespace sim
