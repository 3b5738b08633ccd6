/*
 * NewsItemObjs travels as its item list only, with one field list shared by serialize and
 * deserialize.
 */
#include "protocol/NewsItemObjs.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) { v(r.items); };
}  // namespace

QByteArray NewsItemObjs::serialize() const { return wire::encode(*this, fields); }

NewsItemObjs NewsItemObjs::deserialize(const QByteArray& bytes) { return wire::decode<NewsItemObjs>(bytes, fields); }
