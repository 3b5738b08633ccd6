/*
 * Writes and reads the lines at a stop with a one-entry field list that encode and decode share,
 * so both sides agree.
 */
#include "protocol/BusLineQueryResultVer2.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) { v(r.lines); };
}  // namespace

QByteArray BusLineQueryResultVer2::serialize() const { return wire::encode(*this, fields); }

BusLineQueryResultVer2 BusLineQueryResultVer2::deserialize(const QByteArray& bytes) {
    return wire::decode<BusLineQueryResultVer2>(bytes, fields);
}
