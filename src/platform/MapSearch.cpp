/*
 * Runs searches against a map service over HTTP and parses its JSON replies into response structs
 * for a delegate. Each public search checks its request, then either calls failLater, which logs
 * and posts the failure, or send, which builds the URL from the process-wide address and starts an
 * HttpExchange owned by this object. Every call raises m_lastRequest exactly once and returns that
 * number. The delegate is snapshotted per request as an Asker, so a destroyed QObject delegate is
 * never called. Parsers cap list sizes and skip or refuse malformed entries.
 */
#include "platform/MapSearch.h"

#include "platform/HttpExchange.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {
// Limits on replies: lists longer than kMaxDistricts, kMaxPois, kMaxPaths or kMaxSteps are cut
// there, and a text member over kMaxText characters makes that member unreadable.
constexpr int kMaxDistricts = 100;
constexpr int kMaxText = 200;
constexpr char kDistrictPath[] = "/v3/config/district";
constexpr char kReGeocodePath[] = "/v3/geocode/regeo";
constexpr char kPlaceTextPath[] = "/v3/place/text";
constexpr char kPlaceAroundPath[] = "/v3/place/around";
constexpr char kWalkingPath[] = "/v3/direction/walking";
constexpr int kMaxPois = 50;
constexpr int kMaxPaths = 5;
constexpr int kMaxSteps = 200;
// A step polyline longer than kMaxPolylineText refuses the whole walking reply; kMaxCount bounds
// every count and distance that countOf accepts.
constexpr int kMaxPolylineText = 64 * 1024;
constexpr int kMaxCount = 1000000;

// Process-wide rather than per instance: every MapSearch shares one key and one address, both
// created empty on first use.
QString& key() {
    static QString k;
    return k;
}
QUrl& address() {
    static QUrl a;
    return a;
}

// A text member; an empty array (the service's "nothing") reads as empty. nullopt: neither.
std::optional<QString> textOf(const QJsonObject& o, const char* name) {
    // For example a missing "tel" and {"tel": []} both give "", while {"tel": 5} or a
    // 201-character string gives nullopt, which callers treat as malformed.
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull()) return QString();
    if (v.isArray() && v.toArray().isEmpty()) return QString();
    if (!v.isString() || v.toString().size() > kMaxText) return std::nullopt;
    return v.toString();
}

std::optional<QJsonObject> okRoot(const QByteArray& body, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = QStringLiteral("map search reply is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    // Only the text "1" passes; a numeric 1 reads through toString as empty and is refused too.
    // The service's info is cut to kMaxText characters for the error.
    if (root.value(QLatin1String("status")).toString() != QLatin1String("1")) {
        if (error)
            *error = QStringLiteral("map search refused: %1").arg(root.value(QLatin1String("info")).toString().left(kMaxText));
        return std::nullopt;
    }
    return root;
}

// "lng,lat" -> coordinate.
std::optional<CLLocationCoordinate2D> centerOf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) return std::nullopt;
    bool okLng = false, okLat = false;
    // Longitude comes first in the text: "116.4,39.9" gives latitude 39.9, longitude 116.4. A
    // third part, a non-number or a coordinate CLLocationCoordinate2DIsValid rejects gives
    // nullopt.
    const CLLocationCoordinate2D c{parts[1].trimmed().toDouble(&okLat), parts[0].trimmed().toDouble(&okLng)};
    if (!okLng || !okLat || !CLLocationCoordinate2DIsValid(c)) return std::nullopt;
    return c;
}

// "lng,lat" of a coordinate, as the service reads it.
QString lngLat(const CLLocationCoordinate2D& c) {
    // Six fixed decimals, longitude first, so a latitude of 39.9 is sent as 39.900000 after the
    // longitude.
    return QStringLiteral("%1,%2").arg(c.longitude, 0, 'f', 6).arg(c.latitude, 0, 'f', 6);
}

// A count member: a number or a text of digits, 0..kMaxCount. nullopt: neither.
std::optional<qint64> countOf(const QJsonObject& o, const char* name) {
    const QJsonValue v = o.value(QLatin1String(name));
    // Absent, null or an empty array counts as 0, not as malformed.
    if (v.isUndefined() || v.isNull() || (v.isArray() && v.toArray().isEmpty())) return 0;
    bool ok = true;
    // A string is parsed as a double, so "12.7" passes and is truncated to 12; a boolean or object
    // reads as empty text and fails to parse. Negative, non-finite or above kMaxCount gives
    // nullopt.
    const double d = v.isDouble() ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < 0 || d > kMaxCount) return std::nullopt;
    return static_cast<qint64>(d);
}

// The page settings every place search checks: page 1..kMaxPage, size 1..kMaxPageSize.
bool pagingOk(const AMapPOISearchBaseRequest& r) {
    return r.page >= 1 && r.page <= MapSearch::kMaxPage && r.offset >= 1 && r.offset <= MapSearch::kMaxPageSize;
}

QList<std::pair<QString, QString>> pagingQuery(const AMapPOISearchBaseRequest& r) {
    QList<std::pair<QString, QString>> q;
    // keywords and types are sent trimmed and only when not blank; page, offset and extensions
    // always go, extensions as "all" when requireExtension is set, else "base".
    if (!r.keywords.trimmed().isEmpty()) q.append({QStringLiteral("keywords"), r.keywords.trimmed()});
    if (!r.types.trimmed().isEmpty()) q.append({QStringLiteral("types"), r.types.trimmed()});
    q.append({QStringLiteral("page"), QString::number(r.page)});
    q.append({QStringLiteral("offset"), QString::number(r.offset)});
    q.append({QStringLiteral("extensions"), r.requireExtension ? QStringLiteral("all") : QStringLiteral("base")});
    return q;
}
}  // namespace

QList<CLLocationCoordinate2D> AMapPolylineCoordinates(const QString& polyline) {
    QList<CLLocationCoordinate2D> points;
    // Pairs are ';'-separated "lng,lat"; an unreadable pair is dropped, so "1,2;x;3,4" gives two
    // points and an empty text none.
    for (const QString& pair : polyline.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const auto c = centerOf(pair)) points.append(*c);
    return points;
}

MapSearch::MapSearch(QObject* parent) : QObject(parent) {}

// Drops every pending exchange so none of their handlers runs after this object is gone.
MapSearch::~MapSearch() { cancelAllRequests(); }

// These act on the shared statics; send reads the address per call, so a change reaches only
// requests sent afterwards.
void MapSearch::setApiKey(const QString& k) { key() = k; }
QString MapSearch::apiKey() { return key(); }
void MapSearch::setServiceAddress(const QUrl& a) { address() = a; }
QUrl MapSearch::serviceAddress() { return address(); }

void MapSearch::setDelegate(MapSearchDelegate* delegate) {
    m_delegate = delegate;
    // Only a QObject delegate can be watched for destruction through the guard; any other delegate
    // is kept as a bare pointer, and nothing here notices if it is destroyed.
    m_delegateGuard = dynamic_cast<QObject*>(delegate);
    m_delegateIsQObject = m_delegateGuard != nullptr;
}

MapSearchDelegate* MapSearch::delegate() const { return currentAsker().get(); }

// A snapshot of the delegate at the time of asking: replies and posted failures go to it, not to a
// delegate set later.
MapSearch::Asker MapSearch::currentAsker() const {
    Asker a;
    a.delegate = m_delegate;
    a.guard = m_delegateGuard;
    a.isQObject = m_delegateIsQObject;
    // The guard turned null, so the QObject delegate was destroyed; the snapshot must not carry
    // its dangling pointer.
    if (a.isQObject && !a.guard) a.delegate = nullptr;
    return a;
}

int MapSearch::AMapDistrictSearch(const AMapDistrictSearchRequest& request) {
    const QString keywords = request.keywords.trimmed();
    if (keywords.isEmpty() || keywords.size() > kMaxKeywordLength) {
        failLater(currentAsker(), QStringLiteral("district search needs 1 to %1 characters").arg(kMaxKeywordLength));
        // A refused search still takes a number, as send does, so numbers stay distinct whether a
        // request is sent or not.
        return ++m_lastRequest;
    }
    return send(QString::fromLatin1(kDistrictPath),
                {{QStringLiteral("keywords"), keywords},
                 {QStringLiteral("subdistrict"), QStringLiteral("0")},
                 {QStringLiteral("extensions"), request.requireExtension ? QStringLiteral("all") : QStringLiteral("base")}},
                [request](MapSearchDelegate* d, const QByteArray& body) {
                    QString error;
                    if (const auto response = parseDistrictReply(body, &error)) d->onDistrictSearchDone(request, *response);
                    else d->searchRequestDidFail(error);
                });
}

int MapSearch::AMapReGoecodeSearch(const AMapReGeocodeSearchRequest& asked) {
    AMapReGeocodeSearchRequest request = asked;
    // The number is predicted here: m_lastRequest rises exactly once on either path below, so with
    // m_lastRequest at 4 the request carries 5 and 5 is returned.
    request.requestNumber = m_lastRequest + 1;
    if (!CLLocationCoordinate2DIsValid(request.location)) {
        failLater(currentAsker(), QStringLiteral("reverse geocoding needs a valid position"));
        return ++m_lastRequest;
    }
    const QString location = QStringLiteral("%1,%2")
                                 .arg(request.location.longitude, 0, 'f', 6)
                                 .arg(request.location.latitude, 0, 'f', 6);
    return send(QString::fromLatin1(kReGeocodePath),
                {{QStringLiteral("location"), location},
                 {QStringLiteral("radius"), QString::number(std::clamp(request.radius, 0, 3000))},
                 {QStringLiteral("extensions"), request.requireExtension ? QStringLiteral("all") : QStringLiteral("base")}},
                [request](MapSearchDelegate* d, const QByteArray& body) {
                    QString error;
                    if (const auto response = parseReGeocodeReply(body, &error)) d->onReGeocodeSearchDone(request, *response);
                    else d->searchRequestDidFail(error);
                });
}

int MapSearch::AMapPOIKeywordsSearch(const AMapPOIKeywordsSearchRequest& request) {
    AMapPOIKeywordsSearchRequest r = request;
    r.requestNumber = m_lastRequest + 1;
    const QString keywords = r.keywords.trimmed();
    // Keywords or types must be non-blank; keywords are measured trimmed, types and city
    // untrimmed, and the page must pass pagingOk.
    if ((keywords.isEmpty() && r.types.trimmed().isEmpty()) || keywords.size() > kMaxKeywordLength ||
        r.types.size() > kMaxKeywordLength || r.city.size() > kMaxKeywordLength || !pagingOk(r)) {
        failLater(currentAsker(), QStringLiteral("place search needs 1 to %1 characters and a page").arg(kMaxKeywordLength));
        return ++m_lastRequest;
    }
    auto query = pagingQuery(r);
    if (!r.city.trimmed().isEmpty()) query.append({QStringLiteral("city"), r.city.trimmed()});
    query.append({QStringLiteral("citylimit"), r.cityLimit ? QStringLiteral("true") : QStringLiteral("false")});
    return send(QString::fromLatin1(kPlaceTextPath), query, [r](MapSearchDelegate* d, const QByteArray& body) {
        QString error;
        if (const auto response = parsePOIReply(body, &error)) d->onPOISearchDone(r, *response);
        else d->searchRequestDidFail(error);
    });
}

int MapSearch::AMapPOIAroundSearch(const AMapPOIAroundSearchRequest& request) {
    AMapPOIAroundSearchRequest r = request;
    r.requestNumber = m_lastRequest + 1;
    // Unlike the keyword search, blank keywords and types are allowed here, but a radius outside
    // 1..kMaxRadius is refused instead of clamped.
    if (!CLLocationCoordinate2DIsValid(r.location) || r.keywords.trimmed().size() > kMaxKeywordLength ||
        r.types.size() > kMaxKeywordLength || r.radius <= 0 || r.radius > kMaxRadius || !pagingOk(r)) {
        failLater(currentAsker(), QStringLiteral("around search needs a valid position, radius and page"));
        return ++m_lastRequest;
    }
    auto query = pagingQuery(r);
    query.append({QStringLiteral("location"), lngLat(r.location)});
    query.append({QStringLiteral("radius"), QString::number(r.radius)});
    query.append({QStringLiteral("sortrule"), QStringLiteral("distance")});
    return send(QString::fromLatin1(kPlaceAroundPath), query, [r](MapSearchDelegate* d, const QByteArray& body) {
        QString error;
        if (const auto response = parsePOIReply(body, &error)) d->onPOISearchDone(r, *response);
        else d->searchRequestDidFail(error);
    });
}

int MapSearch::AMapWalkingRouteSearch(const AMapWalkingRouteSearchRequest& request) {
    AMapWalkingRouteSearchRequest r = request;
    r.requestNumber = m_lastRequest + 1;
    // Only the two ends are checked and sent; no other field of the request goes into the query.
    if (!CLLocationCoordinate2DIsValid(r.origin) || !CLLocationCoordinate2DIsValid(r.destination)) {
        failLater(currentAsker(), QStringLiteral("walking route needs two valid positions"));
        return ++m_lastRequest;
    }
    return send(QString::fromLatin1(kWalkingPath),
                {{QStringLiteral("origin"), lngLat(r.origin)}, {QStringLiteral("destination"), lngLat(r.destination)}},
                [r](MapSearchDelegate* d, const QByteArray& body) {
                    QString error;
                    if (const auto response = parseWalkingReply(body, &error)) d->onRouteSearchDone(r, *response);
                    else d->searchRequestDidFail(error);
                });
}

int MapSearch::send(const QString& path, const QList<std::pair<QString, QString>>& query, Handler handler) {
    // The number is taken before the address is checked, so even a send that fails consumes one.
    const int number = ++m_lastRequest;
    const Asker asker = currentAsker();
    const QUrl base = serviceAddress();
    // The address needs a host and the http or https scheme; otherwise the failure is posted and
    // the number still returned.
    if (!base.isValid() || base.host().isEmpty() ||
        (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https"))) {
        failLater(asker, QStringLiteral("map search service is not set"));
        return number;
    }
    QUrl url = base;
    // Joins without a doubled slash: a base path "/api/" with "/v3/place/text" gives
    // "/api/v3/place/text", and an empty base path gives the service path alone.
    url.setPath(base.path().endsWith(QLatin1Char('/')) ? base.path().chopped(1) + path : base.path() + path);
    QUrlQuery q;
    for (const auto& [name, value] : query)
        q.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(q);

    HttpExchange::Request request;
    request.url = url;
    // The bounds on body size and time travel with the request; a too-large body comes back as
    // Failure::TooLarge, handled below.
    request.maxBodyBytes = kMaxReplyBytes;
    request.deadlineMs = kTimeoutMSecs;
    // Parented to this object, so cancelAllRequests and pendingCount find it among the direct
    // children and it is destroyed with this object at the latest.
    auto* reply = new HttpExchange(request, this);
    connect(reply, &HttpExchange::finished, this, [reply, asker, handler = std::move(handler)] {
        // deleteLater, not delete, since the exchange is in the middle of emitting finished.
        reply->deleteLater();
        // The asker snapshot decides who hears the result; if that delegate was destroyed the
        // reply is dropped silently.
        MapSearchDelegate* d = asker.get();
        if (!d) return;   // the screen that asked is gone
        if (reply->failure() == HttpExchange::Failure::TooLarge) {
            d->searchRequestDidFail(QStringLiteral("map search reply too large"));
            return;
        }
        // A transport failure reports its errorText; otherwise any status but 200 reports the
        // number, e.g. "map search failed: 404".
        if (reply->failure() != HttpExchange::Failure::None || reply->status() != 200) {
            d->searchRequestDidFail(QStringLiteral("map search failed: %1")
                                        .arg(reply->failure() != HttpExchange::Failure::None ? reply->errorText()
                                                                                              : QString::number(reply->status())));
            return;
        }
        // Only a 200 body reaches the per-search handler, which itself reports either the parsed
        // response or the parse error.
        handler(d, reply->body());
    });
    reply->start();
    return number;
}

void MapSearch::failLater(const Asker& asker, const QString& error) {
    Log::line(error);
    // Logged at once, delivered later: the asker is checked again when the posted call runs, so a
    // delegate destroyed meanwhile hears nothing.
    RunLoop::post(this, [asker, error] {
        if (MapSearchDelegate* d = asker.get()) d->searchRequestDidFail(error);
    });
}

void MapSearch::cancelAllRequests() {
    const auto replies = findChildren<HttpExchange*>(Qt::FindDirectChildrenOnly);
    for (HttpExchange* r : replies) {
        // Disconnecting before abort keeps this object's finished handler from running for a
        // cancelled exchange, so no delegate hears of it.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

int MapSearch::pendingCount() const {
    int n = 0;
    for (HttpExchange* r : findChildren<HttpExchange*>(Qt::FindDirectChildrenOnly))
        if (!r->isFinished()) ++n;
    return n;
}

std::optional<AMapDistrictSearchResponse> MapSearch::parseDistrictReply(const QByteArray& body, QString* error) {
    const auto root = okRoot(body, error);
    if (!root) return std::nullopt;
    // Without a districts array the whole reply is refused; with one, bad entries are skipped and
    // the rest kept, at most kMaxDistricts.
    const QJsonValue list = root->value(QLatin1String("districts"));
    if (!list.isArray()) {
        if (error) *error = QStringLiteral("map search reply has no district list");
        return std::nullopt;
    }
    AMapDistrictSearchResponse response;
    for (const QJsonValue& v : list.toArray()) {
        if (response.districts.size() >= kMaxDistricts) break;
        const QJsonObject o = v.toObject();
        const auto name = textOf(o, "name"), adcode = textOf(o, "adcode"), citycode = textOf(o, "citycode"),
                   level = textOf(o, "level"), center = textOf(o, "center");
        if (!name || name->isEmpty() || !adcode || !citycode || !level || !center) continue;
        const auto c = centerOf(*center);
        if (!c) continue;
        response.districts.append(AMapDistrict{*name, *adcode, *citycode, *level, *c});
    }
    return response;
}

std::optional<AMapReGeocodeSearchResponse> MapSearch::parseReGeocodeReply(const QByteArray& body, QString* error) {
    const auto root = okRoot(body, error);
    if (!root) return std::nullopt;
    // Missing regeocode or addressComponent read as empty objects whose absent members are empty
    // text, so a status-1 reply without an address succeeds with every field empty; only a member
    // of the wrong type or too long refuses it.
    const QJsonObject regeo = root->value(QLatin1String("regeocode")).toObject();
    const QJsonObject comp = regeo.value(QLatin1String("addressComponent")).toObject();
    const auto address = textOf(regeo, "formatted_address"), province = textOf(comp, "province"),
               city = textOf(comp, "city"), district = textOf(comp, "district"), citycode = textOf(comp, "citycode"),
               adcode = textOf(comp, "adcode");
    if (!address || !province || !city || !district || !citycode || !adcode) {
        if (error) *error = QStringLiteral("map search reply has a malformed address");
        return std::nullopt;
    }
    AMapReGeocodeSearchResponse response;
    response.regeocode.formattedAddress = *address;
    response.regeocode.addressComponent = AMapAddressComponent{*province, *city, *district, *citycode, *adcode};
    return response;
}

std::optional<AMapPOISearchResponse> MapSearch::parsePOIReply(const QByteArray& body, QString* error) {
    const auto root = okRoot(body, error);
    if (!root) return std::nullopt;
    const QJsonValue list = root->value(QLatin1String("pois"));
    // The count must be readable but may be absent (0); the pois member must be an array.
    const auto count = countOf(*root, "count");
    if (!list.isArray() || !count) {
        if (error) *error = QStringLiteral("map search reply has no place list");
        return std::nullopt;
    }
    AMapPOISearchResponse response;
    response.count = static_cast<int>(*count);
    for (const QJsonValue& v : list.toArray()) {
        if (response.pois.size() >= kMaxPois) break;
        const QJsonObject o = v.toObject();
        const auto uid = textOf(o, "id"), name = textOf(o, "name"), type = textOf(o, "type"),
                   typecode = textOf(o, "typecode"), address = textOf(o, "address"), tel = textOf(o, "tel"),
                   citycode = textOf(o, "citycode"), adcode = textOf(o, "adcode"), district = textOf(o, "adname"),
                   location = textOf(o, "location");
        const auto distance = countOf(o, "distance");
        // name must be non-blank; every other text may be empty, and a missing distance counts as
        // 0.
        if (!uid || !name || name->trimmed().isEmpty() || !type || !typecode || !address || !tel || !citycode ||
            !adcode || !district || !location || !distance)
            continue;
        const auto c = centerOf(*location);
        if (!c) continue;
        AMapPOI poi{*uid, *name, *type, *typecode, *address, *tel, *citycode, *adcode, *district, *c, *distance};
        response.pois.append(poi);
    }
    // The reported count never falls below what was kept: a count of 0 with 3 readable places
    // gives 3.
    response.count = std::max(response.count, static_cast<int>(response.pois.size()));
    return response;
}

std::optional<AMapRouteSearchResponse> MapSearch::parseWalkingReply(const QByteArray& body, QString* error) {
    const auto root = okRoot(body, error);
    if (!root) return std::nullopt;
    // Unlike the other list parsers, any malformed path or step refuses the whole reply instead of
    // being skipped.
    const auto fail = [error](const QString& why) -> std::optional<AMapRouteSearchResponse> {
        if (error) *error = why;
        return std::nullopt;
    };
    const QJsonObject route = root->value(QLatin1String("route")).toObject();
    const auto origin = textOf(route, "origin"), destination = textOf(route, "destination");
    const QJsonValue paths = route.value(QLatin1String("paths"));
    if (!origin || !destination || !paths.isArray()) return fail(QStringLiteral("map search reply has no route"));
    AMapRouteSearchResponse response;
    // An unreadable or empty origin or destination leaves the default coordinate instead of
    // refusing the reply.
    if (const auto o = centerOf(*origin)) response.route.origin = *o;
    if (const auto d = centerOf(*destination)) response.route.destination = *d;
    for (const QJsonValue& pv : paths.toArray()) {
        // Paths beyond kMaxPaths, and steps beyond kMaxSteps in a path, are dropped without being
        // checked.
        if (response.route.paths.size() >= kMaxPaths) break;
        const QJsonObject po = pv.toObject();
        const auto distance = countOf(po, "distance"), duration = countOf(po, "duration");
        const QJsonValue steps = po.value(QLatin1String("steps"));
        if (!distance || !duration || !steps.isArray()) return fail(QStringLiteral("map search reply has a malformed path"));
        AMapPath path{*distance, *duration, {}};
        for (const QJsonValue& sv : steps.toArray()) {
            if (path.steps.size() >= kMaxSteps) break;
            const QJsonObject so = sv.toObject();
            const auto instruction = textOf(so, "instruction"), road = textOf(so, "road");
            const auto stepDistance = countOf(so, "distance"), stepDuration = countOf(so, "duration");
            const QJsonValue polyline = so.value(QLatin1String("polyline"));
            if (!instruction || !road || !stepDistance || !stepDuration || !polyline.isString() ||
                polyline.toString().size() > kMaxPolylineText)
                return fail(QStringLiteral("map search reply has a malformed step"));
            // The polyline is kept as its raw text; AMapPolylineCoordinates turns such text into
            // points.
            path.steps.append(AMapStep{*instruction, *road, *stepDistance, *stepDuration, polyline.toString()});
        }
        response.route.paths.append(path);
    }
    response.count = static_cast<int>(response.route.paths.size());
    return response;
}
