/*
 * Encodes and decodes the feedback message through the single field list below. The order of that
 * list is the wire order.
 */
#include "protocol/FeedbackObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.fromType);
    v(r.adviceType);
    v(r.content);
};
}  // namespace

QByteArray FeedbackObj::serialize() const { return wire::encode(*this, fields); }

FeedbackObj FeedbackObj::deserialize(const QByteArray& bytes) { return wire::decode<FeedbackObj>(bytes, fields); }
