/*
 * Maps RouteRTimeInfoObj to and from wire bytes with one field list for both directions and checks
 * that the three stop texts agree. The first fourteen fields are read unguarded; each of the last
 * three sits in its own loggedGuard, so a reply that stops early still decodes.
 */
#include "protocol/RouteRTimeInfoObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.routeName);
    v(r.upperOrDown);
    v(r.stationIndex);
    v(r.stationName);
    v(r.beginTime);
    v(r.endTime);
    v(r.planTime);
    v(r.rTimeBusVector);
    v(r.station_lat);
    v(r.station_lng);
    v(r.allStations);
    v(r.comments);
    v(r.allStationLat);
    v(r.allStationLng);
    v.loggedGuard([&] { v(r.routeNiHePointLatLng); });
    v.loggedGuard([&] { v(r.routeBean); });
    v.loggedGuard([&] { v(r.stationRelatedRouteBeanVector); });
};
}  // namespace

// Entries are compared by counting separators: "A-B-C" has 2, so lat "1-2-3" with lng "4-5-6"
// matches, while lat "1-2" does not.
bool RouteRTimeInfoObj::stationListsMatch() const {
    const auto n = allStations.count(QLatin1Char(kStationSeparator));
    return allStationLat.count(QLatin1Char(kStationSeparator)) == n &&
           allStationLng.count(QLatin1Char(kStationSeparator)) == n;
}

QByteArray RouteRTimeInfoObj::serialize() const { return wire::encode(*this, fields); }

RouteRTimeInfoObj RouteRTimeInfoObj::deserialize(const QByteArray& bytes) {
    return wire::decode<RouteRTimeInfoObj>(bytes, fields);
}
