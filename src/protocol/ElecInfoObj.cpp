/*
 * Serializes and deserializes the schedule record by passing one field list, in wire order, to
 * both wire::encode and wire::decode, so both directions share the same layout.
 */
#include "protocol/ElecInfoObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.cityName);
    v(r.routeNumber);
    v(r.busNumber);
    v(r.from);
    v(r.to);
    v(r.count);
    v(r.upperOrDown);
    v(r.planTime);
    v(r.beginTime);
    v(r.endTime);
    v(r.comments);
};
}  // namespace

QByteArray ElecInfoObj::serialize() const { return wire::encode(*this, fields); }

ElecInfoObj ElecInfoObj::deserialize(const QByteArray& bytes) { return wire::decode<ElecInfoObj>(bytes, fields); }
