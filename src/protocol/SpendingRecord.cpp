/*
 * Encodes and decodes one card transaction as four texts, type, amount, date and unit, in that
 * order, with one field list for both directions.
 */
#include "protocol/SpendingRecord.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.spendingType);
    v(r.spendingAmount);
    v(r.spendingDate);
    v(r.spendingUnit);
};
}  // namespace

QByteArray SpendingRecord::serialize() const { return wire::encode(*this, fields); }

SpendingRecord SpendingRecord::deserialize(const QByteArray& bytes) {
    return wire::decode<SpendingRecord>(bytes, fields);
}
