/*
 * RouteRTimeInfoVector travels as its item list only, with one field list shared by serialize and
 * deserialize.
 */
#include "protocol/RouteRTimeInfoVector.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) { v(r.items); };
}  // namespace

QByteArray RouteRTimeInfoVector::serialize() const { return wire::encode(*this, fields); }

RouteRTimeInfoVector RouteRTimeInfoVector::deserialize(const QByteArray& bytes) {
    return wire::decode<RouteRTimeInfoVector>(bytes, fields);
}
