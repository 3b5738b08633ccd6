/*
 * Encodes and decodes a whole proposal through one field list: the flag, the walking legs, the
 * plans, then start and end points as texts.
 */
#include "protocol/BusProposalReusult.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.flag);
    v(r.walkStationParamArr);
    // Nothing here ties this list's length to the walking legs; listsMatch() is the check for
    // that.
    v(r.transferArr);
    v(r.StartPointName);
    v(r.StartPointLat);
    v(r.StartPointLng);
    v(r.EndPointName);
    v(r.EndPointLat);
    v(r.EndPointLng);
};
}  // namespace

QByteArray BusProposalReusult::serialize() const { return wire::encode(*this, fields); }

BusProposalReusult BusProposalReusult::deserialize(const QByteArray& bytes) {
    return wire::decode<BusProposalReusult>(bytes, fields);
}
