/*
 * Reads and writes one line at a stop; the eight plain texts always go first, the three optional
 * ones after them.
 */
#include "protocol/BusLineVerObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.cityName);
    v(r.busName);
    v(r.beginTime);
    v(r.endTime);
    v(r.upperOrDown);
    v(r.from);
    v(r.to);
    v(r.comments);
    // One guard around all three, so a short reply leaves the later ones unset, in order.
    v.guard([&] {
        v(r.stationName);
        v(r.stationID);
        v(r.commentStationName);
    });
};
}  // namespace

QByteArray BusLineVerObj::serialize() const { return wire::encode(*this, fields); }

BusLineVerObj BusLineVerObj::deserialize(const QByteArray& bytes) { return wire::decode<BusLineVerObj>(bytes, fields); }
