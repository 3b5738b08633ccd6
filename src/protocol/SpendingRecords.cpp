/*
 * Encodes and decodes the spending-record reply: the card number first, then the transaction list,
 * with both directions sharing one field list.
 */
#include "protocol/SpendingRecords.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.cardno);
    v(r.items);
};
}  // namespace

QByteArray SpendingRecords::serialize() const { return wire::encode(*this, fields); }

SpendingRecords SpendingRecords::deserialize(const QByteArray& bytes) {
    return wire::decode<SpendingRecords>(bytes, fields);
}
