/*
 * Reads and writes the stop-list reply through one field list that both directions share.
 */
#include "protocol/BusLineStations.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.routeNumber);
    v(r.upperOrDown);
    v(r.stations);
    // Listed last, so only a reply cut after the stops can lack it; routeNiHePoints is never
    // listed.
    v.guard([&] { v(r.routeNiHePointLatLng); });
};
}  // namespace

QByteArray BusLineStations::serialize() const { return wire::encode(*this, fields); }

BusLineStations BusLineStations::deserialize(const QByteArray& bytes) {
    return wire::decode<BusLineStations>(bytes, fields);
}
