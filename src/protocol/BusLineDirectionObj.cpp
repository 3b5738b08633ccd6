/*
 * Serializes and reads a line direction through one field list, so both sides share its order;
 * isShow is not in the list and never travels.
 */
#include "protocol/BusLineDirectionObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.routeNumber);
    v(r.upperOrDown);
    v(r.readAllStation);
    v(r.stationName);
};
}  // namespace

QByteArray BusLineDirectionObj::serialize() const { return wire::encode(*this, fields); }

BusLineDirectionObj BusLineDirectionObj::deserialize(const QByteArray& bytes) {
    return wire::decode<BusLineDirectionObj>(bytes, fields);
}
