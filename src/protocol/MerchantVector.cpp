/*
 * MerchantVector travels as its item list alone, written and read through the same one-entry field
 * list.
 */
#include "protocol/MerchantVector.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) { v(r.items); };
}  // namespace

QByteArray MerchantVector::serialize() const { return wire::encode(*this, fields); }

MerchantVector MerchantVector::deserialize(const QByteArray& bytes) {
    return wire::decode<MerchantVector>(bytes, fields);
}
