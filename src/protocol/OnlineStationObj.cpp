/*
 * OnlineStationObj's field list serves both directions; the two bool fields go through flag32 and
 * the stop names through textBlocks, which gives the layout the header describes.
 */
#include "protocol/OnlineStationObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v.flag32(r.userValidationFlag);
    v(r.userName);
    v.flag32(r.versionValidationFlag);
    v(r.serverVersion);
    v(r.downloadAddress);
    v(r.updateMessage);
    v(r.stationVersion);
    v.textBlocks(r.stations);
};
}  // namespace

QByteArray OnlineStationObj::serialize() const { return wire::encode(*this, fields); }

OnlineStationObj OnlineStationObj::deserialize(const QByteArray& bytes) {
    return wire::decode<OnlineStationObj>(bytes, fields);
}
