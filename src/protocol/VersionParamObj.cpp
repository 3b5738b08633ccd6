/*
 * Encodes and decodes the version-check record as five texts. Both directions follow the one order
 * in fields, through wire::encode and wire::decode.
 */
#include "protocol/VersionParamObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.userPhone);
    v(r.password);
    v(r.iPhoneVersion);
    v(r.stationVersion);
    v(r.download_station_route);
};
}  // namespace

QByteArray VersionParamObj::serialize() const { return wire::encode(*this, fields); }

VersionParamObj VersionParamObj::deserialize(const QByteArray& bytes) {
    return wire::decode<VersionParamObj>(bytes, fields);
}
