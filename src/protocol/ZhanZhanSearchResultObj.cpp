/*
 * Encodes and decodes the journey reply: flag as an I32, then two lists, each a count plus one
 * block per element, then busProposal as one nested block.
 */
#include "protocol/ZhanZhanSearchResultObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.flag);
    v(r.transferArray);
    v(r.elecInfoArray);
    v(r.busProposal);
};
}  // namespace

QByteArray ZhanZhanSearchResultObj::serialize() const { return wire::encode(*this, fields); }

ZhanZhanSearchResultObj ZhanZhanSearchResultObj::deserialize(const QByteArray& bytes) {
    return wire::decode<ZhanZhanSearchResultObj>(bytes, fields);
}
