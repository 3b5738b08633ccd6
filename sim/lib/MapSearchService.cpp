/*
 * Serves the simulated map search over HTTP: one catch-all handler takes each GET, picks a reply
 * builder by URL path and writes its JSON, or answers 404 when the path is unknown. District
 * lookup and reverse geocoding work on the areas this class reads from map-search.json, cities and
 * their districts. Place text, place around and walking work on the shared MapPlaces. Each builder
 * checks its query first and answers bad input with a status "0" refusal body rather than an HTTP
 * error.
 */
#include "sim/lib/MapSearchService.h"

#include "sim/lib/CityListService.h"

#include "sim/lib/GuardedTcpServer.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>
#include <utility>

namespace {
// Longest keywords, types or city text accepted, in characters.
constexpr int kMaxKeyword = 64;
// At most this many districts per district reply.
constexpr int kMaxMatches = 20;

// Haversine distance on a 6371 km sphere; one degree of latitude comes to about 111.2 km.
double distanceKm(double lat1, double lng1, double lat2, double lng2) {
    constexpr double kRad = 3.141592653589793 / 180.0;
    const double dLat = (lat2 - lat1) * kRad, dLng = (lng2 - lng1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 6371.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// Written with the default OK status, so the client sees the refusal only in the body's status
// "0".
QByteArray refusal(const QString& info) {
    return QJsonDocument(QJsonObject{{"status", "0"}, {"info", info}}).toJson(QJsonDocument::Compact);
}

QString value(const QUrlQuery& q, const char* name) {
    // Fully decoded and trimmed, so an empty or all-space parameter reads as absent.
    return q.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).trimmed();
}

// "lng,lat" -> (lat, lng); nullopt when it does not read as a position.
std::optional<std::pair<double, double>> position(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    bool okLng = false, okLat = false;
    const double lng = parts.value(0).toDouble(&okLng), lat = parts.value(1).toDouble(&okLat);
    // Longitude comes first: "120.5,30.25" gives (30.25, 120.5). A third part, a missing part, NaN
    // or an out-of-range value is refused.
    if (parts.size() != 2 || !okLng || !okLat || !std::isfinite(lat) || !std::isfinite(lng) || std::fabs(lat) > 90 ||
        std::fabs(lng) > 180)
        return std::nullopt;
    return std::pair{lat, lng};
}

// Six decimals, longitude first, the same order position() reads.
QString lngLat(double lat, double lng) { return QStringLiteral("%1,%2").arg(lng, 0, 'f', 6).arg(lat, 0, 'f', 6); }

// page (from 1, at most 100) and offset (1..50, default 20); nullopt when out of range.
std::optional<std::pair<int, int>> paging(const QUrlQuery& q) {
    bool okPage = true, okOffset = true;
    const QString pageText = value(q, "page"), offsetText = value(q, "offset");
    // Absent values take the defaults; a value that is present but not a number fails toInt and
    // the whole query is refused.
    const int page = pageText.isEmpty() ? 1 : pageText.toInt(&okPage);
    const int offset = offsetText.isEmpty() ? 20 : offsetText.toInt(&okOffset);
    if (!okPage || !okOffset || page < 1 || page > 100 || offset < 1 || offset > 50) return std::nullopt;
    return std::pair{page, offset};
}

QByteArray placesReply(const sim::MapPlaces::Page& page) {
    QJsonArray pois;
    for (const sim::MapPlaces::Hit& hit : page.hits) {
        const sim::Place& p = *hit.place;
        // An empty address or tel goes out as an empty JSON array, not an empty string; distance
        // is whole metres, 0 for keyword search hits.
        pois.append(QJsonObject{{"id", p.uid},
                                {"name", p.name},
                                {"type", p.type},
                                {"typecode", p.typecode},
                                {"address", p.address.isEmpty() ? QJsonValue(QJsonArray()) : QJsonValue(p.address)},
                                {"location", lngLat(p.lat, p.lng)},
                                {"tel", p.tel.isEmpty() ? QJsonValue(QJsonArray()) : QJsonValue(p.tel)},
                                {"distance", QString::number(std::lround(hit.metres))},
                                {"citycode", p.citycode},
                                {"adcode", p.adcode},
                                {"adname", p.district}});
    }
    return QJsonDocument(QJsonObject{{"status", "1"}, {"info", "OK"}, {"count", QString::number(page.count)},
                                     {"pois", pois}})
        .toJson(QJsonDocument::Compact);
}

bool nameMatches(const QString& name, const QString& keyword) {
    // A keyword matches an area's name exactly, as a prefix, or with one of the suffixes added;
    // empty names never match.
    if (name.isEmpty()) return false;
    if (name == keyword || name.startsWith(keyword)) return true;
    for (const char* suffix : {"市", "区", "县", "省"})
        if (name == keyword + QString::fromUtf8(suffix)) return true;
    return false;
}
}  // namespace

// Loads the places first, with the given network's stops, then hands them to the other
// constructor, which reads map-search.json a second time for its own areas.
MapSearchService::MapSearchService(const QString& dataDir, QObject* parent, const sim::TransitNetwork* network)
    : MapSearchService(std::make_shared<const sim::MapPlaces>(sim::MapPlaces::load(dataDir, nullptr, network)), dataDir,
                       parent) {}

MapSearchService::MapSearchService(std::shared_ptr<const sim::MapPlaces> places, const QString& dataDir,
                                   QObject* parent)
    : QObject(parent), m_places(std::move(places)) {
    const QString dir = dataDir.isEmpty() ? CityListService::defaultDataDir() : dataDir;
    load(QDir(dir).filePath(QStringLiteral("map-search.json")));
    // Requests that match no route land here, and dispatch goes by path.
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Counted before the method check, so refused methods count too.
        ++m_requests;
        if (request.method() != QHttpServerRequest::Method::Get) {
            responder.write(QHttpServerResponder::StatusCode::MethodNotAllowed);
            return;
        }
        // The last GET query is kept, including for paths that end in 404.
        m_lastQuery = request.query();
        const QString path = request.url().path();
        QByteArray body;
        // District lookup and reverse geocoding read their parameter raw, without value()'s
        // trimming; districtReply trims on its own.
        if (path == QLatin1String("/v3/config/district"))
            body = districtReply(m_lastQuery.queryItemValue(QStringLiteral("keywords"), QUrl::FullyDecoded));
        else if (path == QLatin1String("/v3/geocode/regeo"))
            body = reGeocodeReply(m_lastQuery.queryItemValue(QStringLiteral("location"), QUrl::FullyDecoded));
        else if (path == QLatin1String("/v3/place/text"))
            body = placeTextReply(m_lastQuery);
        else if (path == QLatin1String("/v3/place/around"))
            body = placeAroundReply(m_lastQuery);
        else if (path == QLatin1String("/v3/direction/walking"))
            body = walkingReply(m_lastQuery);
        // Every builder returns a non-empty body, refusals included, so only an unknown path
        // reaches 404.
        if (body.isEmpty()) {
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        responder.write(body, "application/json");
    });
}

quint16 MapSearchService::listen(quint16 port) {
    m_port = sim::GuardedTcpServer::listenPort(m_server, port);
    return m_port;
}

bool MapSearchService::load(const QString& path) {
    QFile f(path);
    // A missing or unreadable file leaves the areas as they were and returns false; invalid JSON
    // reads as no cities.
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QJsonArray cities = QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("cities")).toArray();
    for (const QJsonValue& cv : cities) {
        const QJsonObject c = cv.toObject();
        const QJsonArray centre = c.value(QLatin1String("center")).toArray();
        Area city;
        city.province = c.value(QLatin1String("province")).toString();
        city.city = c.value(QLatin1String("name")).toString();
        // A city without a name is known by its province.
        city.name = city.city.isEmpty() ? city.province : city.city;
        city.citycode = c.value(QLatin1String("citycode")).toString();
        city.adcode = c.value(QLatin1String("adcode")).toString();
        city.level = QStringLiteral("city");
        city.lat = centre.at(0).toDouble();
        city.lng = centre.at(1).toDouble();
        city.radiusKm = c.value(QLatin1String("radiusKm")).toDouble();
        m_areas.append(city);
        for (const QJsonValue& dv : c.value(QLatin1String("districts")).toArray()) {
            const QJsonObject d = dv.toObject();
            const QJsonArray dc = d.value(QLatin1String("center")).toArray();
            // A district copies its city, so it keeps the city's province, city name and citycode
            // and replaces only name, adcode, level, centre and radius.
            Area district = city;
            district.name = d.value(QLatin1String("name")).toString();
            district.adcode = d.value(QLatin1String("adcode")).toString();
            district.level = QStringLiteral("district");
            district.lat = dc.at(0).toDouble();
            district.lng = dc.at(1).toDouble();
            district.radiusKm = d.value(QLatin1String("radiusKm")).toDouble();
            m_areas.append(district);
        }
    }
    // Areas are appended, never cleared, so true means some area is known, from this file or an
    // earlier load.
    return !m_areas.isEmpty();
}

QByteArray MapSearchService::districtReply(const QString& keywords) const {
    const QString keyword = keywords.trimmed();
    // The 64-character limit counts after trimming.
    if (keyword.isEmpty() || keyword.size() > kMaxKeyword) return refusal(QStringLiteral("INVALID_PARAMS"));
    QJsonArray list;
    for (const Area& a : m_areas) {
        if (!nameMatches(a.name, keyword)) continue;
        list.append(QJsonObject{{"name", a.name},
                                {"adcode", a.adcode},
                                {"citycode", a.citycode},
                                {"level", a.level},
                                {"center", QStringLiteral("%1,%2").arg(a.lng, 0, 'f', 6).arg(a.lat, 0, 'f', 6)}});
        // Matches keep file order, each city before its districts, and stop at 20.
        if (list.size() >= kMaxMatches) break;
    }
    return QJsonDocument(QJsonObject{{"status", "1"}, {"info", "OK"}, {"count", QString::number(list.size())},
                                     {"districts", list}})
        .toJson(QJsonDocument::Compact);
}

QByteArray MapSearchService::reGeocodeReply(const QString& location) const {
    const QStringList parts = location.split(QLatin1Char(','));
    bool okLng = false, okLat = false;
    const double lng = parts.value(0).toDouble(&okLng), lat = parts.value(1).toDouble(&okLat);
    if (parts.size() != 2 || !okLng || !okLat || std::fabs(lat) > 90 || std::fabs(lng) > 180)
        return refusal(QStringLiteral("INVALID_PARAMS"));

    const Area* best = nullptr;
    double bestKm = 0;
    // Districts are tried first, and cities only when no district's radius covers the point;
    // within a level the nearest centre wins.
    for (const QString& level : {QStringLiteral("district"), QStringLiteral("city")}) {
        for (const Area& a : m_areas) {
            if (a.level != level) continue;
            const double km = distanceKm(lat, lng, a.lat, a.lng);
            if (km <= a.radiusKm && (!best || km < bestKm)) {
                best = &a;
                bestKm = km;
            }
        }
        if (best) break;
    }
    // With no covering area the reply still has status "1", with empty components and an empty
    // address.
    QJsonObject component{{"province", best ? best->province : QString()},
                          {"city", best ? best->city : QString()},
                          {"district", best && best->level == QLatin1String("district") ? best->name : QString()},
                          {"citycode", best ? best->citycode : QString()},
                          {"adcode", best ? best->adcode : QString()}};
    QString address;
    if (best) {
        // The province is written once when the city equals it: province P, city P and district D
        // give "PD"; with city C they give "PCD".
        address = best->province + (best->city == best->province ? QString() : best->city);
        if (best->level == QLatin1String("district")) address += best->name;
    }
    return QJsonDocument(QJsonObject{{"status", "1"},
                                     {"info", "OK"},
                                     {"regeocode", QJsonObject{{"formatted_address", address},
                                                               {"addressComponent", component}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray MapSearchService::placeTextReply(const QUrlQuery& query) const {
    const QString keywords = value(query, "keywords"), types = value(query, "types"), city = value(query, "city");
    const auto pages = paging(query);
    // At least one of keywords and types is needed; each text is capped at 64 characters.
    if ((keywords.isEmpty() && types.isEmpty()) || keywords.size() > kMaxKeyword || types.size() > kMaxKeyword ||
        city.size() > kMaxKeyword || !pages)
        return refusal(QStringLiteral("INVALID_PARAMS"));
    return placesReply(m_places->keywordSearch(keywords, types, city, pages->first, pages->second));
}

QByteArray MapSearchService::placeAroundReply(const QUrlQuery& query) const {
    const auto centre = position(value(query, "location"));
    const QString keywords = value(query, "keywords"), types = value(query, "types"), radiusText = value(query, "radius");
    bool okRadius = true;
    // Radius defaults to 3000 metres and must lie in 1..50000; keywords may be empty, matching
    // every place in range.
    const int radius = radiusText.isEmpty() ? 3000 : radiusText.toInt(&okRadius);
    const auto pages = paging(query);
    if (!centre || !okRadius || radius <= 0 || radius > 50000 || keywords.size() > kMaxKeyword ||
        types.size() > kMaxKeyword || !pages)
        return refusal(QStringLiteral("INVALID_PARAMS"));
    return placesReply(
        m_places->aroundSearch(centre->first, centre->second, radius, keywords, types, pages->first, pages->second));
}

QByteArray MapSearchService::walkingReply(const QUrlQuery& query) const {
    const auto origin = position(value(query, "origin"));
    const auto destination = position(value(query, "destination"));
    if (!origin || !destination) return refusal(QStringLiteral("INVALID_PARAMS"));
    const QList<sim::WalkStep> walk = m_places->walk(origin->first, origin->second, destination->first, destination->second);
    QJsonArray steps;
    double metres = 0;
    for (const sim::WalkStep& step : walk) {
        QStringList points;
        for (const auto& [lat, lng] : step.points) points << lngLat(lat, lng);
        // Durations are whole seconds at kWalkSpeed: a 600-metre step takes 500 seconds. An empty
        // road goes out as an empty array.
        steps.append(QJsonObject{{"instruction", step.instruction},
                                 {"road", step.road.isEmpty() ? QJsonValue(QJsonArray()) : QJsonValue(step.road)},
                                 {"distance", QString::number(std::lround(step.metres))},
                                 {"duration", QString::number(std::lround(step.metres / sim::MapPlaces::kWalkSpeed))},
                                 {"polyline", points.join(QLatin1Char(';'))}});
        // The total sums unrounded metres and is rounded once, so the step distances shown may not
        // add up to it exactly.
        metres += step.metres;
    }
    const QJsonObject path{{"distance", QString::number(std::lround(metres))},
                           {"duration", QString::number(std::lround(metres / sim::MapPlaces::kWalkSpeed))},
                           {"steps", steps}};
    // One path is always given; it has no steps when origin and destination are the same point.
    const QJsonObject route{{"origin", lngLat(origin->first, origin->second)},
                            {"destination", lngLat(destination->first, destination->second)},
                            {"paths", QJsonArray{path}}};
    return QJsonDocument(QJsonObject{{"status", "1"}, {"info", "OK"}, {"count", "1"}, {"route", route}})
        .toJson(QJsonDocument::Compact);
}
