/*
 * Encodes and decodes one feedback conversation entry with a single shared field list. Reordering
 * that list changes the wire layout for both encoding and decoding.
 */
#include "protocol/FeedbackReplyObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.rid);
    v(r.from_type);
    v(r.advice_type);
    v(r.advice_content);
    v(r.advice_reply);
    v(r.advice_time);
    v(r.reply_time);
};
}  // namespace

QByteArray FeedbackReplyObj::serialize() const { return wire::encode(*this, fields); }

FeedbackReplyObj FeedbackReplyObj::deserialize(const QByteArray& bytes) {
    return wire::decode<FeedbackReplyObj>(bytes, fields);
}
