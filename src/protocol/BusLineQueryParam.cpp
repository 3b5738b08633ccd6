/*
 * Serialize and deserialize walk the same six fields in order; moving a line in the lambda changes
 * the wire layout for both sides at once.
 */
#include "protocol/BusLineQueryParam.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.cityName);
    v(r.routeNumber);
    v(r.upperOrDown);
    v(r.stationName);
    v(r.stationOrder);
    v(r.isFirst);
};
}  // namespace

QByteArray BusLineQueryParam::serialize() const { return wire::encode(*this, fields); }

BusLineQueryParam BusLineQueryParam::deserialize(const QByteArray& bytes) {
    return wire::decode<BusLineQueryParam>(bytes, fields);
}
