/*
 * Writes and reads the vehicle-number query through one shared field list.
 */
#include "protocol/BusSearchParamObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.cityName);
    v(r.routeNumber);
    v(r.beginStation);
    v(r.endStation);
    v(r.passStation);
    v(r.busNumber);
    v(r.param1);
    v(r.param2);
    // The box goes minX, minY, maxX, maxY; reordering these lines reorders them on the wire for
    // both sides.
    v(r.minX);
    v(r.minY);
    v(r.maxX);
    v(r.maxY);
    v(r.isFirstSearch);
};
}  // namespace

QByteArray BusSearchParamObj::serialize() const { return wire::encode(*this, fields); }

BusSearchParamObj BusSearchParamObj::deserialize(const QByteArray& bytes) {
    return wire::decode<BusSearchParamObj>(bytes, fields);
}
