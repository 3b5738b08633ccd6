/*
 * Same shape as BusLineStations without route number and direction: the stop list, then the
 * guarded shape text, through one shared field list.
 */
#include "protocol/BusLineStationsVer2.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.items);
    v.guard([&] { v(r.routeNiHePointLatLng); });
};
}  // namespace

QByteArray BusLineStationsVer2::serialize() const { return wire::encode(*this, fields); }

BusLineStationsVer2 BusLineStationsVer2::deserialize(const QByteArray& bytes) {
    return wire::decode<BusLineStationsVer2>(bytes, fields);
}
