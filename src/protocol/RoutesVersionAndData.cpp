/*
 * Encodes and decodes the line data version reply: the version text, then the line results block,
 * with one field list that both directions share.
 */
#include "protocol/RoutesVersionAndData.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.routesVersion);
    v(r.busLineQueryResultVer2);
};
}  // namespace

QByteArray RoutesVersionAndData::serialize() const { return wire::encode(*this, fields); }

RoutesVersionAndData RoutesVersionAndData::deserialize(const QByteArray& bytes) {
    return wire::decode<RoutesVersionAndData>(bytes, fields);
}
