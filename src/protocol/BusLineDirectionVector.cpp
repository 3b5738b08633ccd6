/*
 * Encodes and decodes the live-arrival request with one shared field list, so the directions
 * always come before stationName on both sides.
 */
#include "protocol/BusLineDirectionVector.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.busLineDirections);
    v(r.stationName);
};
}  // namespace

QByteArray BusLineDirectionVector::serialize() const { return wire::encode(*this, fields); }

BusLineDirectionVector BusLineDirectionVector::deserialize(const QByteArray& bytes) {
    return wire::decode<BusLineDirectionVector>(bytes, fields);
}
