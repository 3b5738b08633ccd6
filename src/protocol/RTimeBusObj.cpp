/*
 * RTimeBusObj's field list serves both directions; distance and waiteStationIndex are not listed,
 * so those sorting values never travel.
 */
#include "protocol/RTimeBusObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.stationName);
    v(r.statusType);
    v(r.stationIndex);
    v(r.station_lat);
    v(r.station_lng);
    v(r.bus_lat);
    v(r.bus_lng);
    v(r.busNumber);
    v(r.crowdedStatus);
};
}  // namespace

QByteArray RTimeBusObj::serialize() const { return wire::encode(*this, fields); }

RTimeBusObj RTimeBusObj::deserialize(const QByteArray& bytes) { return wire::decode<RTimeBusObj>(bytes, fields); }
