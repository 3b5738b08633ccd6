/*
 * Builds the in-memory map data from three JSON files: cities with centres and radii first, then
 * per city code the street grid, water outlines and points of interest, then every bus stop of the
 * transit network as a place. setGrid and setWater only touch cities already added, so
 * map-search.json has to be read first. Searches scan every place, filter by city code and words,
 * and cut one page from the matches. walk routes along the grid of the city whose reach covers the
 * origin.
 */
#include "sim/lib/MapPlaces.h"

#include "platform/GPSAdjust.h"

#include "sim/lib/CityListService.h"
#include "sim/lib/TransitNetwork.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
// Legs shorter than this are dropped from a walk.
constexpr double kMinStepMetres = 1.0;
// Points closer than this walk straight, with no turn onto the street grid.
constexpr double kStraightMetres = 30.0;
// Words past the eighth in a keyword or type text are ignored.
constexpr int kMaxWords = 8;

void report(QStringList* errors, const QString& line) {
    if (errors) errors->append(line);
}

// Any failure to open or parse yields nullopt plus one error line, so the caller leaves that
// file's part empty.
std::optional<QJsonObject> readObject(const QString& path, QStringList* errors) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        report(errors, QStringLiteral("cannot read ") + path);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (!doc.isObject()) {
        report(errors, path + QStringLiteral(": not a JSON object: ") + parseError.errorString());
        return std::nullopt;
    }
    return doc.object();
}

bool inRange(double lat, double lng) {
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90 && std::fabs(lng) <= 180;
}

QStringList wordsOf(const QString& text) {
    // Splits on runs of whitespace and "|", so "a | b  c" gives three words.
    QStringList words = text.split(QRegularExpression(QStringLiteral("[\\s|]+")), Qt::SkipEmptyParts);
    if (words.size() > kMaxWords) words = words.mid(0, kMaxWords);
    return words;
}

// The typecode the map gives a place by its first type word.
QString typecodeOf(const QString& type) {
    static const QList<std::pair<const char*, const char*>> kCodes{
        {"餐饮服务", "050000"}, {"购物服务", "060000"}, {"生活服务", "070000"}, {"体育休闲服务", "080000"},
        {"医疗保健服务", "090000"}, {"住宿服务", "100000"}, {"风景名胜", "110000"}, {"交通设施服务", "150000"},
        {"金融保险服务", "160000"}};
    // Only the text before the first ";" counts; any other first word, or an empty type, falls
    // back to the last code.
    const QString first = type.section(QLatin1Char(';'), 0, 0);
    for (const auto& [name, code] : kCodes)
        if (first == QString::fromUtf8(name)) return QString::fromLatin1(code);
    return QStringLiteral("190000");
}

QString compass(double fromLat, double fromLng, double toLat, double toLng) {
    // Compares degree differences, not metres: the larger one picks the axis, and a tie counts as
    // north or south.
    if (std::fabs(toLat - fromLat) >= std::fabs(toLng - fromLng))
        return toLat > fromLat ? QStringLiteral("北") : QStringLiteral("南");
    return toLng > fromLng ? QStringLiteral("东") : QStringLiteral("西");
}

QString instructionFor(const QString& road, const QString& way, double metres) {
    // Metres are rounded to whole numbers; a leg without a road name leaves out the road part.
    return road.isEmpty() ? QStringLiteral("向%1步行%2米").arg(way).arg(std::lround(metres))
                          : QStringLiteral("沿%1向%2步行%3米").arg(road, way).arg(std::lround(metres));
}

QString streetName(const QStringList& names, long index, const QString& fallback) {
    if (names.isEmpty()) return fallback;
    const long n = static_cast<long>(names.size());
    // The double modulo wraps negative indices too: with three names, index -1 gives the third and
    // index 4 the second.
    return names.at(static_cast<int>(((index % n) + n) % n));
}
}  // namespace

double MapPlaces::metresBetween(double lat1, double lng1, double lat2, double lng2) {
    return sim::metresBetween(lat1, lng1, lat2, lng2);
}

// The same offset the application's map applies; positions outside the area stay as they are.
std::pair<double, double> MapPlaces::deviceToMap(double lat, double lng) {
    // GPSAdjust takes longitude first, while this function takes and returns latitude first.
    if (GPSAdjust::outOfChina(lng, lat)) return {lat, lng};
    const GPS g = GPSAdjust::gps84_To_Gcj02(lng, lat);
    return {g.wgLat, g.wgLon};
}

MapPlaces MapPlaces::load(const QString& dataDir, QStringList* errors, const TransitNetwork* network) {
    const QDir dir(dataDir.isEmpty() ? CityListService::defaultDataDir() : dataDir);
    MapPlaces places;
    if (const auto areas = readObject(dir.filePath(QStringLiteral("map-search.json")), errors)) {
        for (const QJsonValue& v : areas->value(QLatin1String("cities")).toArray()) {
            const QJsonObject c = v.toObject();
            const QJsonArray centre = c.value(QLatin1String("center")).toArray();
            QString name = c.value(QLatin1String("name")).toString();
            if (name.isEmpty()) name = c.value(QLatin1String("province")).toString();
            places.addCity(c.value(QLatin1String("citycode")).toString(), name, centre.at(0).toDouble(),
                           centre.at(1).toDouble(), c.value(QLatin1String("radiusKm")).toDouble());
        }
    }
    if (const auto root = readObject(dir.filePath(QStringLiteral("map-pois.json")), errors)) {
        const QJsonObject cities = root->value(QLatin1String("cities")).toObject();
        for (auto it = cities.begin(); it != cities.end(); ++it) {
            const QString code = it.key();
            const QJsonObject city = it.value().toObject();
            const QJsonObject g = city.value(QLatin1String("grid")).toObject();
            StreetGrid grid;
            // A missing spacing reads as 0.003 degrees; a spacing outside (0, 1) is refused and
            // the city keeps its default grid.
            grid.spacing = g.value(QLatin1String("spacing")).toDouble(0.003);
            for (const QJsonValue& n : g.value(QLatin1String("eastWest")).toArray()) grid.eastWest << n.toString();
            for (const QJsonValue& n : g.value(QLatin1String("northSouth")).toArray()) grid.northSouth << n.toString();
            // setGrid ignores a code that map-search.json did not list, so such a grid is dropped
            // without an error line.
            if (grid.spacing > 0 && grid.spacing < 1) places.setGrid(code, grid);
            else report(errors, code + QStringLiteral(": street spacing out of range"));
            QList<QList<std::pair<double, double>>> water;
            for (const QJsonValue& wv : city.value(QLatin1String("water")).toArray()) {
                QList<std::pair<double, double>> outline;
                for (const QJsonValue& pt : wv.toArray()) {
                    const QJsonArray ll = pt.toArray();
                    // A missing or non-numeric coordinate reads as 1000, which the range check
                    // below drops.
                    const double lat = ll.at(0).toDouble(1000), lng = ll.at(1).toDouble(1000);
                    if (std::fabs(lat) <= 90 && std::fabs(lng) <= 180) outline.append({lat, lng});
                }
                // Outlines left with fewer than three points are dropped, counting only the points
                // that passed the range check.
                if (outline.size() >= 3) water.append(outline);
                else report(errors, code + QStringLiteral(": a water outline needs three points"));
            }
            places.setWater(code, water);
            int n = 0;
            for (const QJsonValue& pv : city.value(QLatin1String("pois")).toArray()) {
                const QJsonObject p = pv.toObject();
                const QJsonArray at = p.value(QLatin1String("location")).toArray();
                Place place;
                // n counts every entry, left out or not, so a place's uid keeps its file position:
                // the third entry of city code C gets "B" + C + "0003".
                place.uid = QStringLiteral("B%1%2").arg(code).arg(++n, 4, 10, QLatin1Char('0'));
                place.name = p.value(QLatin1String("name")).toString();
                place.type = p.value(QLatin1String("type")).toString();
                place.typecode = typecodeOf(place.type);
                place.address = p.value(QLatin1String("address")).toString();
                place.tel = p.value(QLatin1String("tel")).toString();
                place.citycode = code;
                // NaN for a missing coordinate makes inRange refuse the place.
                place.lat = at.at(0).toDouble(NAN);
                place.lng = at.at(1).toDouble(NAN);
                if (place.name.trimmed().isEmpty() || at.size() != 2 || !inRange(place.lat, place.lng)) {
                    report(errors, code + QStringLiteral(": place %1 left out").arg(n));
                    continue;
                }
                places.addPlace(place);
            }
        }
    }
    // The bus stops, named as the map names them, with the lines that call there.
    std::optional<TransitNetwork> loaded;
    // A network read here lives in loaded, and network points into it only until this function
    // returns.
    if (!network) {
        loaded = TransitNetwork::load(dir.path(), errors);
        if (loaded) network = &*loaded;
    }
    if (network) {
        for (const QString& serverDir : network->cityDirs()) {
            const sim::City* city = network->city(serverDir);
            const auto code = places.cityCodeFor(city->cityName);
            // Stops of a city whose name the map does not know are not added.
            if (!code) continue;
            for (int i = 0; i < city->stops.size(); ++i) {
                const Stop& stop = city->stops[i];
                QStringList lines;
                for (const Call& call : city->calls.value(i)) {
                    const QString& number = city->lines[call.line].routeNumber;
                    if (lines.isEmpty() || lines.last() != number) lines << number;   // calls come in line order
                }
                // Stops hold device positions while places hold map positions, so each stop is
                // moved into the map's system.
                const auto [lat, lng] = deviceToMap(stop.lat, stop.lng);
                Place place;
                place.uid = QStringLiteral("BV%1%2").arg(*code, stop.id);
                place.name = stop.name + QStringLiteral("(公交站)");
                place.type = QStringLiteral("交通设施服务;公交车站;公交车站相关");
                place.typecode = QStringLiteral("150700");
                // The address lists the route numbers that call at the stop, joined by ";".
                place.address = lines.join(QLatin1Char(';'));
                place.citycode = *code;
                place.lat = lat;
                place.lng = lng;
                places.addPlace(place);
            }
        }
    }
    return places;
}

void MapPlaces::addPlace(Place place) { m_places.append(std::move(place)); }

// Each city with this code gets the outlines; an unknown code changes nothing.
void MapPlaces::setWater(const QString& citycode, QList<QList<std::pair<double, double>>> water) {
    for (City& c : m_cities)
        if (c.citycode == citycode) c.water = water;
}

void MapPlaces::setGrid(const QString& citycode, StreetGrid grid) {
    for (City& c : m_cities)
        if (c.citycode == citycode) c.grid = grid;
}

void MapPlaces::addCity(const QString& citycode, const QString& name, double lat, double lng, double radiusKm) {
    City c;
    c.citycode = citycode;
    c.name = name;
    c.lat = lat;
    c.lng = lng;
    c.radiusKm = radiusKm;
    m_cities.append(c);
}

// Matches the code, the exact name, or the name plus "市", so "X" finds a city named "X市"; the
// first match in file order wins.
std::optional<QString> MapPlaces::cityCodeFor(const QString& city) const {
    const QString wanted = city.trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    for (const City& c : m_cities) {
        if (c.citycode == wanted || c.name == wanted || c.name == wanted + QStringLiteral("市")) return c.citycode;
    }
    return std::nullopt;
}

// Of the cities whose radius covers the point, the one with the nearest centre wins; outside every
// city the default grid applies, which names no streets.
const StreetGrid& MapPlaces::gridAt(double lat, double lng) const {
    const City* best = nullptr;
    double bestKm = 0;
    for (const City& c : m_cities) {
        const double km = metresBetween(lat, lng, c.lat, c.lng) / 1000.0;
        if (km <= c.radiusKm && (!best || km < bestKm)) {
            best = &c;
            bestKm = km;
        }
    }
    return best ? best->grid : m_defaultGrid;
}

bool MapPlaces::matches(const Place& place, const QStringList& words, const QStringList& types) const {
    // No words and no types accept every place, which gives around searches without keywords all
    // places in range.
    if (words.isEmpty() && types.isEmpty()) return true;
    for (const QString& w : words)
        if (place.name.contains(w) || place.type.contains(w)) return true;
    for (const QString& t : types)
        if (place.type.contains(t) || place.typecode == t) return true;
    return false;
}

MapPlaces::Page MapPlaces::pageOf(QList<Hit> hits, int page, int offset) {
    Page result;
    // count holds all matches, before paging. E.g. page 3 with offset 20 returns hits 40 to 59; a
    // page past the end returns no hits but keeps count, and page or offset below 1 return only
    // count.
    result.count = static_cast<int>(hits.size());
    if (page < 1 || offset < 1) return result;
    const qsizetype first = static_cast<qsizetype>(page - 1) * offset;
    if (first < hits.size()) result.hits = hits.mid(first, offset);
    return result;
}

MapPlaces::Page MapPlaces::keywordSearch(const QString& keywords, const QString& types, const QString& city, int page,
                                         int offset) const {
    const QStringList words = wordsOf(keywords), typeWords = wordsOf(types);
    std::optional<QString> code;
    if (!city.trimmed().isEmpty()) {
        code = cityCodeFor(city);
        // A city text that names no known city gives an empty page rather than a search of every
        // city.
        if (!code) return {};
    }
    QList<Hit> hits;
    for (const Place& p : m_places) {
        if (code && p.citycode != *code) continue;
        // Unlike aroundSearch, empty keywords and types match nothing here; hits carry distance 0.
        if ((!words.isEmpty() || !typeWords.isEmpty()) && matches(p, words, typeWords)) hits.append(Hit{&p, 0});
    }
    return pageOf(hits, page, offset);
}

MapPlaces::Page MapPlaces::aroundSearch(double lat, double lng, double radius, const QString& keywords,
                                        const QString& types, int page, int offset) const {
    const QStringList words = wordsOf(keywords), typeWords = wordsOf(types);
    QList<Hit> hits;
    for (const Place& p : m_places) {
        // Each place in every city is measured from the centre, so the cost grows with the place
        // count.
        const double metres = metresBetween(lat, lng, p.lat, p.lng);
        if (metres <= radius && matches(p, words, typeWords)) hits.append(Hit{&p, metres});
    }
    // stable_sort keeps file order among places at equal distance.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.metres < b.metres; });
    return pageOf(hits, page, offset);
}

QList<WalkStep> MapPlaces::walk(double lat1, double lng1, double lat2, double lng2) const {
    // The origin alone picks the grid, even when the destination lies in another city.
    const StreetGrid& grid = gridAt(lat1, lng1);
    const double s = grid.spacing;
    // Rounds to the nearest street line: with spacing 0.003, latitude 30.0041 snaps to 30.003.
    const auto snap = [s](double v) { return std::round(v / s) * s; };
    const auto ewName = [&](double lat) {
        // A street's name comes from its index lround(lat / s), the same index that decides below
        // whether two latitudes lie on one street.
        return streetName(grid.eastWest, std::lround(lat / s), QStringLiteral("无名路"));
    };
    const auto nsName = [&](double lng) {
        return streetName(grid.northSouth, std::lround(lng / s), QStringLiteral("无名路"));
    };
    struct Leg {
        double lat, lng;
        QString road;
    };
    // The corners: the nearest east-west street, along it to the cross street nearest the
    // destination, along that to the east-west street nearest the destination, then off it.
    // Two points on one east-west street walk along it; points a few metres apart walk straight.
    const double sl1 = snap(lat1), sl2 = snap(lat2), sn2 = snap(lng2);
    QList<Leg> corners{{lat1, lng1, {}}};
    if (metresBetween(lat1, lng1, lat2, lng2) >= kStraightMetres) {
        corners.append({sl1, lng1, {}});
        // Compared as indices, not as snapped doubles, so rounding noise cannot make one street
        // look like two.
        if (std::lround(sl1 / s) != std::lround(sl2 / s)) {
            corners.append({sl1, sn2, ewName(sl1)});
            corners.append({sl2, sn2, nsName(sn2)});
        }
        corners.append({sl2, lng2, ewName(sl2)});
    }
    // Each leg takes the road of its end corner; this last corner has none, so stepping off the
    // street is described by direction alone.
    corners.append({lat2, lng2, {}});
    QList<WalkStep> steps;
    for (int i = 1; i < corners.size(); ++i) {
        const Leg& a = corners[i - 1];
        const Leg& b = corners[i];
        const double metres = metresBetween(a.lat, a.lng, b.lat, b.lng);
        // Legs under a metre are skipped, e.g. when the origin already lies on a street line.
        if (metres < kMinStepMetres) continue;
        const QString way = compass(a.lat, a.lng, b.lat, b.lng);
        // A leg on the same road the same way extends the previous step, and its instruction is
        // rewritten with the summed metres.
        if (!steps.isEmpty() && steps.last().road == b.road && steps.last().way == way) {
            WalkStep& last = steps.last();   // on along the same street the same way
            last.metres += metres;
            last.points.last() = {b.lat, b.lng};
            last.instruction = instructionFor(last.road, way, last.metres);
            continue;
        }
        WalkStep step;
        step.road = b.road;
        step.metres = metres;
        step.points = {{a.lat, a.lng}, {b.lat, b.lng}};
        step.way = way;
        step.instruction = instructionFor(b.road, way, metres);
        steps.append(step);
    }
    return steps;
}

}  // namespace sim
