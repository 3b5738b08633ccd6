/*
 * RTimeBusVector travels as its item list only, one field list serving both serialize and
 * deserialize.
 */
#include "protocol/RTimeBusVector.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) { v(r.items); };
}  // namespace

QByteArray RTimeBusVector::serialize() const { return wire::encode(*this, fields); }

RTimeBusVector RTimeBusVector::deserialize(const QByteArray& bytes) {
    return wire::decode<RTimeBusVector>(bytes, fields);
}
