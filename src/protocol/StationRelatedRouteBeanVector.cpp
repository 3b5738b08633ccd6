/*
 * Encodes and decodes the list of lines serving a stop; that list is the only field, so the whole
 * message is the list.
 */
#include "protocol/StationRelatedRouteBeanVector.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) { v(r.items); };
}  // namespace

QByteArray StationRelatedRouteBeanVector::serialize() const { return wire::encode(*this, fields); }

StationRelatedRouteBeanVector StationRelatedRouteBeanVector::deserialize(const QByteArray& bytes) {
    return wire::decode<StationRelatedRouteBeanVector>(bytes, fields);
}
