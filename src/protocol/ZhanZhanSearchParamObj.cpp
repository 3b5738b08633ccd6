/*
 * Encodes the journey query as six texts followed by version as a 32-bit integer, in the order of
 * fields. deserialize reads the same order back.
 */
#include "protocol/ZhanZhanSearchParamObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.StartPointName);
    v(r.StartPointLat);
    v(r.StartPointLng);
    v(r.EndPointName);
    v(r.EndPointLat);
    v(r.EndPointLng);
    v(r.version);
};
}  // namespace

QByteArray ZhanZhanSearchParamObj::serialize() const { return wire::encode(*this, fields); }

ZhanZhanSearchParamObj ZhanZhanSearchParamObj::deserialize(const QByteArray& bytes) {
    return wire::decode<ZhanZhanSearchParamObj>(bytes, fields);
}
