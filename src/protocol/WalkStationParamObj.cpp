/*
 * Reads and writes the walking-leg record as eight texts. The single fields listing fixes the wire
 * order, so moving a line there changes serialize and deserialize together.
 */
#include "protocol/WalkStationParamObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.startWalk);
    v(r.startStationName);
    v(r.startStationLat);
    v(r.startStationLng);
    v(r.endStationName);
    v(r.endStationLat);
    v(r.endStationLng);
    v(r.endWalk);
};
}  // namespace

QByteArray WalkStationParamObj::serialize() const { return wire::encode(*this, fields); }

WalkStationParamObj WalkStationParamObj::deserialize(const QByteArray& bytes) {
    return wire::decode<WalkStationParamObj>(bytes, fields);
}
