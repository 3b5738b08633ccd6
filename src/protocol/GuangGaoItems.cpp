/*
 * Encode and decode share this one-entry field list, so both directions carry just the item list.
 */
#include "protocol/GuangGaoItems.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) { v(r.items); };
}  // namespace

QByteArray GuangGaoItems::serialize() const { return wire::encode(*this, fields); }

GuangGaoItems GuangGaoItems::deserialize(const QByteArray& bytes) {
    return wire::decode<GuangGaoItems>(bytes, fields);
}
