/*
 * One field list fixes the order of a stop's six values, the id first and the map position last,
 * for the simulator's writes and the client's reads.
 */
#include "protocol/BusLineStationVer2.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r._id);
    v(r.order);
    v(r.upperOrDown);
    v(r.stationName);
    v(r.x);
    v(r.y);
};
}  // namespace

QByteArray BusLineStationVer2::serialize() const { return wire::encode(*this, fields); }

BusLineStationVer2 BusLineStationVer2::deserialize(const QByteArray& bytes) {
    return wire::decode<BusLineStationVer2>(bytes, fields);
}
