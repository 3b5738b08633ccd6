/*
 * Encodes and decodes one line serving a stop: the stop's index, its name, then the nested line
 * description, in one field order for both directions.
 */
#include "protocol/StationRelatedRouteBean.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.stationIndex);
    v(r.stationName);
    v(r.routeBean);
};
}  // namespace

QByteArray StationRelatedRouteBean::serialize() const { return wire::encode(*this, fields); }

StationRelatedRouteBean StationRelatedRouteBean::deserialize(const QByteArray& bytes) {
    return wire::decode<StationRelatedRouteBean>(bytes, fields);
}
