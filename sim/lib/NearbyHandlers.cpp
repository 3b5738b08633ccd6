/*
 * Answers the bus server's nearby-search command from one city's stops. The registered handler
 * decodes a SearchPoiParam, picks the city by the request's directory and passes both to
 * nearbyStops, which filters stops by keyword and radius, ranks and sorts them, then turns one
 * page into Merchants. The network is captured by shared pointer in the handler, so it lives as
 * long as the handler does. An unknown city answers an empty MerchantVector.
 */
#include "sim/lib/NearbyHandlers.h"

#include "sim/lib/BusServer.h"

#include "protocol/CommandTypes.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace NearbyHandlers {

using namespace sim;

namespace {

// Adds each line's route number once, in the city's line order, when any of its directions calls
// at stopIndex; a line serving the stop in both directions still appears once.
QStringList linesAt(const City& city, int stopIndex) {
    QStringList names;
    for (const Line& line : city.lines)
        for (const Direction& d : line.directions)
            if (d.stops.contains(stopIndex) && !names.contains(line.routeNumber)) names.append(line.routeNumber);
    return names;
}

// number is the 1-based position in the whole sorted hit list, not within the page; merchantid is
// the stop id read with QString::toInt, so a non-numeric id gives 0.
Merchant merchantOf(const City& city, int stopIndex, int number) {
    const Stop& stop = city.stops[stopIndex];
    Merchant m;
    m._id = number;
    m.merchantid = stop.id.toInt();
    m.name = stop.name;
    m.areaname = city.cityName;
    m.merchanttype = 1;
    m.merchanttypename = QStringLiteral("公交站");
    m.address = city.cityName + stop.name + QStringLiteral("公交站");
    m.bus = linesAt(city, stopIndex).join(QStringLiteral("、"));
    m.poix = QString::number(stop.lng, 'f', 6);
    m.poiy = QString::number(stop.lat, 'f', 6);
    m.status = 1;
    return m;
}

}  // namespace

MerchantVector nearbyStops(const City& city, const SearchPoiParam& request) {
    MerchantVector reply;
    if (request.searchtype.trimmed() != QStringLiteral("公交站")) return reply;
    bool latOk = false, lngOk = false;
    const double lat = request.lat.trimmed().toDouble(&latOk);
    const double lng = request.lng.trimmed().toDouble(&lngOk);
    // A position counts only if both values parse, are finite and lie within ±90 and ±180;
    // otherwise it is ignored and only the keyword filters.
    const bool located = latOk && lngOk && std::isfinite(lat) && std::isfinite(lng) && std::abs(lat) <= 90 &&
                         std::abs(lng) <= 180;
    const QString keyword = request.keyword.trimmed();
    if (!located && keyword.isEmpty()) return reply;
    bool radiusOk = false;
    double radius = request.radius.trimmed().toDouble(&radiusOk);
    // !(radius > 0) also catches NaN, so a missing, bad, zero or negative radius becomes the
    // default; a radius of "80000" is then cut to 50000 on the next line.
    if (!radiusOk || !(radius > 0)) radius = kDefaultRadius;
    radius = std::min(radius, static_cast<double>(kMaxRadius));

    struct Hit {
        int index;
        int rank;   // 0 the exact name, 1 a name holding the keyword
        double metres;
    };
    QList<Hit> hits;
    for (int i = 0; i < city.stops.size(); ++i) {
        const Stop& s = city.stops[i];
        int rank = 0;
        // Without a keyword every stop qualifies with rank 0, so the order falls to distance
        // alone.
        if (!keyword.isEmpty()) {
            if (s.name == keyword) rank = 0;
            else if (s.name.contains(keyword)) rank = 1;
            else continue;
        }
        // Without a position every distance is 0, and the stable sort keeps same-rank stops in the
        // city's stop order.
        const double metres = located ? metresBetween(lat, lng, s.lat, s.lng) : 0.0;
        if (located && metres > radius) continue;
        hits.append({i, rank, metres});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.metres < b.metres;
    });

    // Example: perpage_count 20 and page_index 3 give first 40, so hits 40..59 are returned,
    // numbered 41..60; a page past the end is empty. A page_index of 0 or below is page 1, and
    // qint64 keeps (page - 1) * pageSize from overflowing.
    const int pageSize = std::clamp(request.perpage_count, 1, kMaxPageSize);
    const qint64 page = std::max<qint64>(1, request.page_index);
    const qint64 first = (page - 1) * pageSize;
    for (qint64 k = first; k < hits.size() && k < first + pageSize; ++k)
        reply.items.append(merchantOf(city, hits[static_cast<int>(k)].index, static_cast<int>(k + 1)));
    return reply;
}

// A failed load still registers a handler over an empty network, so the command answers empty
// lists; the return only reports whether the file was read.
bool registerNearbyHandlers(BusServer& server, const QString& dataDir) {
    auto network = TransitNetwork::load(dataDir);
    registerNearbyHandlers(server, std::make_shared<const TransitNetwork>(network.value_or(TransitNetwork{})));
    return network.has_value();
}

void registerNearbyHandlers(BusServer& server, std::shared_ptr<const TransitNetwork> network) {
    server.setHandler(CommandType::kNearbySearch, [network](const BusServer::Request& request) {
        const SearchPoiParam param = SearchPoiParam::deserialize(request.payload);
        const City* city = network->city(request.dir);
        return BusServer::Reply{city ? nearbyStops(*city, param).serialize() : MerchantVector{}.serialize(), {}};
    });
}

}  // namespace NearbyHandlers
